/*
 * Runs the real app process end to end and checks which call videos reach its "videos" store, once
 * with the network switched off and once against a loopback HTTP server. The expected names are
 * worked out from the build's own content: Shipped() gives the .mp4 files already there, and
 * LazyClips() reads the call table for the clips still missing. Start() has to come before the
 * store is inspected, because it waits until no work is pending. The second test starts the app
 * twice on one data folder, so its second half relies on what the first run stored.
 */
#include "tests/support/AppProcess.h"
#include "tests/support/LoopbackHttpServer.h"

#include "engine/platform/FileStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using wp::test::AppProcess;
using wp::test::LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

fs::path BuiltContent() { return fs::path(WP_BINARY_DIR) / "content"; }

std::set<std::string> StoreFiles(AppProcess& app)
{
    std::set<std::string> names;
    const auto reply = app.Send({ { "cmd", "files" }, { "path", "videos" } });
    for (auto& f : reply["files"]) {
        EXPECT_GT(f["size"].get<int64_t>(), 0) << f.dump();
        names.insert(fs::path(f["path"].get<std::string>()).filename().string());
    }
    return names;
}

std::set<std::string> Shipped()
{
    std::set<std::string> names;
    for (const auto& f : wp::FileStore::ListFiles(BuiltContent() / "videos"))
        if (f.extension() == ".mp4")
            names.insert(f.filename().string());
    return names;
}

// The first clip of each caller that is not shipped, in table order: what the lazy pass fetches in
// a first run. The second: what a second run fetches.
std::vector<std::string> LazyClips(int nth)
{
    auto table = nlohmann::json::parse(*wp::FileStore::Read(BuiltContent() / "tables" / "CallVideoConfigSO.json"));
    const auto shipped = Shipped();
    // A vector, not a set: table order is kept, and a clip that two callers lack appears twice.
    std::vector<std::string> clips;
    for (auto& record : table["DataList"]) {
        // Counted afresh for each caller. With nth = 1 and clips a (shipped), b, c: b meets
        // missing 0 and raises it to 1, then c meets 1 and is taken. A caller with too few missing
        // clips adds nothing.
        int missing = 0;
        for (auto& clip : record["ClipName"])
            if (!shipped.count(clip.get<std::string>()) && missing++ == nth) {
                clips.push_back(clip.get<std::string>());
                break;
            }
    }
    return clips;
}

// An ASSERT in here only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop the test as well.
void Start(AppProcess& app)
{
    app.Advance(4);
    auto settled = app.Send({ { "cmd", "settle" }, { "timeout", 30 } });
    ASSERT_EQ(settled["pending"], 0) << settled.dump();
    ASSERT_EQ(app.Send({ { "cmd", "state" } })["scene"], "Home_Wobblepop_AR");
}

} // namespace

TEST(VideoStore, WithoutNetworkTheShippedServerFolderStillFillsTheStore)
{
    AppProcess app({ "--knob", "http.offline=true", "--set", "LoadingDuration=0.5" });
    ASSERT_NO_FATAL_FAILURE(Start(app));
    auto files = StoreFiles(app);
    for (const auto& name : Shipped())
        EXPECT_TRUE(files.count(name)) << name;
    // Kept for the last loop too: a clip that is second for one caller may be first for another,
    // and then it belongs in the store.
    const auto lazy = LazyClips(0);
    // With an empty list the loop below would pass without checking a thing.
    ASSERT_FALSE(lazy.empty());
    for (const auto& name : lazy)
        EXPECT_TRUE(files.count(name)) << name;
    // One clip per caller, and nothing else: the second missing clip of a caller waits for a call.
    for (const auto& name : LazyClips(1))
        if (std::find(lazy.begin(), lazy.end(), name) == lazy.end())
            EXPECT_FALSE(files.count(name)) << name;
    auto prefs = app.Send({ { "cmd", "prefs" } })["prefs"];
    EXPECT_EQ(prefs["CopyVideoRuntime"]["value"], 1);
    for (auto& e : app.Events("http"))
        if (e["url"].get<std::string>().find("/videos/") != std::string::npos)
            EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    EXPECT_EQ(app.Quit(), 0);
}

TEST(VideoStore, AnHttpServerServesTheLazyPassInTableOrderAndASecondStartCopiesNothing)
{
    // Outlives both app runs, so its request counts add up over the two starts.
    LoopbackHttpServer server;
    for (const auto& file : wp::FileStore::ListFiles(BuiltContent() / "server" / "videos"))
        server.Route("/clips/" + file.filename().string(), { .body = *wp::FileStore::Read(file) });
    const std::vector<std::string> args = { "--set", "DownloadMainURL=" + server.Url("/clips"), "--set", "LoadingDuration=0.5" };
    fs::path dataDir;
    {
        AppProcess app(args);
        // The second process needs this folder after the first has gone, so the test removes it
        // itself at the end.
        app.KeepData();
        dataDir = app.DataDir();
        ASSERT_NO_FATAL_FAILURE(Start(app));
        std::vector<std::string> asked;
        for (const auto& r : server.Requests())
            asked.push_back(fs::path(r.path).filename().string());
        // A caller listed twice is handled once its clip is in.
        std::vector<std::string> expected;
        for (const auto& name : LazyClips(0))
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                expected.push_back(name);
        // Compares the whole request list, so a wrong order, a repeated request or an extra one
        // fails.
        EXPECT_EQ(asked, expected);
        auto files = StoreFiles(app);
        for (const auto& name : expected)
            EXPECT_TRUE(files.count(name)) << name;
        EXPECT_EQ(app.Quit(), 0);
    }
    {
        AppProcess again(args, dataDir);
        ASSERT_NO_FATAL_FAILURE(Start(again));
        EXPECT_FALSE(again.HasLog("Copied to: " + (dataDir / "videos" / "call_woodknocker_1.mp4").string()));
        // The second run's lazy pass asks only for the clips the first run left for later.
        for (const auto& name : LazyClips(0))
            EXPECT_EQ(server.RequestCount("/clips/" + name), 1) << name;
        // A total of 1 also holds for a clip that the first run fetched for another caller.
        for (const auto& name : LazyClips(1))
            EXPECT_EQ(server.RequestCount("/clips/" + name), 1) << name;
        EXPECT_EQ(again.Quit(), 0);
    }
    // With an error code, a failed cleanup does not throw and fail the test.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}
