/*
 * Drives the clip store end to end, with real files in temporary folders, a loopback HTTP server
 * and a runtime that is stepped by hand. A typical test sets routes or spoils files, starts a run,
 * asks for a clip and steps until the callback has fired. The outcome is then read from four
 * sides: the store's answers, the entries of its folder, the requests the server saw and the lines
 * logged since a mark. A route has to be in place before the download that uses it. The last tests
 * call static helpers for names, URLs and lists and need no run.
 */
#include "tests/app/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"

#include <optional>

using namespace videotest;
using wp::test::LoopbackHttpServer;
using wp::test::LoopbackResponse;
using wp::test::TempDir;

namespace {

// These names serve both as the content folder's clips and as its list, and the tests take them as
// the complete store after a plain start. One test compares the number of store entries with the
// size of this vector.
const std::vector<std::string> kShipped = { "call_woodknocker_1.mp4", "call_rootstomp_1.mp4", "call_finstep_1.mp4" };

// The last name gets its line end too, so { "a", "b" } becomes "a\nb\n" and a test can append
// further lines directly.
std::string Lines(const std::vector<std::string>& names, const char* end = "\n")
{
    std::string s;
    for (const auto& n : names)
        s += n + end;
    return s;
}

// Some line logged since then starts with start.
bool LoggedStart(const std::string& start, int64_t since)
{
    for (const auto& line : wp::Log::Since(since))
        if (line.text.starts_with(start))
            return true;
    return false;
}

// Data, content and server belong to the fixture, while runs are locals of a test. Several runs
// can therefore follow each other on the same folders, which is how a later start of the app is
// played through.
class DownloadManagerTest : public ::testing::Test {
protected:
    DownloadManagerTest()
    {
        ServeContentServer(server);
        // The list has Windows line ends and a blank last line, so a start that uses it unchanged
        // must also cope with "\r\n" and with an empty line.
        MakeContent(content.path, kShipped, Lines(kShipped, "\r\n") + "\r\n");
    }

    // Each call builds a separate run over the same data folder, so what one run stored is there
    // for the next. Without callers the lazy pass has nothing to fetch, and the server's request
    // list then holds just what the test itself asked for.
    std::unique_ptr<StoreRun> NewRun(std::vector<CallVideoConfigItem> callers = {})
    {
        return std::make_unique<StoreRun>(data.path, content.path, server.Url("/videos/"), std::move(callers));
    }

    // The outcome of one callback, once it has run.
    struct Outcome {
        // A count instead of a flag, so that a callback that runs twice is noticed.
        int calls { 0 };
        bool ok { false };
        // The returned function keeps a pointer to this Outcome, so the object must stay where it
        // is until the download has called back.
        DownloadManager::Callback Callback()
        {
            return [this](bool result) {
                ++calls;
                ok = result;
            };
        }
    };

    TempDir data { "wp-store-data" };
    TempDir content { "wp-store-content" };
    LoopbackHttpServer server;
};

TEST_F(DownloadManagerTest, FirstStartCopiesTheShippedClipsThenTheLazyPassFetchesOneMissingClipPerCallerInOrder)
{
    auto run = NewRun({
        Caller(0, { "call_woodknocker_1.mp4", "call_woodknocker_2.mp4", "call_woodknocker_3.mp4" }),
        Caller(1, { "call_rootstomp_1.mp4" }),
        Caller(2, { "call_finstep_2.mp4", "call_finstep_3.mp4" }),
        Caller(3, { "call_gnawbert_1.mp4" }),
    });
    // The first fetch is slow: the next one may only start once it has ended.
    auto slow = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_woodknocker_2.mp4");
    // The 300 ms delay leaves time in which a second fetch would show up too early. The handler
    // below then checks that the slow clip is already in the store when the next one is requested.
    server.Route("/videos/call_woodknocker_2.mp4", { .body = slow, .delay = std::chrono::milliseconds(300) });
    server.Route("/videos/call_finstep_2.mp4", [&](const wp::test::LoopbackRequest&) {
        EXPECT_TRUE(wp::FileStore::Exists(run->StorePath("call_woodknocker_2.mp4")));
        return LoopbackResponse { .body = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_finstep_2.mp4") };
    });

    // The checks below follow without further stepping, so they rely on Start returning after both
    // the copy and the lazy pass have ended.
    ASSERT_TRUE(run->Start());
    for (const auto& name : kShipped) {
        EXPECT_TRUE(run->store->IsFileExist(name)) << name;
        EXPECT_EQ(wp::FileStore::Read(run->StorePath(name)), wp::FileStore::Read(content.path / "videos" / name));
    }
    // The preference value 1 records that the whole list was copied; a start with a failed entry
    // leaves it at another value.
    EXPECT_EQ(run->rt.Prefs().GetInt("CopyVideoRuntime"), 1);

    // Shipped clips are never asked of the server; each caller costs at most its first missing clip.
    std::vector<std::string> asked;
    for (const auto& r : server.Requests())
        asked.push_back(r.path);
    // Caller 0 has clip 1 from the package, so clip 2 is fetched and clip 3 is left for later.
    // Caller 1 lacks nothing, caller 2 lacks both clips and gets the first, and caller 3 gets its
    // single one. Four callers thus make three requests, in table order.
    EXPECT_EQ(asked, (std::vector<std::string> { "/videos/call_woodknocker_2.mp4", "/videos/call_finstep_2.mp4", "/videos/call_gnawbert_1.mp4" }));
    EXPECT_TRUE(run->table->DataList[0].IsDownloaded);
    // The flag tells that the lazy pass fetched something for this caller, not that its clips are
    // present: caller 1 has its clip from the package and still reads false.
    EXPECT_FALSE(run->table->DataList[1].IsDownloaded);
    EXPECT_TRUE(run->table->DataList[2].IsDownloaded);
    EXPECT_TRUE(run->table->DataList[3].IsDownloaded);
    EXPECT_FALSE(run->store->IsFileExist("call_woodknocker_3.mp4"));
    EXPECT_TRUE(run->store->IsFileExist("call_finstep_2.mp4"));
    EXPECT_FALSE(run->store->IsFileExist("call_finstep_3.mp4"));
    EXPECT_TRUE(wp::Log::Contains("Copied to: " + run->StorePath("call_rootstomp_1.mp4").string()));
    EXPECT_TRUE(wp::Log::Contains("File downloaded and saved to " + run->StorePath("call_gnawbert_1.mp4").string()));
}

TEST_F(DownloadManagerTest, LaterStartsCopyOnlyWhatTheStoreLost)
{
    // The run is a temporary and is gone at the end of this statement, so the second start finds a
    // filled store and no other run using it.
    ASSERT_TRUE(NewRun()->Start());
    // The log is shared by all runs of the process. Without this mark the "Copied to" lines of the
    // first start would be found as well.
    auto sinceSecond = wp::Log::Next();
    auto second = NewRun();
    ASSERT_TRUE(second->Start());
    for (const auto& line : wp::Log::Since(sinceSecond))
        EXPECT_FALSE(line.text.starts_with("Copied to: ")) << line.text;

    // The preference already says that the copy was done, so a start that trusted it alone would
    // not bring this clip back.
    ASSERT_TRUE(wp::FileStore::RemoveAll(second->StorePath("call_finstep_1.mp4")));
    // The old run has to end before the mark is taken and the third one opens the same folders;
    // otherwise its lines could land after the mark.
    second.reset();
    const auto since = wp::Log::Next();
    auto third = NewRun();
    ASSERT_TRUE(third->Start());
    EXPECT_TRUE(third->store->IsFileExist("call_finstep_1.mp4"));
    EXPECT_TRUE(wp::Log::Contains("Copied to: " + third->StorePath("call_finstep_1.mp4").string(), since));
    EXPECT_FALSE(wp::Log::Contains("Copied to: " + third->StorePath("call_woodknocker_1.mp4").string(), since));
}

TEST_F(DownloadManagerTest, AFailedCopyIsNotRecordedAsDoneAndIsTriedAgainAtTheNextStart)
{
    // The list names a clip the package lacks, and a name that is no plain file name.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(content.path / "filelist.txt", Lines(kShipped) + "call_lost.mp4\n../../escape.mp4\n"));
    auto first = NewRun();
    const auto since = wp::Log::Next();
    ASSERT_TRUE(first->Start());
    EXPECT_NE(first->rt.Prefs().GetInt("CopyVideoRuntime"), 1);
    for (const auto& name : kShipped)
        EXPECT_TRUE(first->store->IsFileExist(name)) << name;
    EXPECT_FALSE(first->store->IsFileExist("call_lost.mp4"));
    EXPECT_TRUE(wp::Log::Contains("CopyVideoRuntime: refused \"../../escape.mp4\": not a plain file name", since));
    // Seen from the store folder, data/videos, the refused name leads two levels up, beside the
    // data folder. One level up is checked as well.
    EXPECT_FALSE(wp::FileStore::Exists(data.path / "escape.mp4"));
    EXPECT_FALSE(wp::FileStore::Exists(data.path.parent_path() / "escape.mp4"));
    bool failedLine = false;
    // The line is matched by its start and by the clip's name, because the text between and after
    // them is not fixed here.
    for (const auto& line : wp::Log::Since(since))
        failedLine = failedLine || line.text.starts_with("Failed to copy file: ") && line.text.find("call_lost.mp4") != std::string::npos;
    EXPECT_TRUE(failedLine);
    first.reset();

    // The package is whole again (an update): the next start copies the clip it missed.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(content.path / "videos" / "call_lost.mp4", *wp::FileStore::Read(BuiltContent() / "videos" / "call_finstep_1.mp4")));
    // The refused name is gone from the list too. If it stayed, the copy would again count as
    // incomplete and the preference would not become 1.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(content.path / "filelist.txt", Lines(kShipped) + "call_lost.mp4\n"));
    auto second = NewRun();
    ASSERT_TRUE(second->Start());
    EXPECT_TRUE(second->store->IsFileExist("call_lost.mp4"));
    EXPECT_EQ(second->rt.Prefs().GetInt("CopyVideoRuntime"), 1);
}

TEST_F(DownloadManagerTest, WithoutNetworkTheCopyStillFillsTheStoreAndTheLazyPassEndsAfterOneTryPerCaller)
{
    // Caller 0 owns a shipped clip and lacks one, and caller 1 lacks its only one. One try each
    // makes the two failures counted below; a retry would raise the number.
    auto run = NewRun({ Caller(0, { "call_woodknocker_1.mp4", "call_woodknocker_2.mp4" }), Caller(1, { "call_mossmop_1.mp4" }) });
    run->http->SetOffline(true);
    const auto since = wp::Log::Next();
    ASSERT_TRUE(run->Start());
    for (const auto& name : kShipped)
        EXPECT_TRUE(run->store->IsFileExist(name)) << name;
    int failures = 0;
    // The bool adds 1 for a matching line and 0 for another.
    for (const auto& line : wp::Log::Since(since))
        failures += line.text.starts_with("Download failed or timed out: ");
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(server.Requests().size(), 0u);
}

// Runs ten requests that must fail, one after another on the same run, and holds each to the same
// contract: one callback, not from inside the call, with false, a logged reason and an unchanged
// folder.
TEST_F(DownloadManagerTest, FailedDownloadsCallBackFalseAndLeaveNothingInTheStore)
{
    const std::string clip = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_mossmop_1.mp4");
    server.Route("/videos/missing.mp4", { .status = 404, .body = "not here" });
    // The connection closes after half of the body, so the client has received data but not the
    // complete clip.
    server.Route("/videos/cut.mp4", { .body = clip, .closeAfterBytes = clip.size() / 2 });
    server.Route("/videos/empty.mp4", { .body = "" });
    // The route is written in its encoded form because the store has to send the space as %20.
    server.Route("/videos/server%20error.mp4", { .status = 500 });
    struct Case {
        std::string name;
        std::string logStart;
    };
    // The first four cases reach the server and fail there; the other six are refused by name. The
    // name with a zero byte is built with its length of 7, as the literal would otherwise end
    // after "a", and its expected log text stops before that byte.
    const Case cases[] = {
        { "missing.mp4", "Download failed or timed out: HTTP/1.1 404 Not Found" },
        { "cut.mp4", "Download failed or timed out: " },
        { "empty.mp4", "Download failed or timed out: the server sent no data" },
        { "server error.mp4", "Download failed or timed out: HTTP/1.1 500" },
        { "../call_mossmop_1.mp4", "DownloadVideo: refused \"../call_mossmop_1.mp4\": not a plain file name" },
        { "sub/call_mossmop_1.mp4", "DownloadVideo: refused \"sub/call_mossmop_1.mp4\": not a plain file name" },
        { "", "DownloadVideo: refused \"\": not a plain file name" },
        { "..", "DownloadVideo: refused \"..\": not a plain file name" },
        { std::string("a\0b.mp4", 7), "DownloadVideo: refused \"a" },
        { "back\\slash.mp4", "DownloadVideo: refused \"back\\slash.mp4\": not a plain file name" },
    };
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    // The listing includes names that start with a dot, so comparing against it also reveals a
    // temporary file left by a failed download.
    const auto before = run->StoreEntries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto since = wp::Log::Next();
        Outcome outcome;
        run->store->DownloadFile(c.name, outcome.Callback());
        // Even a refused name, whose result is known at once, is reported on a later step. Code
        // that calls DownloadFile can therefore finish its own work before the callback runs.
        EXPECT_EQ(outcome.calls, 0) << "called back inside the call";
        ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }));
        // The condition is never true, so this simply steps for another 0.05 seconds and gives a
        // second callback the chance to appear.
        run->RunUntil([] { return false; }, 0.05);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.ok);
        bool logged = false;
        for (const auto& line : wp::Log::Since(since))
            logged = logged || line.text.starts_with(c.logStart);
        EXPECT_TRUE(logged);
        EXPECT_EQ(run->StoreEntries(), before);
        EXPECT_FALSE(run->store->IsFileExist(c.name));
        EXPECT_FALSE(run->store->GetFilePath(c.name));
    }
    // This is where "../call_mossmop_1.mp4" would have ended up, one level above the store folder.
    EXPECT_FALSE(wp::FileStore::Exists(data.path / "call_mossmop_1.mp4"));
    // Only well-formed names reached the server, each percent-encoded as one path segment.
    std::vector<std::string> asked;
    // The target is compared here because it still shows the percent-encoding, as in
    // "server%20error.mp4".
    for (const auto& r : server.Requests())
        asked.push_back(r.target);
    EXPECT_EQ(asked, (std::vector<std::string> { "/videos/missing.mp4", "/videos/cut.mp4", "/videos/empty.mp4", "/videos/server%20error.mp4" }));
}

// Checks that an answer is judged by its bytes and its size. All the routes use a name ending in
// .mp4, and none sets an error status, so neither the name nor the status gives the bad content
// away.
TEST_F(DownloadManagerTest, AnswersThatAreNoVideoOrTooLargeAreNeverStored)
{
    // A 1 MiB limit keeps the endless answer short.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(content.path / "settings.json", R"({"DownloadMaxBytes": 1048576})"));
    const std::string html = "<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>";
    // Megabytes of nothing in a few kilobytes, announced as an encoding nobody asked for.
    const std::string bomb = LoopbackHttpServer::Gzip(std::string(8 << 20, '\0'));
    const std::string clip = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_mossmop_1.mp4");
    server.Route("/videos/page.mp4", { .headers = { { "Content-Type", "text/html" } }, .body = html });
    server.Route("/videos/bomb.mp4", { .headers = { { "Content-Encoding", "gzip" } }, .body = bomb });
    // The body starts with a real clip, so the size limit has to end this download, not the check
    // for a video.
    server.Route("/videos/endless.mp4", { .body = clip, .endless = true });
    // 2 MiB against a limit of 1 MiB. This body is no video either, but the limit is the reason
    // expected in the log.
    server.Route("/videos/huge.mp4", { .body = std::string(2 << 20, 'x') });
    server.Route("/videos/playlist.mp4", { .body = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n" });
    struct Case {
        std::string name;
        std::string reason;
    };
    // The compressed answer is expected to fail as "not a video" and not as too large. Unpacked it
    // would be 8 MiB, well over the limit, so the reason shows that its bytes are judged as they
    // arrive.
    const Case cases[] = {
        { "page.mp4", "not a video: " },
        { "bomb.mp4", "not a video: " },
        { "endless.mp4", "The answer is larger than the limit of 1048576 bytes" },
        { "huge.mp4", "The answer is larger than the limit of 1048576 bytes" },
        { "playlist.mp4", "not a video: " },
    };
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    const auto before = run->StoreEntries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto since = wp::Log::Next();
        Outcome outcome;
        run->store->DownloadFile(c.name, outcome.Callback());
        ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }));
        EXPECT_FALSE(outcome.ok);
        // A refused answer logs two lines with the same reason, one naming the clip and one for
        // the failed download.
        EXPECT_TRUE(LoggedStart("Clip " + c.name + " not stored: " + c.reason, since));
        EXPECT_TRUE(LoggedStart("Download failed or timed out: " + c.reason, since));
        EXPECT_EQ(run->StoreEntries(), before);
        EXPECT_FALSE(run->store->IsFileExist(c.name));
    }
    // Asked again later, it is asked of the server again: nothing stands in for the clip.
    Outcome again;
    run->store->DownloadFile("page.mp4", again.Callback());
    ASSERT_TRUE(run->RunUntil([&] { return again.calls > 0; }));
    // One request came from the loop and one from the call above. A count of 1 would mean that the
    // first bad answer was remembered or kept.
    EXPECT_EQ(server.RequestCount("/videos/page.mp4"), 2);
    for (const auto& request : server.Requests())
        EXPECT_FALSE(request.Header("Accept-Encoding")) << request.path << ": a clip is asked for as stored";
}

TEST_F(DownloadManagerTest, ASpoiledStoreHealsAndUnfinishedDownloadsGoAtStart)
{
    // Fills the store and records the copy as done, so the repair below has to work in spite of
    // that record.
    ASSERT_TRUE(NewRun()->Start());
    // An older version stored a web page as a shipped clip and as a downloaded one, and a killed
    // run left its temporary files behind.
    const auto store = data.path / "videos";
    ASSERT_TRUE(wp::FileStore::WriteAtomically(store / "call_finstep_1.mp4", "<html>sorry</html>"));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(store / "call_mossmop_1.mp4", "<html>sorry</html>"));
    // The leading dot and the ".part-" ending mark a temporary download. The notes file also
    // starts with a dot but lacks that ending, so it has to survive the start.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(store / ".call_mossmop_1.mp4.part-Ab12Cd", "half a clip"));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(store / ".notes.txt", "not ours to remove"));
    const auto since = wp::Log::Next();
    auto run = NewRun();
    // A screen may ask for a clip before the store's first frame: its download is not stale.
    server.Route("/videos/call_gnawbert_1.mp4", { .body = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_gnawbert_1.mp4"), .delay = std::chrono::milliseconds(100) });
    Outcome early;
    run->store->DownloadFile("call_gnawbert_1.mp4", early.Callback());
    ASSERT_TRUE(run->Start());
    ASSERT_TRUE(run->RunUntil([&] { return early.calls > 0; }));
    EXPECT_TRUE(early.ok);
    EXPECT_TRUE(wp::Log::Contains("Removed the unfinished download " + (store / ".call_mossmop_1.mp4.part-Ab12Cd").string(), since));
    EXPECT_TRUE(LoggedStart("Stored clip call_finstep_1.mp4 does not open as a video (", since));
    EXPECT_EQ(wp::FileStore::Read(run->StorePath("call_finstep_1.mp4")), wp::FileStore::Read(content.path / "videos" / "call_finstep_1.mp4"))
        << "copied again from the shipped files";

    // This clip is not in the package, so the start cannot replace it. The request must go to the
    // server, although a file of that name lay in the store before the start.
    Outcome outcome;
    run->store->DownloadFile("call_mossmop_1.mp4", outcome.Callback());
    ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(server.RequestCount("/videos/call_mossmop_1.mp4"), 1) << "fetched again";
    EXPECT_EQ(wp::FileStore::Read(run->StorePath("call_mossmop_1.mp4")), wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_mossmop_1.mp4"));
    // The comparison depends on order: the entries are expected sorted, with the dot file first,
    // and without the removed temporary file.
    std::vector<std::string> expected = { ".notes.txt", "call_finstep_1.mp4", "call_gnawbert_1.mp4", "call_mossmop_1.mp4", "call_rootstomp_1.mp4", "call_woodknocker_1.mp4" };
    EXPECT_EQ(run->StoreEntries(), expected);
}

// The server would answer after 30 seconds, the request may take 1, and the test waits at most 5.
// A callback within that time can therefore come from the request's own limit but not from the
// answer.
TEST_F(DownloadManagerTest, ARequestLongerThanItsTimeLimitFails)
{
    server.Route("/videos/never.mp4", { .body = "x", .delay = std::chrono::seconds(30) });
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    Outcome outcome;
    const auto since = wp::Log::Next();
    run->store->DownloadVideo("never.mp4", outcome.Callback(), 1);
    ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }, 5));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(wp::Log::Contains("Download failed or timed out: Request timeout", since));
    EXPECT_FALSE(run->store->IsFileExist("never.mp4"));
    // The clip count alone is left, so the request that ran out of time left no temporary file.
    EXPECT_EQ(run->StoreEntries().size(), kShipped.size());
}

// The route would deliver a valid clip, so the first failure is due to reachability alone.
TEST_F(DownloadManagerTest, OfflineDevicesDoNotAskTheServer)
{
    server.Route("/videos/far.mp4", { .body = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_mossmop_1.mp4") });
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    wp::Knobs knobs;
    knobs.Set("internet", 0);
    // The service is replaced after the start and still takes effect, which requires the store to
    // look it up for each download and not keep the one it saw first.
    run->rt.GetServices().Provide<wp::Reachability>(std::make_shared<wp::KnobReachability>(knobs));
    Outcome outcome;
    const auto since = wp::Log::Next();
    run->store->DownloadVideo("far.mp4", outcome.Callback(), 10);
    ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }, 5));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(wp::Log::Contains("Download failed or timed out: No internet connection", since));
    EXPECT_EQ(server.RequestCount("/videos/far.mp4"), 0);

    // The service already provided picks up the new value, so it is not provided again.
    knobs.Set("internet", 1);
    Outcome again;
    run->store->DownloadVideo("far.mp4", again.Callback(), 10);
    ASSERT_TRUE(run->RunUntil([&] { return again.calls > 0; }, 5));
    EXPECT_TRUE(again.ok) << "carrier data is a connection";
}

TEST_F(DownloadManagerTest, TwoRequestsForOneNameShareOneDownload)
{
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    auto body = *wp::FileStore::Read(BuiltContent() / "server" / "videos" / "call_spindlehog_1.mp4");
    // The 200 ms delay keeps the first download running while the next two calls arrive; an
    // instant answer could let them find the finished file instead.
    server.Route("/videos/call_spindlehog_1.mp4", { .body = body, .delay = std::chrono::milliseconds(200) });
    Outcome first;
    Outcome second;
    run->store->DownloadFile("call_spindlehog_1.mp4", first.Callback());
    run->store->DownloadFile("call_spindlehog_1.mp4", second.Callback());
    // The feed's call joins the running download as well. It takes no callback, so the request
    // count below is what shows it.
    run->store->CallDownloadVideo("call_spindlehog_1.mp4");
    ASSERT_TRUE(run->RunUntil([&] { return first.calls && second.calls; }));
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(server.RequestCount("/videos/call_spindlehog_1.mp4"), 1);
    EXPECT_EQ(wp::FileStore::Read(run->StorePath("call_spindlehog_1.mp4")), body);

    // Present now: answered without a request.
    Outcome third;
    run->store->DownloadFile("call_spindlehog_1.mp4", third.Callback());
    // A clip that is already there is reported like a finished download: not inside the call, but
    // in the next step.
    EXPECT_EQ(third.calls, 0);
    run->rt.Step(1.0 / 60);
    EXPECT_EQ(third.calls, 1);
    EXPECT_TRUE(third.ok);
    EXPECT_TRUE(wp::Log::Contains("File already exists, no need to download again"));
    EXPECT_EQ(server.RequestCount("/videos/call_spindlehog_1.mp4"), 1);
}

// The feed's call reports through the log alone, so all three results, stored, not found and
// refused, are read from there.
TEST_F(DownloadManagerTest, FeedFetchStoresTheClipOrLogsWhyNot)
{
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    const auto since = wp::Log::Next();
    run->store->CallDownloadVideo("Thistlehoot_Moonlight_Sway.mp4");
    run->store->CallDownloadVideo("Nobody_Knows_This.mp4");
    run->store->CallDownloadVideo("../Thistlehoot_Moonlight_Sway.mp4");
    // There is no callback to wait for, so the test steps until the store has no work left.
    ASSERT_TRUE(run->RunUntil([&] { return run->store->IsIdle(); }));
    EXPECT_TRUE(run->store->IsFileExist("Thistlehoot_Moonlight_Sway.mp4"));
    EXPECT_TRUE(wp::Log::Contains(run->StorePath("Thistlehoot_Moonlight_Sway.mp4").string(), since));
    EXPECT_TRUE(wp::Log::Contains("Feed video Nobody_Knows_This.mp4 not downloaded: HTTP/1.1 404 Not Found", since));
    EXPECT_TRUE(wp::Log::Contains("CallDownloadVideo: refused \"../Thistlehoot_Moonlight_Sway.mp4\": not a plain file name", since));

    run->store->CallDownloadVideo("Thistlehoot_Moonlight_Sway.mp4");
    // No step lies between the call and this check, so the presence test and its log line have to
    // happen inside the call.
    EXPECT_TRUE(wp::Log::Contains("===Dev log video already esixt, no download", since));
    EXPECT_EQ(server.RequestCount("/videos/Thistlehoot_Moonlight_Sway.mp4"), 1);
}

TEST_F(DownloadManagerTest, OnlyCompleteRegularFilesCountAsPresent)
{
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    // These entries are made after the start, because the start would clear away the unfinished
    // download itself.
    ASSERT_TRUE(wp::FileStore::WriteAtomically(run->StorePath("zero.mp4"), ""));
    ASSERT_TRUE(wp::FileStore::CreateDirectories(run->StorePath("folder.mp4")));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(run->StorePath(".call_x.mp4.part-abc123"), "half"));
    // An empty file, a folder, a clip with just its temporary file, and a name with nothing behind
    // it. Both queries have to agree on each.
    for (const char* name : { "zero.mp4", "folder.mp4", "call_x.mp4", "nothing.mp4" }) {
        EXPECT_FALSE(run->store->IsFileExist(name)) << name;
        EXPECT_FALSE(run->store->GetFilePath(name)) << name;
    }
    const auto since = wp::Log::Next();
    auto path = run->store->GetFilePath("call_finstep_1.mp4");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, run->StorePath("call_finstep_1.mp4").string());
    EXPECT_TRUE(wp::Log::Contains("GetFilePath :call_finstep_1.mp4", since));
    EXPECT_TRUE(wp::Log::Contains("Get File Path :" + *path, since));
}

TEST_F(DownloadManagerTest, AStoreThatCannotBeWrittenCallsBackFalse)
{
    auto run = NewRun();
    ASSERT_TRUE(run->Start());
    // The store folder is taken by a file: nothing can be written into it.
    ASSERT_TRUE(wp::FileStore::RemoveAll(run->store->StoreFolder()));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(run->store->StoreFolder(), "in the way"));
    Outcome outcome;
    const auto since = wp::Log::Next();
    run->store->DownloadFile("call_mossmop_1.mp4", outcome.Callback());
    ASSERT_TRUE(run->RunUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.ok);
    bool logged = false;
    for (const auto& line : wp::Log::Since(since))
        logged = logged || line.text.starts_with("Cannot create the video folder " + run->store->StoreFolder().string() + ": ");
    EXPECT_TRUE(logged);
    // The folder is checked before the request goes out, so no clip is loaded that could not be
    // saved.
    EXPECT_EQ(server.RequestCount("/videos/call_mossmop_1.mp4"), 0);
}

// Only the exact names "." and ".." are special, so "...mp4" passes. Bytes above 0x7f pass too,
// which allows the accented name, while slashes of both kinds and control characters, including
// 0x7f, are refused.
TEST(DownloadManagerNames, PlainFileNamesOnly)
{
    for (const char* ok : { "call_woodknocker_1.mp4", "A.MP4", "clip with space.mp4", "clip#1.mp4", "...mp4", "é.mp4" })
        EXPECT_TRUE(DownloadManager::IsPlainFileName(ok)) << ok;
    for (std::string bad : { "", ".", "..", "../x.mp4", "a/b.mp4", "/abs.mp4", "a\\b.mp4", "tab\t.mp4", "line\n.mp4", "del\x7f.mp4" })
        EXPECT_FALSE(DownloadManager::IsPlainFileName(bad)) << bad;
    // The length of 8 keeps the zero byte in the string. Passed as a plain literal it would end at
    // "nul", which is a valid name.
    EXPECT_FALSE(DownloadManager::IsPlainFileName(std::string("nul\0.mp4", 8)));
}

TEST(DownloadManagerNames, UrlsJoinWithOneSlashAndAnEncodedName)
{
    EXPECT_EQ(DownloadManager::JoinUrl("http://h/videos", "a.mp4"), "http://h/videos/a.mp4");
    EXPECT_EQ(DownloadManager::JoinUrl("http://h/videos/", "a.mp4"), "http://h/videos/a.mp4");
    // Left as they are, "#" would begin a fragment and "?" a query, and the server would see a
    // shorter name. Even "%" becomes %25, so that it is not read as the start of an escape.
    EXPECT_EQ(DownloadManager::JoinUrl("https://h/v/", "clip #1?x=%.mp4"), "https://h/v/clip%20%231%3Fx%3D%25.mp4");
    EXPECT_EQ(DownloadManager::JoinUrl("file:///c/server/videos/", "a b.mp4"), "file:///c/server/videos/a%20b.mp4");
}

// "\r\n", "\n" and a lone "\r" each end a line, and the empty pieces between two breaks are
// dropped.
TEST(DownloadManagerNames, ListLinesSplitAtEveryLineBreakWithoutEmptyEntries)
{
    EXPECT_EQ(DownloadManager::SplitLines("a.mp4\r\nb.mp4\r\n\r\nc.mp4\n\nd.mp4\re.mp4"),
        (std::vector<std::string> { "a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4" }));
    // Spaces belong to the name and are not trimmed.
    EXPECT_EQ(DownloadManager::SplitLines(" x.mp4 \n"), (std::vector<std::string> { " x.mp4 " }));
    EXPECT_TRUE(DownloadManager::SplitLines("\r\n\n").empty());
    EXPECT_TRUE(DownloadManager::SplitLines("").empty());
}

// False means that no video was found, first without a videos folder and then with a folder that
// holds just a text file. In both cases the old list has to stay as it was.
TEST(DownloadManagerList, GeneratedFromTheVideoFilesOfTheShippedFolder)
{
    TempDir shipped("wp-filelist");
    ASSERT_TRUE(wp::FileStore::WriteAtomically(shipped.path / "filelist.txt", "old\n"));
    EXPECT_FALSE(DownloadManager::GenerateVideoFileList(shipped.path));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(shipped.path / "videos" / "notes.txt", "x"));
    EXPECT_FALSE(DownloadManager::GenerateVideoFileList(shipped.path));
    EXPECT_EQ(wp::FileStore::Read(shipped.path / "filelist.txt"), "old\n");
    ASSERT_TRUE(wp::FileStore::WriteAtomically(shipped.path / "videos" / "A.MP4", "x"));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(shipped.path / "videos" / "b.mov", "x"));
    ASSERT_TRUE(wp::FileStore::WriteAtomically(shipped.path / "videos" / "sub" / "c.mp4", "x"));
    EXPECT_TRUE(DownloadManager::GenerateVideoFileList(shipped.path));
    // The extension is matched in either case and .mov counts as well. Files in subfolders are
    // left out, and the new list replaces the old one completely.
    EXPECT_EQ(wp::FileStore::Read(shipped.path / "filelist.txt"), "A.MP4\nb.mov\n");
}

} // namespace
