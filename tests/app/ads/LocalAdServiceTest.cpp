/*
 * Drives the local ad service on a stepped runtime and checks the order of its signals, its timing
 * and where its ads sit on the screen. Tests turn knobs, call the service and step at 60 frames a
 * second, then look at signals, at the "ad" event log or at the view objects in the loaded scenes.
 * Initialize has to come before a load, and a load has to finish before a show. Signals arrive in
 * a later frame than the call that causes them, so a test steps at least once before it counts
 * them.
 */
#include "app/ads/LocalAdService.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>


namespace {


class LocalAdServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp::Log::SetConsoleEnabled(false);
        wp::UiSystem::Install(rt);
        rt.GetServices().Provide<wp::Knobs>(knobs);
        // Reachability reads the same knobs object the tests hold, so setting "internet" to 0 cuts
        // the connection for the service.
        rt.GetServices().Provide<wp::Reachability>(std::make_shared<wp::KnobReachability>(*knobs));
        HouseAdInventory inv = HouseAdInventory::Defaults();
        // Both full-screen formats load in 1 s, which is why tests wait 1.1 s for them. A
        // load_seconds knob set later takes precedence over this value.
        inv.formats["interstitial"].loadSeconds = 1;
        inv.formats["rewarded"].loadSeconds = 1;
        service = std::make_shared<LocalAdService>(rt, inv);
        rt.GetServices().Provide<wp::AdService>(service);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Counts unscaled time, so it also ends when the time scale is 0 and scaled time stands still.
    // The 1e-9 keeps rounding from adding a frame: 2.4 s should be 144 steps of 1/60 s.
    void Run(double seconds)
    {
        double end = rt.GetTime().unscaledTime + seconds;
        while (rt.GetTime().unscaledTime < end - 1e-9)
            rt.Step(1.0 / 60);
    }
    // Initialisation completes in the frame after the call. A failed ASSERT leaves just this
    // helper, so the calling test would still go on.
    void Init()
    {
        service->Initialize();
        Frames(1);
        ASSERT_TRUE(service->IsInitialized());
    }
    // Lists the actions of one format in the order they were logged. Pass a mark from
    // Events().Next() as since to leave out what came before; the default takes the whole run.
    std::vector<std::string> Actions(const std::string& format, int64_t since = 0)
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("ad", since))
            if (e["format"] == format)
                out.push_back(e["action"].get<std::string>());
        return out;
    }
    // Passes over destroyed roots, so a closed ad view counts as gone even if its scene still
    // lists it. The result is null when no live root has the name.
    wp::Object* Root(const std::string& name)
    {
        for (auto* s : rt.LoadedScenes())
            for (auto& r : s->Roots())
                if (r->Name() == name && !r->IsDestroyed())
                    return r.get();
        return nullptr;
    }
    // Press and release get a frame each. Ad signals caused by the release come one frame later
    // still, so callers that count them step once more.
    void Tap(wp::Vec2 at)
    {
        auto& input = wp::UiSystem::Install(rt).Input();
        input.TouchDown(0, at);
        Frames(1);
        input.TouchUp(0, at);
        Frames(1);
    }

    wp::Runtime rt;
    std::shared_ptr<wp::Knobs> knobs { std::make_shared<wp::Knobs>() };
    std::shared_ptr<LocalAdService> service;
};

TEST_F(LocalAdServiceTest, EventsArriveInALaterFrameThanTheCall)
{
    int initialized = 0, loaded = 0;
    auto keep83 = service->initialized.Connect([&] { ++initialized; });
    auto keep84 = service->interstitialEvents.loaded.Connect([&](const std::string& id, const wp::AdInfo& info) {
        ++loaded;
        EXPECT_EQ(id, "inter");
        EXPECT_EQ(info.adFormat, "INTER");
        EXPECT_EQ(info.networkName, "HouseAds");
    });
    service->Initialize();
    EXPECT_EQ(initialized, 0);
    Frames(1);
    EXPECT_EQ(initialized, 1);
    // The knob is set after the service was built and still governs the next load. With 2.5 s,
    // nothing may have arrived at 2.4 s, and the ad must be there at 2.6 s.
    knobs->Set("ads.interstitial.load_seconds", 2.5);
    service->LoadInterstitial("inter");
    Run(2.4);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(service->IsInterstitialReady("inter"));
    Run(0.2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(service->IsInterstitialReady("inter"));
    // Readiness belongs to the unit id that was loaded, not to the format as a whole.
    EXPECT_FALSE(service->IsInterstitialReady("other-unit"));
    // A load while one is ready starts nothing new.
    service->LoadInterstitial("inter");
    // Three seconds is longer than the 2.5 s load, so a second load would have reported by now.
    Run(3);
    EXPECT_EQ(loaded, 1);
}

TEST_F(LocalAdServiceTest, LoadsFailWithoutFillOrInternetOrInitialisation)
{
    std::vector<std::string> errors;
    auto keep112 = service->rewardedEvents.loadFailed.Connect([&](const std::string&, const wp::AdError& e) { errors.push_back(e.message); });
    service->LoadRewardedAd("rw");
    Frames(1);
    Init();
    // One cause is switched on at a time. Fill is restored before the internet goes, so the third
    // error can come from the connection alone.
    knobs->Set("ads.rewarded.fill", false);
    service->LoadRewardedAd("rw");
    Run(1.1);
    knobs->Set("ads.rewarded.fill", true);
    knobs->Set("internet", 0);
    service->LoadRewardedAd("rw");
    Run(1.1);
    EXPECT_EQ(errors, (std::vector<std::string> { "The ad service is not initialized", "No fill", "No internet connection" }));
    // The load made before initialisation is logged too: each attempt leaves a "load" and a
    // "load_failed".
    EXPECT_EQ(Actions("rewarded"), (std::vector<std::string> { "load", "load_failed", "load", "load_failed", "load", "load_failed" }));
}

TEST_F(LocalAdServiceTest, InterstitialOverEverythingWithALateCloseButtonAndACallToAction)
{
    // An app screen with a button in the middle.
    wp::Object* app = rt.CreateObject("App");
    app->AddComponent<wp::Canvas>();
    wp::Object* button = rt.CreateObject("Middle", app);
    // The button covers the point (540, 960), as the last tap of this test proves, so the first
    // tap there would reach it if the ad let it through.
    button->GetTransform().sizeDelta = { 400, 400 };
    button->AddComponent<wp::Image>();
    int appClicks = 0;
    auto keep136 = button->AddComponent<wp::Button>()->onClick.AddListener([&] { ++appClicks; });

    Init();
    service->LoadInterstitial("inter");
    Run(1.1);
    int displayed = 0, clicked = 0, hidden = 0, revenue = 0;
    auto keep142 = service->interstitialEvents.displayed.Connect([&](const std::string&, const wp::AdInfo& i) {
        ++displayed;
        EXPECT_EQ(i.placement, "select_call");
    });
    auto keep146 = service->interstitialEvents.clicked.Connect([&](const std::string&, const wp::AdInfo&) { ++clicked; });
    auto keep147 = service->interstitialEvents.hidden.Connect([&](const std::string&, const wp::AdInfo&) { ++hidden; });
    auto keep148 = service->interstitialEvents.revenuePaid.Connect([&](const std::string&, const wp::AdInfo& i) {
        ++revenue;
        EXPECT_DOUBLE_EQ(i.revenue, 0.012);
    });
    // The mark is taken after loading, so the list checked at the end starts with the show.
    int64_t since = rt.Events().Next();
    service->ShowInterstitial("inter", "select_call");
    // Checked before a frame has run: the call itself uses up the ad, not the displayed signal.
    EXPECT_FALSE(service->IsInterstitialReady("inter")) << "a shown ad is used up";
    Frames(1);
    EXPECT_EQ(displayed, 1);
    EXPECT_EQ(revenue, 1);

    Tap({ 540, 960 });
    EXPECT_EQ(appClicks, 0) << "the ad covers the app";
    wp::Object* view = Root(LocalAdService::InterstitialViewName);
    ASSERT_NE(view, nullptr);
    // The close button exists from the start but is inactive, so it can be found now and watched
    // until it turns active.
    wp::Object* close = view->FindChild("Close");
    // Real time: the button comes after 3 s also while the game is paused.
    rt.SetTimeScale(0);
    // Three frames, 0.05 s, have passed since the show. This wait therefore ends at 2.95 s and the
    // next one at 3.15 s, on either side of the 3 s.
    Run(2.9);
    EXPECT_FALSE(close->ActiveSelf());
    Run(0.2);
    EXPECT_TRUE(close->ActiveSelf());

    // Events of a tap reach the app in the frame after it.
    Tap(wp::RectTransformUtility::CanvasRect(*view->FindChild("Cta")).Center());
    Frames(1);
    EXPECT_EQ(clicked, 1);
    Tap(wp::RectTransformUtility::CanvasRect(*close).Center());
    Frames(1);
    EXPECT_EQ(hidden, 1);
    // The view is gone from here on, so view and close must not be used again.
    EXPECT_EQ(Root(LocalAdService::InterstitialViewName), nullptr);
    EXPECT_FALSE(service->IsShowingFullScreenAd());
    Tap({ 540, 960 });
    EXPECT_EQ(appClicks, 1);
    // There is one "clicked" although the ad was also tapped in its middle: the call-to-action
    // counts as a click, the rest of the ad does not.
    EXPECT_EQ(Actions("interstitial", since), (std::vector<std::string> { "show", "displayed", "revenue", "clicked", "hidden" }));
    for (auto& e : rt.Events().OfKind("ad", since))
        EXPECT_EQ(e["placement"], "select_call");
}

TEST_F(LocalAdServiceTest, AutoCloseKnobClosesFullScreenAdsByThemselves)
{
    knobs->Set("ads.autoclose_seconds", 1.5);
    Init();
    service->LoadRewardedAd("rw");
    Run(1.1);
    int hidden = 0, rewards = 0;
    auto keep194 = service->rewardedEvents.hidden.Connect([&](const std::string&, const wp::AdInfo&) { ++hidden; });
    auto keep195 = service->rewardedEvents.rewardReceived.Connect([&](const std::string&, const wp::AdReward&, const wp::AdInfo&) { ++rewards; });
    service->ShowRewardedAd("rw");
    // The two waits end 1.4 s and 1.6 s after the show, on either side of the 1.5 s set by the
    // knob.
    Run(1.4);
    EXPECT_EQ(hidden, 0);
    Run(0.2);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(rewards, 0) << "closed before the end of the 5 s watch";
}

TEST_F(LocalAdServiceTest, ShowWithoutAReadyAdOrOverAnotherOneFailsToDisplay)
{
    Init();
    std::vector<std::string> errors;
    auto keep208 = service->interstitialEvents.displayFailed.Connect(
        [&](const std::string&, const wp::AdError& e, const wp::AdInfo&) { errors.push_back(e.message); });
    // Nothing is loaded yet, so this show gives the first of the two errors. The frame after it
    // lets the error arrive.
    service->ShowInterstitial("inter", "x");
    Frames(1);
    service->LoadInterstitial("inter");
    service->LoadRewardedAd("rw");
    Run(1.1);
    service->ShowRewardedAd("rw");
    // No frame runs between the two shows. The rewarded ad holds the screen from its call on,
    // before it has had a frame in which to report that it is displayed.
    service->ShowInterstitial("inter", "y");
    Frames(1);
    EXPECT_EQ(errors, (std::vector<std::string> { "The ad is not ready", "Another full-screen ad is showing" }));
    EXPECT_TRUE(service->IsInterstitialReady("inter")) << "a failed show over another ad keeps this one";
}

TEST_F(LocalAdServiceTest, BannerWidthIsClampedToTheScreen)
{
    Init();
    service->CreateBanner("b", wp::AdViewPosition::TopCenter);
    service->SetBannerWidth("b", 5000);
    service->ShowBanner("b");
    Run(1.1);
    ASSERT_TRUE(service->IsBannerVisible());
    // The rectangle is x, y, width, height in canvas units. The visible banner is as wide as the
    // 1080 unit screen, not 5000 or more.
    EXPECT_EQ(*service->BannerRect(), (wp::Rect { 0, 0, 1080, 150 }));
    service->SetBannerWidth("b", 200);
    // The new width applies to the visible banner without a frame. A width of 200 comes out as 600
    // canvas units, centred at (1080 - 600) / 2 = 240.
    EXPECT_EQ(*service->BannerRect(), (wp::Rect { 240, 0, 600, 150 }));
}

TEST_F(LocalAdServiceTest, MrecMovedBeforeItsFirstCreationStaysWhereItWasMoved)
{
    Init();
    // A screen asks for its place before the ad set-up has created the box; the set-up then
    // creates it at its default place.
    service->UpdateMRecPosition("m", 30, 100);
    // The show also comes before the creation, so the service has to remember both the place and
    // the wish to be visible until the box exists.
    service->ShowMRec("m");
    service->CreateMRec("m", wp::AdViewPosition::BottomCenter);
    Run(1.1);
    ASSERT_TRUE(service->IsMRecVisible());
    auto atCustom = *service->MRecRect();
    // Positions are passed in units that ScreenDensity turns into canvas units, so a y of 100 is
    // expected at 100 times the density.
    EXPECT_FLOAT_EQ(atCustom.y, 100 * service->ScreenDensity());
    // Once it exists, creating it again takes the new place as before.
    service->CreateMRec("m", wp::AdViewPosition::TopCenter);
    Run(1.1);
    // y counts down from the top edge, so TopCenter gives 0 and the earlier custom place no longer
    // applies.
    EXPECT_FLOAT_EQ(service->MRecRect()->y, 0);
}

} // namespace
