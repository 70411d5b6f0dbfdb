/*
 * Builds the app's scene inside the test process and drives it in virtual time. The constructor
 * sets paths and preferences, provides the services, loads the content and then creates the
 * managers, canvas and controller between BeginConstruction and EndConstruction. Afterwards time
 * moves only when a helper steps the runtime, by a sixtieth of a second a frame. Input helpers
 * feed touches to the UI's input router, and the query helpers read the runtime's event log from a
 * given position on.
 */
#include "tests/support/AppSceneRig.h"

#include "app/AppTemplates.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/DirectAdsManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/ads/HouseAdInventory.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/ads/ToastOverlay.h"
#include "app/data/ContentLoader.h"
#include "app/shell/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/JsonLinesAttribution.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace fs = std::filesystem;

namespace wp::test {

namespace {

// Fast house ads, so a rewarded ad is ready within a second of virtual time.
HouseAdInventory FastInventory()
{
    // Starts from the defaults and changes the load times alone.
    HouseAdInventory inv = HouseAdInventory::Defaults();
    for (const char* format : { "interstitial", "rewarded" })
        inv.formats[format].loadSeconds = 1;
    for (const char* format : { "banner", "mrec" })
        inv.formats[format].loadSeconds = 0.5;
    return inv;
}

} // namespace

AppSceneRig::AppSceneRig(AppSceneOptions options)
{
    Log::SetConsoleEnabled(false);
    // Without a given folder the rig holds a temporary one of its own. Passing a folder lets a
    // later rig start on the data an earlier one saved.
    if (options.dataDir.empty()) {
        _data = std::make_unique<TempDir>("wp-scene");
        _dataDir = _data->path;
    } else {
        _dataDir = options.dataDir;
    }
    const fs::path content = fs::path(WP_BINARY_DIR) / "content";
    rt.GetPaths().persistentDataPath = _dataDir;
    rt.GetPaths().contentPath = content;
    rt.Prefs().Open(_dataDir / "prefs.json");
    // Set before any object exists, so components see the test's values from their first step.
    for (auto& [key, value] : options.knobs)
        knobs->Set(key, value);

    auto& services = rt.GetServices();
    services.Provide<Knobs>(knobs);
    services.Provide<wp::Haptics>(std::make_shared<EventHaptics>(rt.Events()));
    services.Provide<AnalyticsService>(std::make_shared<JsonLinesAnalytics>(_dataDir / "analytics.jsonl", rt.Events()));
    services.Provide<AttributionService>(std::make_shared<JsonLinesAttribution>(_dataDir / "attribution.jsonl", rt.Events()));
    ads = std::make_shared<LocalAdService>(rt, FastInventory());
    services.Provide<AdService>(ads);
    // Shares ownership with ads, so both service entries lead to one object under two interfaces.
    services.Provide<AdNetworkService>(std::shared_ptr<AdNetworkService>(ads, ads.get()));
    services.Provide<Toasts>(std::make_shared<ToastOverlay>(rt));
    auto localization = std::make_shared<Localization>();
    (void)localization->LoadFile(content / "localization.json");
    services.Provide<Localization>(localization);
    UiSystem::Install(rt);
    RegisterAppTemplates(rt);

    auto loaded = ContentLoader::Load(content);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. A failed load is reported and construction goes on.
    EXPECT_TRUE(loaded.Ok()) << loaded.Error();
    std::vector<std::shared_ptr<GameConfig>> configs = loaded.content.Configs();
    for (auto& replacement : options.configs) {
        auto& r = *replacement;
        // Compares the exact runtime type, so a config of a derived type is kept. A replacement
        // without a counterpart is simply added, and of two with the same type the later one wins.
        std::erase_if(configs, [&](const std::shared_ptr<GameConfig>& c) { return typeid(*c) == typeid(r); });
        configs.push_back(replacement);
    }

    // Components get their fields and links after AddComponent, so everything up to the test's own
    // build step stays inside this bracket.
    rt.BeginConstruction();
    audio = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
    Object* dataObject = rt.CreateObject("DataManager");
    data = dataObject->AddComponent<DataManager>();
    data->GameConfigsList = configs;
    user = rt.CreateObject("UserData", dataObject)->AddComponent<UserData>();
    data->GameDatasList = { user };
    UserData* u = user;
    // The switches ask UserData at each call instead of keeping a copy. They hold a plain pointer,
    // so they must not be called after that component is gone.
    audio->SetStoredSwitches({ [u] { return u->HasSound(); }, [u] { return u->HasMusic(); } });
    rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
    Object* servicesRoot = rt.CreateObject("Services");
    rt.CreateObject("RemoteConfigControl", servicesRoot)->AddComponent<RemoteConfigControl>();
    rt.CreateObject("AnalyticsManager", servicesRoot)->AddComponent<AnalyticsManager>();
    rt.CreateObject("DirectAdsManager", servicesRoot)->AddComponent<DirectAdsManager>();
    adsManager = rt.CreateObject("AdsManager", servicesRoot)->AddComponent<AdsManager>();
    adsManager->showNativeFullScreen = &NativeFullScreen::ShowAfterInterstitial;

    Object* canvasObject = rt.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    std::vector<Object*> layers;
    // The order sets the layer positions handed to the UIManager: Screen 0, Popup 1, AlwaysOnTop
    // 2.
    for (const char* name : { "Screen", "Popup", "AlwaysOnTop" }) {
        Object* layer = rt.CreateObject(name, canvasObject);
        layer->GetTransform().StretchToParent();
        layers.push_back(layer);
    }
    ui = canvasObject->AddComponent<UIManager>();
    ui->SetCanvas(canvas);
    ui->SetLayerContainers(layers);
    controller = rt.CreateObject("GameController")->AddComponent<GameController>();
    // Runs last, when the rig's public members are filled in, so a test can add to or change the
    // scene before construction ends.
    if (options.build)
        options.build(*this);
    rt.EndConstruction();
}

AppSceneRig::~AppSceneRig()
{
    // A test may already have quit the runtime itself.
    if (!rt.HasQuit())
        rt.Quit();
}

void AppSceneRig::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        rt.Step(1.0 / 60);
}

void AppSceneRig::SkipIntro()
{
    // Hides the popup directly instead of tapping through its pages. Does nothing if it is missing
    // or not showing.
    if (auto* intro = ui->GetPopupNamed("IntroPopup"); intro && intro->IsShowing())
        intro->OnHide();
}

// Adding 0.5 rounds to the nearest frame: 0.03 s is 1.8 frames and runs 2, where plain truncation
// would run 1. Less than half a frame runs none.
void AppSceneRig::Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

// The condition is tested before the first step, so one that already holds costs no time, and once
// more after the last step before giving up. The limit is in unscaled time, so a paused or slowed
// game still reaches it.
bool AppSceneRig::RunUntil(const std::function<bool()>& pred, double maxSeconds)
{
    const double end = rt.GetTime().unscaledTime + maxSeconds;
    while (!pred()) {
        if (rt.GetTime().unscaledTime >= end)
            return false;
        rt.Step(1.0 / 60);
    }
    return true;
}

void AppSceneRig::Tap(Object* object)
{
    ASSERT_NE(object, nullptr);
    // Taken once, so the finger lifts where it went down even if the object moves in between. The
    // frame after each touch lets the UI handle the press and the release separately.
    Vec2 centre = RectTransformUtility::CanvasRect(*object).Center();
    auto& input = UiSystem::Find(rt)->Input();
    input.TouchDown(0, centre);
    Frames(1);
    input.TouchUp(0, centre);
    Frames(1);
}

// Puts the finger down and leaves it there until Release. fractionX runs from 0 at the left edge
// to 1 at the right: with x 100, width 200 and 0.25 the touch lands at 150, at half height.
void AppSceneRig::Press(Object* object, float fractionX)
{
    ASSERT_NE(object, nullptr);
    Rect r = RectTransformUtility::CanvasRect(*object);
    _pressAt = { r.x + r.w * fractionX, r.y + r.h / 2 };
    UiSystem::Find(rt)->Input().TouchDown(0, _pressAt);
    Frames(1);
}

void AppSceneRig::MoveTo(Object* object, float fractionX)
{
    ASSERT_NE(object, nullptr);
    Rect r = RectTransformUtility::CanvasRect(*object);
    // Remembered so that Release lifts the finger where it was last moved to.
    _pressAt = { r.x + r.w * fractionX, r.y + r.h / 2 };
    UiSystem::Find(rt)->Input().TouchMove(0, _pressAt);
    Frames(1);
}

void AppSceneRig::Release()
{
    UiSystem::Find(rt)->Input().TouchUp(0, _pressAt);
    Frames(1);
}

// Returns the first match in scene order, testing a root's own name before its descendants. With
// duplicate names the later ones are not reached.
Object* AppSceneRig::Find(const std::string& name) const
{
    for (auto* scene : rt.LoadedScenes())
        for (auto& root : scene->Roots())
            if (Object* o = root->Name() == name ? root.get() : root->FindDescendant(name))
                return o;
    return nullptr;
}

bool AppSceneRig::CloseFullScreenAd(const std::string& viewName)
{
    Object* close = nullptr;
    const bool appeared = RunUntil([&] {
        // Both objects are looked up again on each frame, since the view may appear only after
        // some steps. The button must also be active, so an ad that still hides it is waited for.
        Object* view = Find(viewName);
        close = view ? view->FindDescendant("Close") : nullptr;
        return close && close->ActiveInHierarchy();
    });
    if (!appeared)
        return false;
    Tap(close);
    return true;
}

std::vector<nlohmann::json> AppSceneRig::Sounds(const std::string& field, const std::string& value, int64_t since,
    const std::string& action) const
{
    std::vector<nlohmann::json> out;
    // The field must exist and hold a string before it is compared. An event without an action
    // counts as having an empty one.
    for (auto& e : rt.Events().OfKind("sound", since))
        if (e.contains(field) && e[field].is_string() && e[field] == value && e.value("action", std::string()) == action)
            out.push_back(e);
    return out;
}

int AppSceneRig::Clicks(int64_t since) const { return static_cast<int>(Sounds("id", "click", since).size()); }

int AppSceneRig::Haptics(int64_t since) const
{
    int n = 0;
    // Only light impacts count; haptic events of another type or without a type add 0.
    for (auto& e : rt.Events().OfKind("haptic", since))
        n += e.value("type", std::string()) == "LightImpact";
    return n;
}

} // namespace wp::test
