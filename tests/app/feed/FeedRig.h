#pragma once
#include "app/data/ZezIzaVideoConfigSO.h"
#include "app/feed/UnlockVideoPopup.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/feed/ZezIzaUIItem.h"
#include "app/video/DownloadManager.h"
#include "app/video/VideoController.h"
#include "app/video/VideoPlayContent.h"
#include "engine/core/Log.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/AppSceneRig.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace feedtest {

namespace fs = std::filesystem;

inline bool Logged(const std::string& text, int64_t since)
{
    for (auto& line : wp::Log::Since(since))
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The server folder of the built content, where the server-only feed videos are.
inline std::string ContentServerUrl()
{
    return "file://" + (fs::path(WP_BINARY_DIR) / "content" / "server" / "videos").string() + "/";
}

// A feed table of shipped clips: one record per flag (true: marked locked), Index = position.
inline std::shared_ptr<ZezIzaVideoConfigSO> Feed(const std::vector<bool>& locked)
{
    static const std::vector<std::pair<std::string, std::string>> shipped {
        { "Woodknocker_Drum_Solo.mp4", "thumb_woodknocker_drum_solo.png" },
        { "Rootstomp_Stomp_Dance.mp4", "thumb_rootstomp_stomp_dance.png" },
        { "Pricklepuff_Cactus_Cha_Cha.mp4", "thumb_pricklepuff_cactus_cha_cha.png" },
    };
    auto table = std::make_shared<ZezIzaVideoConfigSO>();
    for (size_t i = 0; i < locked.size(); ++i) {
        const auto& [clip, thumb] = shipped[i % shipped.size()];
        table->DataList.push_back({ static_cast<int>(i), thumb, locked[i], clip, clip });
    }
    return table;
}

struct FeedOptions {
    // Null: the built content's feed table.
    std::shared_ptr<ZezIzaVideoConfigSO> feed {};
    std::filesystem::path dataDir {};
    // Where the server-only videos come from.
    std::string serverUrl { ContentServerUrl() };
    // The stored flag that opens the feed on the home screen.
    bool doneVideoCall { true };
};

// The home scene with the video store (real HTTP client, file:// or a loopback server) and the
// feed screen, the intro out of the way.
class FeedRig : public wp::test::AppSceneRig {
public:
    explicit FeedRig(FeedOptions options = {})
        : AppSceneRig(Options(options))
    {
        store = DownloadManager::Find();
        screen = ui->GetScreen<ZezIzaScreen>();
        Frames(2);
        SkipIntro();
        User().IsDoneVideoCall = options.doneVideoCall;
    }

    // Runs frames until pred holds, waiting for the store's worker threads to report.
    bool Settle(const std::function<bool()>& pred) { return wp::test::Settle(rt, [&] { Frames(1); }, pred); }
    // Until the shipped clips are copied and the background work is done.
    void SettleStore() { EXPECT_TRUE(Settle([&] { return store->IsIdle() && rt.Dispatcher().PendingWork() == 0; })); }

    void Open()
    {
        ui->ShowScreen<ZezIzaScreen>();
        Frames(1);
    }
    ZezIzaUIItem* Item(size_t i) const { return i < screen->_videoList.size() ? screen->_videoList[i] : nullptr; }
    wp::VideoPlayer* Player() const { return screen->_subContentController->VideoController()->Player(); }
    std::string PlayingSource() const { return Player()->SourceName(); }
    bool PlayerShown() const { return screen->IsShowingPlayer(); }
    UnlockVideoPopup* Popup() const { return ui->GetPopup<UnlockVideoPopup>(); }
    bool PopupShowing() const { return Popup() && Popup()->IsShowing(); }
    // "video" events with this action, their sources.
    std::vector<std::string> Videos(const std::string& action, int64_t since = 0) const
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("video", since))
            if (e.value("action", std::string()) == action)
                out.push_back(e.value("source", std::string()));
        return out;
    }
    void TapItem(size_t i) { Tap(Item(i)->_btnPlay->GetObject()); }
    void TapLock(size_t i) { Tap(Item(i)->_goLock.Get()); }
    void Next() { screen->_subContentController->_btnNext->Press(); }
    void Prev() { screen->_subContentController->_btnPrev->Press(); }

    DownloadManager* store { nullptr };
    ZezIzaScreen* screen { nullptr };

private:
    static wp::test::AppSceneOptions Options(const FeedOptions& o)
    {
        wp::test::AppSceneOptions options;
        options.dataDir = o.dataDir;
        if (o.feed)
            options.configs.push_back(o.feed);
        options.build = [url = o.serverUrl](wp::test::AppSceneRig& rig) {
            rig.rt.GetServices().Provide<wp::HttpClient>(
                std::make_shared<wp::HttpClient>(rig.rt.Dispatcher(), rig.rt.Events()));
            rig.rt.CreateObject("DownloadManager")->AddComponent<DownloadManager>()->DownloadMainURL = url;
        };
        return options;
    }
};

} // namespace feedtest
