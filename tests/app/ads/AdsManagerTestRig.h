/*
 * Gives ad tests a private engine runtime in which AdsManager runs against a local ad service and
 * its effects can be read back. The AdsRig constructor registers the services, runs the caller's
 * start hook and then creates the components. After that the test drives time itself by stepping
 * frames, so a load or a callback shows up only after enough steps. The query helpers read the
 * runtime's event log; a test that cares only about what follows some point takes
 * rt.Events().Next() first and passes it as since.
 */
#pragma once
#include "app/ads/AdsManager.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/DirectAdsManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/ads/LocalAdService.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/ads/ToastOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/KnobReachability.h"
#include "engine/platform/JsonLinesAttribution.h"
#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace adstest {

namespace fs = std::filesystem;
using nlohmann::json;

// Ties a unique directory to the lifetime of one rig. A copy would hold the same path and the
// first of the two to die would delete it, so it is kept as a plain member.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a named, writable string.
        std::string t = (fs::temp_directory_path() / "wp-ads-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempFolder()
    {
        // Passing an error_code makes a failed removal report through ec instead of throwing out
        // of the destructor, which would end the test process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A small, fast inventory: one creative, loads of 1 s (full-screen) and 0.5 s (views).
inline HouseAdInventory TestInventory()
{
    HouseAdInventory inv = HouseAdInventory::Defaults();
    inv.formats["interstitial"].loadSeconds = 1;
    inv.formats["rewarded"].loadSeconds = 1;
    inv.formats["banner"].loadSeconds = 0.5;
    inv.formats["mrec"].loadSeconds = 0.5;
    inv.formats["direct_interstitial"].loadSeconds = 1;
    inv.formats["app_open"].loadSeconds = 1;
    return inv;
}

struct RigOptions {
    // Each options object holds its own inventory, so a test can change a single format, such as
    // its display failure rate, before the rig is built.
    HouseAdInventory inventory { TestInventory() };
    // Copied to both DirectAdsManager and AdsManager, so the two agree on the mode.
    bool debug { false };
    // Runs before the managers' creation step (knobs for what happens at start, settings).
    std::function<void(wp::Runtime&, wp::Knobs&)> beforeStart {};
    // Runs after settings.Debug and showNativeFullScreen have been set, so it can override either
    // of them.
    std::function<void(AdsManager&)> configure {};
};

// The mediation ad manager on a runtime of its own, with the real local ad service, toasts,
// analytics and attribution (JSON lines in a temporary folder) and the remote values.
struct AdsRig {
    // Declared first and therefore destroyed last: the runtime and the services that write here
    // are released before the directory is removed.
    TempFolder folder;
    mutable wp::Runtime rt;
    std::shared_ptr<wp::Knobs> knobs { std::make_shared<wp::Knobs>() };
    std::shared_ptr<LocalAdService> service;
    std::shared_ptr<ToastOverlay> toasts;
    // Set by the constructor. Like remote, it points at a component living in rt and does not own
    // it.
    AdsManager* manager { nullptr };
    RemoteConfigControl* remote { nullptr };
    // Length of one step in seconds. Time tolerances in the tests are given as multiples of it.
    double frame { 1.0 / 60 };

    explicit AdsRig(RigOptions options = {})
    {
        wp::Log::SetConsoleEnabled(false);
        rt.Prefs().Open(folder.path / "prefs.json");
        wp::UiSystem::Install(rt);
        service = std::make_shared<LocalAdService>(rt, options.inventory);
        toasts = std::make_shared<ToastOverlay>(rt);
        auto& services = rt.GetServices();
        services.Provide<wp::Knobs>(knobs);
        services.Provide<wp::Reachability>(std::make_shared<wp::KnobReachability>(*knobs));
        services.Provide<wp::AdService>(service);
        // The aliasing constructor shares ownership with service while pointing at its other
        // interface, so both registrations reach one object and either keeps it alive.
        services.Provide<wp::AdNetworkService>(std::shared_ptr<wp::AdNetworkService>(service, service.get()));
        services.Provide<wp::Toasts>(toasts);
        services.Provide<wp::AnalyticsService>(std::make_shared<wp::JsonLinesAnalytics>(folder.path / "analytics.jsonl", rt.Events()));
        services.Provide<wp::AttributionService>(
            std::make_shared<wp::JsonLinesAttribution>(folder.path / "attribution.jsonl", rt.Events()));
        // At this point the services exist but no manager does, so a knob set here, such as a
        // format's fill, already applies to the first load request.
        if (options.beforeStart)
            options.beforeStart(rt, *knobs);
        // Debug and the configure hook are applied inside this callback, before it hands back the
        // root and before the first frame is stepped.
        rt.Instantiate([&](wp::Object* parent) {
            wp::Object* root = rt.CreateObject("Services", parent);
            remote = rt.CreateObject("RemoteConfig", root)->AddComponent<RemoteConfigControl>();
            rt.CreateObject("Analytics", root)->AddComponent<AnalyticsManager>();
            rt.CreateObject("DirectAds", root)->AddComponent<DirectAdsManager>()->isDebug = options.debug;
            manager = rt.CreateObject("Ads", root)->AddComponent<AdsManager>();
            manager->settings.Debug = options.debug;
            manager->showNativeFullScreen = &NativeFullScreen::ShowAfterInterstitial;
            if (options.configure)
                options.configure(*manager);
            return root;
        });
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(frame);
    }
    void Run(double seconds)
    {
        double end = rt.GetTime().unscaledTime + seconds;
        // The slack absorbs rounding in the summed frame times. Run(1) should take 60 steps of
        // 1/60 s; a sum that ended a hair below 1 would otherwise cost a 61st.
        while (rt.GetTime().unscaledTime < end - 1e-9)
            rt.Step(frame);
    }
    // Runs frames until pred holds (true) or maxSeconds pass (false).
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds = 60)
    {
        double end = rt.GetTime().unscaledTime + maxSeconds;
        // The predicate is tested before the first step, so a condition that already holds costs
        // no frame, and once more after the last step before giving up.
        while (!pred()) {
            if (rt.GetTime().unscaledTime >= end)
                return false;
            rt.Step(frame);
        }
        return true;
    }
    double Now() const { return rt.GetTime().unscaledTime; }

    // `ad` events of a format with an action (either empty: any), since event number since.
    std::vector<json> AdEvents(const std::string& format, const std::string& action, int64_t since = 0) const
    {
        std::vector<json> out;
        for (auto& e : rt.Events().OfKind("ad", since))
            if ((format.empty() || e["format"] == format) && (action.empty() || e["action"] == action))
                out.push_back(e);
        return out;
    }
    // The "placement" parameters of the analytics events named name, in order.
    std::vector<std::string> AnalyticsPlacements(const std::string& name, int64_t since = 0) const
    {
        // An event without a placement adds an empty string instead of being skipped, so the
        // result keeps one entry for each matching event.
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("analytics", since))
            if (e["name"] == name)
                out.push_back(e["params"].value("placement", std::string()));
        return out;
    }
    // Names of the attribution events without values (revenue reports left out).
    std::vector<std::string> AttributionNames(int64_t since = 0) const
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("attribution", since))
            if (!e.contains("revenue"))
                out.push_back(e["name"].get<std::string>());
        return out;
    }
    std::vector<std::string> Toasts(int64_t since = 0) const
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("toast", since))
            out.push_back(e["text"].get<std::string>());
        return out;
    }

    wp::Object* FindRoot(const std::string& name) const
    {
        // The first live match wins. Destroyed roots are passed over, so a view that has just been
        // closed is not found again, and null means there is none.
        for (auto* scene : rt.LoadedScenes())
            for (auto& root : scene->Roots())
                if (root->Name() == name && !root->IsDestroyed())
                    return root.get();
        return nullptr;
    }
    // A touch at the centre of the object, through the input routing.
    void Tap(wp::Object& object)
    {
        wp::Vec2 c = wp::RectTransformUtility::CanvasRect(object).Center();
        auto& input = wp::UiSystem::Install(rt).Input();
        input.TouchDown(0, c);
        // Press and release get a frame each, so the input code sees them as separate steps.
        Frames(1);
        input.TouchUp(0, c);
        Frames(1);
    }
    // Taps the close button of the full-screen ad once it has appeared.
    bool CloseFullScreen(const std::string& viewName)
    {
        // The lambda writes this on each poll, so it holds the button of the latest look. The
        // button counts only when active, since a view may be up before its Close is. When
        // RunUntil gives up after its default 60 s, nothing is tapped.
        wp::Object* close = nullptr;
        bool appeared = RunUntil([&] {
            wp::Object* root = FindRoot(viewName);
            close = root ? root->FindChild("Close") : nullptr;
            return close && close->ActiveInHierarchy();
        });
        if (!appeared)
            return false;
        Tap(*close);
        return true;
    }
    // Asks the service and not the manager, using the unit id from the manager's current settings.
    bool InterstitialReady() const { return service->IsInterstitialReady(manager->settings.InterstitialAdUnitId); }
    bool RewardedReady() const { return service->IsRewardedAdReady(manager->settings.RewardedAdUnitId); }
};

} // namespace adstest
