/*
 * Checks native ads from request to closing: filling the views, retries, revenue, clicks and the
 * full-screen view that follows an interstitial. NativeRig uses the full ad managers and the local
 * ad service, steered by knobs and remote switches. FakeRig has just a runtime, a canvas and a
 * network that hands out queued ads, for cases where the test must choose the ad itself. Loaders
 * act as frames are stepped, so knobs and queues are set before a view is built, and log or event
 * marks are taken before the action. Real and game time are kept apart, because the close buttons
 * have to appear even while the game is paused.
 */
#include "AdsManagerTestRig.h"

#include "app/ads/AppOpenAdManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/ads/NativeAds.h"
#include "app/ads/NativeAdsBig.h"
#include "app/ads/NativeAdsLoadOnce.h"
#include "app/ads/NativeAdsViews.h"
#include "app/ads/NativeFullScreen.h"
#include "app/ads/NativeFullScreenItem.h"
#include "app/ads/NativeMREC.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "app/ads/HouseAdViews.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <deque>

using namespace adstest;

namespace {

// The ad managers with the local ad service, plus a canvas for native views and the full-screen
// native. Native loads take no time unless a test says so.
struct NativeRig : AdsRig {
    wp::Object* canvas { nullptr };
    NativeFullScreen* fullScreen { nullptr };

    // The options are changed before they reach the base, since the service is set up while AdsRig
    // is being constructed.
    explicit NativeRig(RigOptions options = {}) : AdsRig(WithFastNative(std::move(options)))
    {
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        fullScreen = rt.CreateObject("NativeFullScreen")->AddComponent<NativeFullScreen>();
        // One frame lets the new objects start before a test uses them.
        Frames(1);
    }
    // Static because it runs while the base is still being built, when no member may be used.
    static RigOptions WithFastNative(RigOptions options)
    {
        options.inventory.formats["native"].loadSeconds = 0;
        return options;
    }

    // A big card (NativeAdsBig) of the intro's size.
    NativeAdsBig* BigCard()
    {
        wp::Object* root = rt.CreateObject("BigCard", canvas);
        HouseAdViews::Place(*root, { 90, 786, 900, 750 });
        // The builder adds the NativeAdsBig component that the next line fetches.
        NativeAdsViews::BuildBigCard(root, 900, 750);
        return root->GetComponent<NativeAdsBig>();
    }
    NativeAdsLoadOnce* ListSlot()
    {
        wp::Object* slot = NativeAdsViews::BuildListSlot(canvas, "_nativeItem", 980);
        return slot->GetComponent<NativeAdsLoadOnce>();
    }
    // Both conditions are needed: hasAD tells that an ad has come, and IsWaitingForAd turns false
    // once the view has been filled.
    static bool Filled(NativeAdsLoader* loader) { return loader->itemNativeAds->hasAD && !loader->itemNativeAds->IsWaitingForAd(); }

    // Real time at each native ad request the service heard, for up to seconds.
    std::vector<double> RequestTimes(double seconds)
    {
        std::vector<double> times;
        // Index of the first event not yet noted. Requests made before this call are included,
        // with the time at the end of its first frame.
        size_t seen = 0;
        double end = Now() + seconds;
        while (Now() < end) {
            Frames(1);
            // Events are read after each frame, so a time can be late by about one frame. The
            // tests allow 0.1 s.
            auto loads = AdEvents("native", "load");
            for (; seen < loads.size(); ++seen)
                times.push_back(Now());
        }
        return times;
    }
    std::vector<json> Analytics(const std::string& name, int64_t since = 0) const
    {
        std::vector<json> out;
        for (auto& e : rt.Events().OfKind("analytics", since))
            if (e["name"] == name)
                out.push_back(e);
        return out;
    }
};

// ---------------------------------------------------------------- layouts by picture height

TEST(NativeAds, TheMainPictureHeightPicksTheLayout)
{
    struct Case { int height; bool vertical; };
    // The values on either side of 512 show that the match is exact: 513 is horizontal just like
    // 511.
    for (Case c : { Case { 511, false }, Case { 512, true }, Case { 513, false } }) {
        SCOPED_TRACE(c.height);
        NativeRig rig;
        // Set before the card exists, so its first request already gets a picture of this height.
        rig.knobs->Set("ads.native.image_height", c.height);
        int64_t logs = wp::Log::Next();
        NativeAdsBig* big = rig.BigCard();
        ASSERT_TRUE(rig.RunUntil([&] { return NativeRig::Filled(big); }, 5));
        EXPECT_EQ(big->_verticalMask->ActiveSelf(), c.vertical);
        EXPECT_EQ(big->_horizontalMask->ActiveSelf(), !c.vertical);
        // Each layout has its own picture slot. The one not in use must stay without a sprite.
        wp::Image* shown = c.vertical ? big->_verticalBigImage.Get() : big->itemNativeAds->bigImage.Get();
        wp::Image* unused = c.vertical ? big->itemNativeAds->bigImage.Get() : big->_verticalBigImage.Get();
        EXPECT_FALSE(shown->Sprite().empty());
        EXPECT_TRUE(unused->Sprite().empty());
        EXPECT_TRUE(wp::Log::Contains("===== HEIGHT " + std::to_string(c.height), logs));
        EXPECT_FALSE(big->itemNativeAds->headline->GetText().empty());
        EXPECT_FALSE(big->itemNativeAds->bigIcon->Sprite().empty());
    }
}

TEST(NativeAds, AViewShowsItsAdAndHidesThePlaceholder)
{
    NativeRig rig;
    NativeAdsLoadOnce* slot = rig.ListSlot();
    NativeAds* view = slot->itemNativeAds.Get();
    rig.Frames(1);
    // Even with a load time of 0 the ad is not there after one frame, so the waiting state can be
    // seen.
    EXPECT_TRUE(view->IsWaitingForAd());
    EXPECT_EQ(view->GetObject()->GetComponent<wp::CanvasGroup>()->Alpha(), 0.f);
    ASSERT_TRUE(rig.RunUntil([&] { return NativeRig::Filled(slot); }, 5));
    EXPECT_EQ(view->GetObject()->GetComponent<wp::CanvasGroup>()->Alpha(), 1.f);
    EXPECT_FALSE(view->load->ActiveSelf());
    EXPECT_EQ(slot->idNative, "native");
    // A success leaves temp at 0; the test of a failing list slot below finds 2.
    EXPECT_EQ(slot->temp, 0.f);
    // The expected texts come from the first creative of the inventory, which is the one served
    // first.
    const HouseAdCreative& c = rig.service->Inventory().creatives.front();
    EXPECT_EQ(view->headline->GetText(), c.headline);
    EXPECT_EQ(view->adverties->GetText(), c.advertiser);
    EXPECT_EQ(view->cta->GetText(), c.cta);
    EXPECT_EQ(view->bigIcon->Sprite(), c.native.icon);
    EXPECT_EQ(view->smallIconChoice->Sprite(), rig.service->Inventory().adChoicesLogo);
}

// ---------------------------------------------------------------- failures and retries

TEST(NativeAds, AFailingMrecRetriesAfterFourEightAndEightSeconds)
{
    NativeRig rig;
    // Switched off before the loader is created, so the first request fails too.
    rig.knobs->Set("ads.native.fill", false);
    wp::Object* o = rig.rt.CreateObject("NativeMREC", rig.canvas);
    auto* mrec = o->AddComponent<NativeMREC>();
    // The three waits add up to 4+8+8 = 20 s, so 30 s is enough for four requests.
    auto times = rig.RequestTimes(30);
    ASSERT_GE(times.size(), 4u);
    // These are the delays RetryDelay gives for attempts 2, 3 and later. The series for this view
    // does not begin with the 2 s of attempt 1.
    const double expected[] = { 4, 8, 8 };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(times[i + 1] - times[i], expected[i], 0.1) << "retry " << i + 1;
    EXPECT_EQ(mrec->idNative, "native-mrec");
}

TEST(NativeAds, AfterASuccessTheNextFailureWaitsTwoSeconds)
{
    // The delay doubles with the attempt number, 2, 4 and 8 s, and is capped there: attempt 9
    // still gives 8.
    EXPECT_EQ(NativeAdsLoader::RetryDelay(1), 2.f);
    EXPECT_EQ(NativeAdsLoader::RetryDelay(2), 4.f);
    EXPECT_EQ(NativeAdsLoader::RetryDelay(3), 8.f);
    EXPECT_EQ(NativeAdsLoader::RetryDelay(9), 8.f);
}

// Unlike the MREC, a list slot makes one request and does not repeat it, even though 30 s pass.
TEST(NativeAds, TheListLoaderLogsAFailureAndGivesUp)
{
    NativeRig rig;
    rig.knobs->Set("ads.native.fill", false);
    int64_t logs = wp::Log::Next();
    NativeAdsLoadOnce* slot = rig.ListSlot();
    auto times = rig.RequestTimes(30);
    EXPECT_EQ(times.size(), 1u);
    EXPECT_TRUE(wp::Log::Contains("=====Ad Native fail event received with message: No fill", logs));
    // The delay for a first failure is still worked out, but no request follows it.
    EXPECT_EQ(slot->temp, 2.f);
    // Nothing will come: the slot leaves the list rather than show a placeholder for good, also
    // when its screen shows it again.
    EXPECT_FALSE(slot->GetObject()->ActiveSelf());
    // Stands for a screen that turns its slots on again. Within one frame the slot must be
    // inactive once more, without a new request.
    slot->GetObject()->SetActive(true);
    rig.Frames(1);
    EXPECT_FALSE(slot->GetObject()->ActiveSelf());
    EXPECT_EQ(rig.AdEvents("native", "load").size(), 1u);
}

// The list slot and the big card are built side by side under the same switch, to show that it
// governs the first and not the second.
TEST(NativeAds, TheRemoteSwitchOffHidesTheListSlotAndLoadsNothing)
{
    NativeRig rig;
    // Set before the slot is built, so it is off when the slot first runs.
    rig.remote->native_ad_on_off = false;
    NativeAdsLoadOnce* slot = rig.ListSlot();
    NativeAdsBig* big = rig.BigCard();
    rig.Run(3);
    EXPECT_FALSE(slot->GetObject()->ActiveSelf());
    // A screen showing its slots again does not bring it back while the switch is off.
    slot->GetObject()->SetActive(true);
    rig.Frames(1);
    EXPECT_FALSE(slot->GetObject()->ActiveSelf());
    // The intro's big card is the intro's business: it loads whatever the switch says.
    EXPECT_TRUE(NativeRig::Filled(big));
    // The one load belongs to the big card, so the slot asked for nothing.
    EXPECT_EQ(rig.AdEvents("native", "load").size(), 1u);
}

// ---------------------------------------------------------------- revenue

TEST(NativeAds, RevenueIsOneAdImpressionWithTheLoadersFormat)
{
    // The format depends on the kind of loader, the unit on its ad id: the list slot and the big
    // card share "native", while the MREC has a unit of its own.
    struct Case { const char* format; const char* unit; };
    for (Case c : { Case { "NATIVE", "native" }, Case { "NATIVE_INTRO", "native" }, Case { "NATIVE_MREC", "native-mrec" } }) {
        SCOPED_TRACE(c.format);
        RigOptions options;
        options.inventory.formats["native"].revenueUsd = 0.0007;
        NativeRig rig(options);
        // Both marks are taken before a loader exists, so its first impression falls inside the
        // range.
        int64_t since = rig.rt.Events().Next();
        int64_t logs = wp::Log::Next();
        NativeAdsLoader* loader = nullptr;
        if (std::string(c.format) == "NATIVE")
            loader = rig.ListSlot();
        else if (std::string(c.format) == "NATIVE_INTRO")
            loader = rig.BigCard();
        else {
            NativeAdsBig* card = rig.BigCard();
            // The same card with the MREC's loader instead.
            auto* mrec = card->GetObject()->AddComponent<NativeMREC>();
            // The new loader is given the views that were built for the card, so it fills the same
            // picture and text slots.
            mrec->itemNativeAds = card->itemNativeAds;
            mrec->_verticalMask = card->_verticalMask;
            mrec->_horizontalMask = card->_horizontalMask;
            mrec->_verticalBigImage = card->_verticalBigImage;
            // Done before another frame runs, so that the card's own loader does not request an ad
            // as well and add a second impression.
            card->SetEnabled(false);
            loader = mrec;
        }
        ASSERT_TRUE(rig.RunUntil([&] { return NativeRig::Filled(loader); }, 5));
        // The impression comes after the view has been filled, so a few more frames are needed for
        // its events.
        rig.Frames(3);
        auto impressions = rig.Analytics("ad_impression", since);
        ASSERT_EQ(impressions.size(), 1u);
        // Native ads send one analytics event, whereas the direct banner reports the same revenue
        // under both names.
        EXPECT_TRUE(rig.Analytics("ad_impression_abi", since).empty());
        json params = { { "ad_platform", "HouseAdsNativeAdapter" }, { "ad_source", "HouseAds" }, { "ad_unit_name", c.unit },
            { "ad_format", c.format }, { "value", 0.0007 }, { "currency", "USD" } };
        EXPECT_EQ(impressions[0]["params"], params);
        EXPECT_TRUE(wp::Log::Contains("=====Native Ad Impression 0.0007", logs));
        std::vector<json> reports;
        for (auto& e : rig.rt.Events().OfKind("attribution", since))
            if (e.contains("revenue"))
                reports.push_back(e);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_DOUBLE_EQ(reports[0]["revenue"].get<double>(), 0.0007);
        // The parameter is text while the revenue field stays a number, hence the two kinds of
        // comparison.
        EXPECT_EQ(reports[0]["params"]["value"], "0.0007");
        EXPECT_EQ(reports[0]["params"]["placement"], "");
        EXPECT_EQ(reports[0]["params"]["ad_format"], c.format);
    }
}

// ---------------------------------------------------------------- fakes: what a network may do

// A native ad whose parts the test chooses; a throwing one stands for an ad SDK failing mid-fill.
struct FakeAd : wp::NativeAd {
    std::string headline { "Fake headline" };
    bool throws { false };
    // Counts the view parts registered with this ad. It stays 0 if the ad never reaches a view.
    int registered { 0 };
    wp::NativeAdImage GetIconTexture() const override
    {
        // Thrown while the view is collecting the ad's parts, so the fill breaks off after the ad
        // itself has loaded.
        if (throws)
            throw std::runtime_error("icon texture gone");
        return { "app_icon.png", 256, 256 };
    }
    wp::NativeAdImage GetAdChoicesLogoTexture() const override { return { "native_adchoices.png", 64, 64 }; }
    // The height of 192 is not 512, so fake ads get the horizontal layout.
    std::vector<wp::NativeAdImage> GetImageTextures() const override { return { { "logo.png", 900, 192 } }; }
    std::string GetHeadlineText() const override { return headline; }
    std::string GetCallToActionText() const override { return "Go"; }
    std::string GetAdvertiserText() const override { return "Fakes Inc."; }
    // The raised count is never 0, so it converts to true, meaning the registration was accepted.
    bool RegisterIconImageGameObject(wp::Object*) override { return ++registered; }
    bool RegisterAdChoicesLogoGameObject(wp::Object*) override { return ++registered; }
    bool RegisterHeadlineTextGameObject(wp::Object*) override { return ++registered; }
    bool RegisterCallToActionGameObject(wp::Object*) override { return ++registered; }
    bool RegisterAdvertiserTextGameObject(wp::Object*) override { return ++registered; }
    int RegisterImageGameObjects(const std::vector<wp::Object*>& o) override { return registered += static_cast<int>(o.size()); }
    wp::AdResponseInfo GetResponseInfo() const override { return { "FakeAdapter", "FakeSource" }; }
};

// Hands out the queued ads, one per request, a frame later (like a network, through the dispatcher).
struct FakeNetwork : wp::AdNetworkService {
    struct Loader : wp::NativeAdLoader {
        FakeNetwork* network { nullptr };
        wp::Runtime* rt { nullptr };
        void LoadAd() override
        {
            // Noted before the queue is looked at, so a request that gets no ad is counted too.
            network->requests.push_back(rt->GetTime().unscaledTime);
            // With an empty queue neither an ad nor a failure is reported, and the request simply
            // stays open.
            if (network->ads.empty())
                return;
            auto ad = network->ads.front();
            network->ads.pop_front();
            // The ad is captured by value and stays alive until the dispatcher runs. The listener
            // is therefore called after LoadAd has returned.
            rt->Dispatcher().Post([this, ad] { loaded.Emit(ad); });
        }
    };
    wp::Runtime* rt { nullptr };
    std::deque<std::shared_ptr<FakeAd>> ads;
    std::vector<double> requests;
    // Keeps each loader alive, because its posted callback holds a plain pointer to it.
    std::vector<std::shared_ptr<Loader>> loaders;
    // The interstitial and app-open calls exist to satisfy the interface. They do nothing and
    // report that no ad is ready.
    void LoadDirectInterstitial(const std::string&) override { }
    bool CanShowDirectInterstitial(const std::string&) const override { return false; }
    void ShowDirectInterstitial(const std::string&) override { }
    void DestroyDirectInterstitial(const std::string&) override { }
    void LoadAppOpenAd(const std::string&) override { }
    bool IsAppOpenAdReady(const std::string&) const override { return false; }
    void ShowAppOpenAd(const std::string&) override { }
    std::shared_ptr<wp::NativeAdLoader> CreateNativeAdLoader(const std::string&) override
    {
        auto l = std::make_shared<Loader>();
        l->network = this;
        l->rt = rt;
        loaders.push_back(l);
        return l;
    }
};

// A runtime without the ad managers: requests reach the fake network directly, and no other ad
// competes for the queue.
struct FakeRig {
    wp::Runtime rt;
    std::shared_ptr<FakeNetwork> network { std::make_shared<FakeNetwork>() };
    wp::Object* canvas { nullptr };
    FakeRig()
    {
        wp::Log::SetConsoleEnabled(false);
        wp::UiSystem::Install(rt);
        // Needed before a loader is created, since each one copies this pointer and uses it for
        // the time and the dispatcher.
        network->rt = &rt;
        rt.GetServices().Provide<wp::AdNetworkService>(network);
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    void Run(double seconds)
    {
        double end = rt.GetTime().unscaledTime + seconds;
        // The small margin absorbs rounding in the summed frame times, which could otherwise add
        // one frame.
        while (rt.GetTime().unscaledTime < end - 1e-9)
            rt.Step(1.0 / 60);
    }
};

TEST(NativeAds, ASecondAdIntoAShownViewIsNotDisplayed)
{
    FakeRig rig;
    auto first = std::make_shared<FakeAd>();
    first->headline = "First";
    auto second = std::make_shared<FakeAd>();
    second->headline = "Second";
    // The first is taken by the slot's own request at start, the second by the request the test
    // makes by hand.
    rig.network->ads = { first, second };
    NativeAdsLoadOnce* slot = NativeAdsViews::BuildListSlot(rig.canvas, "_nativeItem", 980)->GetComponent<NativeAdsLoadOnce>();
    rig.Frames(4);
    ASSERT_EQ(slot->itemNativeAds->headline->GetText(), "First");
    // Remembered so that the test can tell whether the first ad's parts were registered again.
    int registered = first->registered;
    slot->RequestNativeAd();
    rig.Frames(4);
    EXPECT_EQ(rig.network->requests.size(), 2u);
    // The loader already holds the new ad while the view still shows the old one, so adNative does
    // not say what is on screen.
    EXPECT_EQ(slot->adNative, second) << "the ad arrived";
    EXPECT_EQ(slot->itemNativeAds->headline->GetText(), "First") << "but the view keeps the one it shows";
    EXPECT_EQ(second->registered, 0);
    EXPECT_EQ(first->registered, registered);
}

// The list slot, which gives up after a refused load, must try again here just like the big card:
// an ad did arrive, and the view failed to take it.
TEST(NativeAdsMend, AFillThatThrowsIsTriedAgainWithTheBackOff)
{
    for (bool listSlot : { true, false }) {
        SCOPED_TRACE(listSlot ? "list slot" : "big card");
        FakeRig rig;
        auto broken = std::make_shared<FakeAd>();
        broken->throws = true;
        auto good = std::make_shared<FakeAd>();
        good->headline = "Works";
        // The order matters: the first request gets the ad that throws, the retry the one that
        // works.
        rig.network->ads = { broken, good };
        int64_t logs = wp::Log::Next();
        NativeAdsLoader* loader = nullptr;
        if (listSlot) {
            loader = NativeAdsViews::BuildListSlot(rig.canvas, "_nativeItem", 980)->GetComponent<NativeAdsLoadOnce>();
        } else {
            wp::Object* root = rig.rt.CreateObject("BigCard", rig.canvas);
            NativeAdsViews::BuildBigCard(root, 900, 750);
            loader = root->GetComponent<NativeAdsBig>();
        }
        rig.Frames(4);
        ASSERT_EQ(rig.network->requests.size(), 1u);
        // The failed fill must leave the view waiting. If it counted as filled, the next ad would
        // not be displayed.
        EXPECT_TRUE(loader->itemNativeAds->IsWaitingForAd());
        EXPECT_TRUE(wp::Log::Contains("Native ad native could not be shown: icon texture gone; retry in 2 s", logs));
        // Longer than the 2 s delay but shorter than a second wait of 4 s on top, so exactly one
        // retry fits.
        rig.Run(3);
        ASSERT_EQ(rig.network->requests.size(), 2u);
        // The loaded ad had reset the counter: the first retry comes after 2 s.
        EXPECT_NEAR(rig.network->requests[1] - rig.network->requests[0], 2.0, 0.1);
        EXPECT_EQ(loader->itemNativeAds->headline->GetText(), "Works");
        EXPECT_FALSE(loader->itemNativeAds->IsWaitingForAd());
    }
}

// ---------------------------------------------------------------- clicks

TEST(NativeAds, AClickSetsResumeFromAdsAndTheReturnClearsIt)
{
    NativeRig rig;
    NativeAdsLoadOnce* slot = rig.ListSlot();
    ASSERT_TRUE(rig.RunUntil([&] { return NativeRig::Filled(slot); }, 5));
    rig.Frames(2);
    // The flag is static and outlives a single rig, so it is reset before the tap that should set
    // it.
    AppOpenAdManager::ResumeFromAds = false;
    rig.Tap(*slot->itemNativeAds->cta->GetObject());
    rig.Frames(1);
    EXPECT_TRUE(AppOpenAdManager::ResumeFromAds);
    EXPECT_EQ(rig.AdEvents("native", "clicked").size(), 1u);
    // Runs just past the time the landing page stays up, after which the user counts as returned.
    rig.Run(LocalAdService::NativeLandingSeconds + 0.1);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    // Every registered part is a way into the ad, also after another ad has loaded (which the
    // view does not show).
    slot->RequestNativeAd();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.AdEvents("native", "loaded").size() == 2; }, 3));
    rig.Frames(2);
    rig.Tap(*slot->itemNativeAds->headline->GetObject());
    rig.Tap(*slot->itemNativeAds->bigIcon->GetObject());
    rig.Frames(1);
    // One click on the call to action and one each on headline and icon make three. The later two
    // count although a second ad has loaded meanwhile.
    EXPECT_EQ(rig.AdEvents("native", "clicked").size(), 3u);
    EXPECT_EQ(rig.AdEvents("native", "revenue").size(), 1u) << "the second ad was never on screen";
}

// ---------------------------------------------------------------- the full-screen native

struct FullScreenRig : NativeRig {
    // Null when no full-screen view is shown. The pointer belongs to the item now up, so it is
    // fetched anew for each view.
    wp::Button* CloseButton(bool timeout)
    {
        NativeFullScreenItem* item = fullScreen->ShownItem();
        if (!item)
            return nullptr;
        return timeout ? item->_closeBtnTimeout.Get() : item->_closeBtn.Get();
    }
    bool ButtonsShown()
    {
        auto* a = CloseButton(false);
        auto* b = CloseButton(true);
        // Active in the hierarchy, not merely switched on: a button below an inactive parent
        // cannot be seen.
        return a && b && a->GetObject()->ActiveInHierarchy() && b->GetObject()->ActiveInHierarchy();
    }
    // Shows an interstitial (canShowNative as given) and closes it.
    void InterstitialThenClose(bool canShowNative)
    {
        manager->SetDone();
        // The interstitial has to be ready before ShowAdUnit is called. A failed ASSERT leaves
        // this helper, and the calling test carries on.
        ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
        manager->ShowAdUnit([] { }, "select_call", { .canShowNative = canShowNative });
        ASSERT_TRUE(CloseFullScreen(LocalAdService::InterstitialViewName));
        Frames(2);
    }
};

TEST(NativeFullScreen, BothCloseButtonsAppearAfterThreeSecondsOfRealTimeEvenAtTimeScaleZero)
{
    FullScreenRig rig;
    auto* collap = rig.rt.CreateObject("Collap")->AddComponent<MRECCollapManager>();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.manager->IsMrecLoaded(); }, 5));
    // Opened first, so that the later checks show the full-screen view closing something that was
    // really open.
    collap->ShowCollap();
    rig.Frames(1);
    rig.rt.SetTimeScale(0);
    rig.Frames(1);
    // Taken while the game is already frozen, so the real time measured from here passes without
    // any game time.
    double t0 = rig.Now();
    double game0 = rig.rt.GetTime().time;
    rig.fullScreen->ShowAds();
    rig.Frames(1);
    ASSERT_NE(rig.fullScreen->ShownItem(), nullptr);
    EXPECT_FALSE(rig.ButtonsShown());
    EXPECT_FALSE(collap->IsOpen()) << "the collapsible MREC is hidden and stopped";
    EXPECT_FALSE(collap->IsRunning());
    // Runs up to a fixed moment instead of for a fixed span. One frame has already passed, so
    // about 2.88 s are left to reach t0 + 2.9.
    rig.Run(t0 + 2.9 - rig.Now());
    EXPECT_FALSE(rig.CloseButton(false)->GetObject()->ActiveInHierarchy());
    EXPECT_FALSE(rig.CloseButton(true)->GetObject()->ActiveInHierarchy());
    rig.Run(t0 + 3.1 - rig.Now());
    EXPECT_TRUE(rig.ButtonsShown());
    // An exact comparison is fine here: at scale 0 each frame adds nothing to the game time.
    EXPECT_EQ(rig.rt.GetTime().time, game0) << "no game time passed";
}

TEST(NativeFullScreen, AnInterstitialWithNativeIsFollowedByTheViewUnlessTheSwitchIsOff)
{
    // The view needs both the remote switch and the caller's permission, so taking away either one
    // keeps it off.
    struct Case { bool switchOn; bool canShowNative; bool shown; };
    for (Case c : { Case { true, true, true }, Case { false, true, false }, Case { true, false, false } }) {
        SCOPED_TRACE(testing::Message() << "switch " << c.switchOn << ", canShowNative " << c.canShowNative);
        FullScreenRig rig;
        rig.remote->native_ad_inter_on_off = c.switchOn;
        rig.InterstitialThenClose(c.canShowNative);
        EXPECT_EQ(rig.fullScreen->ShownItem() != nullptr, c.shown);
        // When the view is refused, its holder object must not be created either.
        EXPECT_EQ(rig.FindRoot(NativeFullScreen::HolderName) != nullptr, c.shown);
    }
}

TEST(NativeFullScreen, ClosingRunsTheRegisteredActionOnceThenForgetsIt)
{
    // Runs once for each close button, since both have to trigger the registered action.
    for (bool timeoutButton : { false, true }) {
        FullScreenRig rig;
        int ran = 0;
        rig.fullScreen->ResgiterCloseAction([&] { ++ran; });
        rig.fullScreen->ShowAds();
        int64_t logs = wp::Log::Next();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ButtonsShown(); }, 4));
        // Fetched before the tap, because ShownItem() returns null once the view is closed.
        wp::Object* item = rig.fullScreen->ShownItem()->GetObject();
        rig.Tap(*rig.CloseButton(timeoutButton)->GetObject());
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(item->ActiveSelf());
        EXPECT_EQ(rig.fullScreen->ShownItem(), nullptr);
        EXPECT_TRUE(wp::Log::Contains("==== CloseAction (1 callback)", logs));
        // The next view has no stale callback.
        rig.fullScreen->ShowAds();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ButtonsShown(); }, 4));
        rig.Tap(*rig.CloseButton(false)->GetObject());
        // The second close finds no action left, so the count stays at 1.
        EXPECT_EQ(ran, 1);
    }
}

TEST(NativeFullScreenMend, ACloseActionNoViewTakesUpIsDropped)
{
    // Two ways in which no view picks the action up: ShowAds is refused by the switch, or it is
    // not called at all before frames pass.
    enum class Way { SwitchOff, NoViewThatFrame };
    for (Way way : { Way::SwitchOff, Way::NoViewThatFrame }) {
        SCOPED_TRACE(way == Way::SwitchOff ? "switch off" : "no view in that frame");
        FullScreenRig rig;
        int ran = 0;
        rig.fullScreen->ResgiterCloseAction([&] { ++ran; });
        if (way == Way::SwitchOff) {
            rig.remote->native_ad_inter_on_off = false;
            rig.fullScreen->ShowAds();
            EXPECT_EQ(rig.fullScreen->ShownItem(), nullptr);
            // Turned on again so that the later view can appear; otherwise there would be no close
            // button to tap.
            rig.remote->native_ad_inter_on_off = true;
        }
        // In the second case these frames pass without a view, and that is what makes the pending
        // action lapse.
        rig.Frames(2);
        // A later, unrelated view: its close must not run the old callback.
        rig.fullScreen->ShowAds();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ButtonsShown(); }, 4));
        rig.Tap(*rig.CloseButton(false)->GetObject());
        EXPECT_EQ(ran, 0);
    }
}

TEST(NativeFullScreen, TheSoundBoardsCloseActionRunsWhenTheViewAfterItsInterstitialCloses)
{
    FullScreenRig rig;
    int ran = 0;
    rig.manager->SetDone();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.InterstitialReady(); }));
    // The action is registered inside the interstitial's own callback, close enough to the native
    // view that follows for that view to take it up. No options are passed, so the default allows
    // the native view.
    rig.manager->ShowAdUnit([&] { rig.fullScreen->ResgiterCloseAction([&] { ++ran; }); }, "sound_mode_click");
    ASSERT_TRUE(rig.CloseFullScreen(LocalAdService::InterstitialViewName));
    rig.Frames(2);
    ASSERT_NE(rig.fullScreen->ShownItem(), nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ButtonsShown(); }, 4));
    // Closing the interstitial must not run the action; it belongs to the native view after it.
    EXPECT_EQ(ran, 0);
    rig.Tap(*rig.CloseButton(true)->GetObject());
    EXPECT_EQ(ran, 1);
}

} // namespace
