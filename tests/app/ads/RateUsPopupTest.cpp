/*
 * Checks the rating popup and the review request behind it: stars that turn gold in steps, a rate
 * button that unlocks after them, a closing delay that depends on the star, and a store link when
 * no review can be shown. RateRig builds the popup over a scripted or a desktop review service and
 * calls OnInit, then OnShow a frame later. Choosing a star starts a timed animation, so tests let
 * time pass before they read the sprites or press rate. ResumeFromAds is static and outlives a
 * rig, so the tests that read it set it first.
 */
#include "app/ads/RateUsPopup.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/RateUsPopupView.h"
#include "app/ads/ReviewClient.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/ReviewService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

namespace {

// The review service of a phone whose review flow may work: answers as told, counts requests.
struct ScriptedReview : wp::ReviewService {
    // Must be set before the first request, since both answers go through it; RateRig does this in
    // its constructor.
    wp::MainThreadDispatcher* dispatcher { nullptr };
    // Zero means success. With another value here or in launchError, ReviewClient opens the store
    // page instead.
    int requestError { 0 };
    int launchError { 0 };
    int requests { 0 };
    int launches { 0 };
    void RequestReviewFlow(std::function<void(int, Ticket)> done) override
    {
        ++requests;
        // The answer is posted, so it arrives after the call has returned. The error is read when
        // the posted function runs, not when the request is made. The ticket's value has no effect
        // here, because LaunchReviewFlow ignores it.
        dispatcher->Post([this, done] { done(requestError, { 7 }); });
    }
    void LaunchReviewFlow(Ticket, std::function<void(int)> done) override
    {
        ++launches;
        dispatcher->Post([this, done] { done(launchError); });
    }
};

struct RateRig {
    // Mutable so that the const helpers can still read the clock and the event log through it.
    mutable wp::Runtime rt;
    RateUsPopup* popup { nullptr };
    std::shared_ptr<ScriptedReview> review { std::make_shared<ScriptedReview>() };
    explicit RateRig(bool desktop = false)
    {
        wp::Log::SetConsoleEnabled(false);
        wp::UiSystem::Install(rt);
        review->dispatcher = &rt.Dispatcher();
        // In the desktop case the scripted service is never provided, so its error codes have no
        // effect and its counters stay at 0.
        if (desktop)
            rt.GetServices().Provide<wp::ReviewService>(std::make_shared<wp::DesktopReview>(rt.Events(), rt.Dispatcher()));
        else
            rt.GetServices().Provide<wp::ReviewService>(review);
        rt.GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
        popup = RateUsPopupView::Build(nullptr)->GetComponent<RateUsPopup>();
        // OnInit binds the buttons and OnShow puts the stars back to silver, so the popup is ready
        // for a choice once the constructor ends.
        popup->OnInit(nullptr);
        Frames(1);
        popup->OnShow();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    double Now() const { return rt.GetTime().time; }
    void RunFor(double s)
    {
        // Runs on scaled game time. The small margin keeps rounding from adding a frame at the
        // end.
        double end = Now() + s;
        while (Now() < end - 1e-9)
            rt.Step(1.0 / 60);
    }
    std::vector<std::string> Sprites() const
    {
        std::vector<std::string> out;
        for (auto* image : popup->_imgArray)
            out.push_back(image->Sprite());
        return out;
    }
    bool RateEnabled() const { return popup->_btnRate->IsInteractable(); }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().OfKind("open"))
            out.push_back(e["target"].get<std::string>());
        return out;
    }
};

const std::string G = "star_gold", S = "star_silver";

TEST(RateUsPopup, ShowingStartsFromSilverStarsWithTheRateButtonOff)
{
    RateRig rig;
    EXPECT_TRUE(rig.popup->IsShowing());
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { S, S, S, S, S }));
    EXPECT_FALSE(rig.RateEnabled());
    EXPECT_EQ(rig.popup->_rateCount, 0);
}

TEST(RateUsPopup, StarsTurnGoldOneByOneAndTheRateButtonComesAfterTheLast)
{
    RateRig rig;
    // The argument is an index from 0, so 2 chooses three stars.
    rig.popup->OnChooseStar(2);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, S, S, S, S })) << "the first at once";
    // After 0.25 s all three stars are gold while the button is still off. It comes on by 0.55 s,
    // so it does not unlock together with the last star.
    rig.RunFor(0.25);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, G, S, S }));
    EXPECT_FALSE(rig.RateEnabled());
    rig.RunFor(0.3);
    EXPECT_TRUE(rig.RateEnabled());
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, G, S, S }));
}

TEST(RateUsPopup, ANewStarStopsTheRunningAnimation)
{
    RateRig rig;
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.15);
    rig.popup->OnChooseStar(0);
    // The five-star run was under way at 0.15 s, and 0.6 s more would be enough to finish it.
    // Whatever it had painted beyond the first star must be silver again.
    rig.RunFor(0.6);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, S, S, S, S })) << "the first choice paints nothing later";
    // A freshly shown popup has 0 here as well, so this value alone cannot tell the first star
    // from no choice.
    EXPECT_EQ(rig.popup->_rateCount, 0);
}

// star is an index from 0, closesAfter is in seconds from the press on rate, and reviews is the
// number of review requests expected.
struct CloseCase {
    int star;
    double closesAfter;
    int reviews;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << "Star" << c.star; }
class RateUsPopupClose : public ::testing::TestWithParam<CloseCase> { };

TEST_P(RateUsPopupClose, ClosesAfterTheStarsWaitAndOnlyTheFifthStarAsksForAReview)
{
    const auto& c = GetParam();
    RateRig rig;
    rig.popup->OnChooseStar(c.star);
    // The longest animation, five stars, is over by now, so the rate button is on before it is
    // pressed.
    rig.RunFor(0.6);
    double start = rig.Now();
    rig.popup->_btnRate->onClick.Invoke();
    // Looks 0.05 s before and after the expected moment. For the fifth star that is 0.9 + 0.15 =
    // 1.05 s: still showing at 1.00 s, gone by 1.10 s.
    rig.RunFor(c.closesAfter - 0.05);
    EXPECT_TRUE(rig.popup->IsShowing());
    rig.RunFor(0.1);
    EXPECT_FALSE(rig.popup->IsShowing()) << "after " << rig.Now() - start << " s";
    EXPECT_EQ(rig.review->requests, c.reviews);
}

// The wait grows by 0.1 s a star: 0.5 s for index 0, 0.8 s for 3 and 0.9 s for 4, with the same
// 0.15 s added to each.
INSTANTIATE_TEST_SUITE_P(Stars, RateUsPopupClose,
    ::testing::Values(CloseCase { 0, 0.5 + 0.15, 0 }, CloseCase { 3, 0.8 + 0.15, 0 }, CloseCase { 4, 0.9 + 0.15, 1 }),
    wp::test::PrintedName {});

TEST(RateUsPopupMend, TwoTapsOnRateStartOneRating)
{
    RateRig rig;
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.6);
    rig.popup->_btnRate->onClick.Invoke();
    rig.popup->_btnRate->onClick.Invoke();
    // All three attempts come before a frame runs, so the popup has to note at the first one that
    // rating has begun.
    rig.popup->RateForUs(4);
    EXPECT_FALSE(rig.popup->_btnArray[0]->IsInteractable()) << "stars are off once rating starts";
    EXPECT_FALSE(rig.RateEnabled());
    // Goes past the 1.05 s at which a five-star rating closes, so a second request would have been
    // made by now.
    rig.RunFor(1.2);
    EXPECT_EQ(rig.review->requests, 1);
}

TEST(RateUsPopupMend, StarButtonsAndImagesOfDifferentCountsUseTheSmaller)
{
    RateRig rig;
    // A template whose last two stars have no picture, bound afresh.
    rig.popup->_imgArray.resize(3);
    // The rig's constructor has already bound all five buttons. Without this the fifth would keep
    // its old listener, and the check that it is not bound would fail.
    for (auto* button : rig.popup->_btnArray)
        button->onClick.RemoveAllListeners();
    int64_t logs = wp::Log::Next();
    rig.popup->OnInit(nullptr);
    EXPECT_TRUE(wp::Log::Contains("RateUsPopup: 5 star buttons but 3 star images; using the first 3", logs));
    rig.popup->OnShow();
    rig.popup->_btnArray[4]->onClick.Invoke();
    rig.RunFor(0.5);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { S, S, S })) << "the fifth button is not bound";
    // Called directly, index 4 goes beyond the three images. It is treated as the last one there
    // is, so all three turn gold and the rate button still comes on.
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.5);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, G }));
    EXPECT_TRUE(rig.RateEnabled());
}

TEST(ReviewClient, AReviewErrorOpensTheStorePageAndMarksTheLeave)
{
    struct Case { const char* name; bool desktop; int requestError; int launchError; bool store; };
    // The desktop case ends at the store although both its codes are 0, because the scripted
    // service that holds them is not in use there.
    for (Case c : { Case { "desktop", true, 0, 0, true }, Case { "request fails", false, 3, 0, true },
             Case { "launch fails", false, 0, 5, true }, Case { "review shown", false, 0, 0, false } }) {
        RateRig rig(c.desktop);
        rig.review->requestError = c.requestError;
        rig.review->launchError = c.launchError;
        AppOpenAdManager::ResumeFromAds = false;
        rig.popup->reviewClient->StartRequestReview();
        // The request and the launch each answer through the dispatcher, one after the other, so
        // the whole chain needs several frames.
        rig.Frames(4);
        std::vector<std::string> want;
        if (c.store)
            want.push_back("market://details?id=" + AppSettings::Current().AppIdentifier);
        EXPECT_EQ(rig.Opened(), want) << c.name;
        EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << c.name << ": no app-open ad on the way back";
        if (c.desktop)
            EXPECT_EQ(rig.rt.Events().OfKind("review").size(), 1u);
        // Back in the app: the flag goes a frame after the foreground checks.
        rig.rt.Pause(true);
        rig.rt.Pause(false);
        EXPECT_TRUE(AppOpenAdManager::ResumeFromAds) << c.name;
        rig.Frames(2);
        EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << c.name;
    }
}

TEST(ReviewClient, WithoutAnApplicationIdentifierTheStoreLinkIsSkipped)
{
    RateRig rig(true);
    auto settings = std::make_shared<AppSettings>();
    settings->Set("AppIdentifier", "");
    // The settings are provided after the popup was built, so they take effect because the
    // identifier is looked up at the time of the request.
    rig.rt.GetServices().Provide<AppSettings>(settings);
    AppOpenAdManager::ResumeFromAds = false;
    int64_t logs = wp::Log::Next();
    rig.popup->reviewClient->StartRequestReview();
    rig.Frames(4);
    EXPECT_TRUE(rig.Opened().empty());
    EXPECT_TRUE(wp::Log::Contains("No application identifier set: the store page is not opened", logs));
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds) << "the user did not leave";
}

} // namespace
