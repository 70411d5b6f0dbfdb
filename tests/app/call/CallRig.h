#pragma once
#include "app/ads/MRECCollapManager.h"
#include "app/call/CallEndedStep.h"
#include "app/call/CallScreen.h"
#include "app/call/CallUIItem.h"
#include "app/call/PhoneRingStep.h"
#include "app/call/SingleCallPopup.h"
#include "app/call/VideoCallStep.h"
#include "app/data/AppSettings.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/video/DownloadManager.h"
#include "engine/core/Log.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/EventTorch.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/ScriptedCameras.h"
#include "engine/platform/ScriptedPermissions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/AppSceneRig.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace calltest {

namespace fs = std::filesystem;

// A clip of the built content: shipped ones are copied into the store at start, server ones only
// come by download.
inline std::string ClipBytes(const std::string& name, bool shipped)
{
    const fs::path path = fs::path(WP_BINARY_DIR) / "content" / (shipped ? "videos" : "server/videos") / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline CallVideoConfigItem Caller(int index, bool locked, std::vector<std::string> clips)
{
    CallVideoConfigItem item;
    item.Index = index;
    item.Name = "Caller " + std::to_string(index);
    item.Avatar = "avatar_woodknocker.png";
    item.CallBG = "callbg_woodknocker.png";
    item.IsLock = locked;
    item.ClipName = std::move(clips);
    return item;
}

// n callers, each with the shipped clip of Woodknocker (in the store once the copy has run).
inline std::shared_ptr<CallVideoConfigSO> Callers(int n, std::vector<bool> locked = {})
{
    auto table = std::make_shared<CallVideoConfigSO>();
    for (int i = 0; i < n; ++i)
        table->DataList.push_back(Caller(i, i < static_cast<int>(locked.size()) && locked[i], { "call_woodknocker_1.mp4" }));
    return table;
}

inline bool Logged(const std::string& text, int64_t since = 0)
{
    for (auto& line : wp::Log::Since(since))
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

inline int CountLogged(const std::string& text, int64_t since = 0)
{
    int n = 0;
    for (auto& line : wp::Log::Since(since))
        n += line.text == text;
    return n;
}

struct CallOptions {
    // Null: the built content's caller table.
    std::shared_ptr<CallVideoConfigSO> callers {};
    std::filesystem::path dataDir {};
    std::vector<std::pair<std::string, nlohmann::json>> knobs {};
    // More of the scene, built after the call list's own objects.
    std::function<void(wp::test::AppSceneRig&)> build {};
};

// Made before the scene, which points its video store at the server.
struct CallServer {
    wp::test::LoopbackHttpServer server;
    DownloadManager* store { nullptr };
};

// The home scene with the video store (its server a loopback one), the scripted phone's camera,
// permission, torch and settings page, and the call list shown as the home screen's call button
// shows it. The store has copied the shipped clips before a test begins.
class CallRig : public CallServer, public wp::test::AppSceneRig {
public:
    explicit CallRig(CallOptions options = {})
        : AppSceneRig(Options(options, server, store))
    {
        Frames(2);
        SkipIntro();
        // Held: no frames tick by while the copies take their real time, so every test begins at
        // the same virtual moment whatever the machine's load (the ads that load within a second
        // of virtual time, say, have not loaded yet when the first row is tapped).
        EXPECT_TRUE(Settle([&] { return store->IsIdle(); }, wp::test::WhileWorking::Hold));
        screen = ui->ShowScreen<CallScreen>();
        popup = ui->GetPopup<SingleCallPopup>();
        Frames(1);
    }

    // Runs frames until pred holds, waiting for the file copies and downloads of the worker
    // threads to report (virtual time alone would run out before they do).
    bool Settle(const std::function<bool()>& pred, wp::test::WhileWorking whileWorking = wp::test::WhileWorking::Tick)
    {
        return wp::test::Settle(rt, [&] { Frames(1); }, pred, { .whileWorking = whileWorking });
    }

    // Runs frames until pred holds, closing any interstitial that comes up on the way as a person
    // would (for tests that let interstitials fill).
    bool RunClosingAds(const std::function<bool()>& pred, double maxSeconds = 10)
    {
        return RunUntil([&] {
            for (const char* view : { LocalAdService::InterstitialViewName, LocalAdService::DirectInterstitialViewName })
                if (auto* ad = Find(view); ad && ad->ActiveInHierarchy())
                    CloseFullScreenAd(view);
            return pred();
        }, maxSeconds);
    }

    CallUIItem* Row(size_t i) const { return i < screen->_callCharacterList.size() ? screen->_callCharacterList[i] : nullptr; }
    PhoneRingStep* Ring() const { return popup->_phoneRingStep.Get(); }
    VideoCallStep* Video() const { return popup->_videoCallStep.Get(); }
    CallEndedStep* Ended() const { return popup->_callEndedStep.Get(); }
    bool Ringing() const { return popup->IsShowing() && Ring()->IsShown(); }
    std::string Timer() const { return Video()->_txtTimer->GetText(); }

    void TapCall(size_t row) { Tap(Row(row)->_btnCall->GetObject()); }
    // Answers the ringing phone once its buttons have slid in.
    void Accept()
    {
        Seconds(PhoneRingStep::kSlideSeconds + 0.1);
        Tap(Ring()->_btnAccept->GetObject());
        // The accepted call opens the collapsible MREC over the controls: the user closes it.
        Frames(2);
        if (auto& collap = MRECCollapManager::Get(); collap.IsOpen())
            Tap(collap.CloseButton()->GetObject());
    }
    int Count(const char* kind, const std::string& field, const nlohmann::json& value, int64_t since = 0) const
    {
        int n = 0;
        for (auto& e : rt.Events().OfKind(kind, since))
            n += e.contains(field) && e[field] == value;
        return n;
    }
    int EndCallSounds(int64_t since = 0) const { return static_cast<int>(Sounds("id", "end_call", since).size()); }

    CallScreen* screen { nullptr };
    SingleCallPopup* popup { nullptr };

private:
    static wp::test::AppSceneOptions Options(CallOptions& options, wp::test::LoopbackHttpServer& server, DownloadManager*& store)
    {
        wp::test::AppSceneOptions scene;
        scene.dataDir = options.dataDir;
        // No interstitial fills unless a test asks for one (neither the mediation's nor the direct
        // network's), so each step lands when expected.
        scene.knobs = { { "ads.interstitial.fill", false }, { "ads.direct_interstitial.fill", false } };
        scene.knobs.insert(scene.knobs.end(), options.knobs.begin(), options.knobs.end());
        if (options.callers)
            scene.configs.push_back(options.callers);
        const std::string base = server.Url("/videos/");
        scene.build = [base, &store, more = options.build](wp::test::AppSceneRig& rig) {
            auto& services = rig.rt.GetServices();
            // The store copies the shipped clips through the settings' content:// URLs.
            auto settings = std::make_shared<AppSettings>();
            EXPECT_EQ(settings->Load(rig.rt.GetPaths().contentPath), "");
            services.Provide<AppSettings>(settings);
            services.Provide<wp::HttpClient>(std::make_shared<wp::HttpClient>(rig.rt.Dispatcher(), rig.rt.Events()));
            auto permissions = std::make_shared<wp::ScriptedPermissions>(rig.rt, *rig.knobs);
            services.Provide<wp::PermissionService>(permissions);
            services.Provide<wp::CameraService>(
                std::make_shared<wp::ScriptedCameras>(rig.rt.GetTime(), *rig.knobs, permissions.get()));
            services.Provide<wp::Torch>(std::make_shared<wp::EventTorch>(rig.rt.Events()));
            services.Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rig.rt.Events()));
            store = rig.rt.CreateObject("DownloadManager")->AddComponent<DownloadManager>();
            store->DownloadMainURL = base;
            if (more)
                more(rig);
        };
        return scene;
    }
};

} // namespace calltest
