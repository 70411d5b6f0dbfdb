#pragma once
#include "app/data/AppSettings.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/video/DownloadManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Settle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

namespace fs = std::filesystem;

inline fs::path BuiltContent() { return fs::path(WP_BINARY_DIR) / "content"; }

// The content pack's download server, served on loopback: every file of its videos folder at
// "/videos/<name>".
inline void ServeContentServer(wp::test::LoopbackHttpServer& server)
{
    for (const auto& file : wp::FileStore::ListFiles(BuiltContent() / "server" / "videos"))
        server.Route("/videos/" + file.filename().string(), { .body = *wp::FileStore::Read(file) });
}

// A content folder of our own: "videos/" with the given shipped clips (copied from the built
// content) and a "filelist.txt" with the given text.
inline void MakeContent(const fs::path& dir, const std::vector<std::string>& shipped, const std::string& filelist)
{
    for (const auto& name : shipped)
        EXPECT_TRUE(wp::FileStore::WriteAtomically(dir / "videos" / name, *wp::FileStore::Read(BuiltContent() / "videos" / name)));
    EXPECT_TRUE(wp::FileStore::CreateDirectories(dir / "videos"));
    EXPECT_TRUE(wp::FileStore::WriteAtomically(dir / "filelist.txt", filelist));
}

inline CallVideoConfigItem Caller(int index, std::vector<std::string> clips)
{
    CallVideoConfigItem item;
    item.Index = index;
    item.Name = "Caller" + std::to_string(index);
    item.ClipName = std::move(clips);
    return item;
}

// One run of the app's video store: a runtime on a data folder that outlives it, the HTTP client,
// the settings of a content folder, a data manager holding a call table, and the store itself.
// Start() runs the store's first frame (copy, then lazy pass).
class StoreRun {
public:
    StoreRun(const fs::path& dataDir, const fs::path& contentDir, std::string downloadUrl,
        std::vector<CallVideoConfigItem> callers = {})
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = dataDir;
        rt.GetPaths().contentPath = contentDir;
        rt.Prefs().Open(dataDir / "prefs.json");
        auto settings = std::make_shared<AppSettings>();
        settings->Load(contentDir);
        rt.GetServices().Provide<AppSettings>(settings);
        http = std::make_shared<wp::HttpClient>(rt.Dispatcher(), rt.Events());
        rt.GetServices().Provide<wp::HttpClient>(http);

        table = std::make_shared<CallVideoConfigSO>();
        table->DataList = std::move(callers);
        rt.BeginConstruction();
        wp::Object* data = rt.CreateObject("DataManager");
        manager = data->AddComponent<DataManager>();
        manager->GameConfigsList = { table };
        auto* user = rt.CreateObject("UserData", data)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        store = rt.CreateObject("DownloadManager")->AddComponent<DownloadManager>();
        store->DownloadMainURL = std::move(downloadUrl);
        rt.EndConstruction();
    }

    // Runs frames (virtual 1/60 s each) until done(), waiting for the worker threads to report.
    // seconds bounds the frames run with no background work pending, as many as a loop of
    // millisecond naps would have run in that time (a short one lets a late second answer show).
    bool RunUntil(const std::function<bool()>& done, double seconds = 10)
    {
        return wp::test::Settle(rt, [&] { rt.Step(1.0 / 60); }, done,
            { .idleFrames = std::max(1, static_cast<int>(seconds * 1000)) });
    }
    bool Start() { return RunUntil([this] { return store->IsIdle(); }, 20); }

    fs::path StorePath(const std::string& name) const { return store->StoreFolder() / name; }
    // Every entry of the store folder (temporary files included), by name.
    std::vector<std::string> StoreEntries() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(store->StoreFolder(), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    wp::Runtime rt;
    std::shared_ptr<wp::HttpClient> http;
    std::shared_ptr<CallVideoConfigSO> table;
    DataManager* manager { nullptr };
    DownloadManager* store { nullptr };
};

} // namespace videotest
