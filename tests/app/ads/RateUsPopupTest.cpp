/*
 * Checks two star-rating dialogs, a popup and a prompt that shows once per install, together with
 * the review request behind them. A rig registers the platform services, builds the dialog and
 * steps a simulated runtime at 60 frames a second. Tests click buttons or call the dialog
 * directly, let time pass, then read star sprites, button states, recorded events and the request
 * count of a scripted review service. Review answers travel through the dispatcher, so frames must
 * run before their effects can be seen.
 */
#include "app/ads/RateUsPopup.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/RateUsPopupUI.h"
#include "app/ads/RateUsPopupView.h"
#include "app/ads/ReviewClient.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/ReviewService.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include "tests/support/ParamNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The review service of a phone whose review flow may work: answers as told, counts requests.
struct ScriptedReview : wp::ReviewService {
    // Has to be set before the first request, because both flows post their answer through it
    // without a null check.
    wp::MainThreadDispatcher* dispatcher { nullptr };
    int requestError { 0 };
    int launchError { 0 };
    int requests { 0 };
    int launches { 0 };
    void RequestReviewFlow(std::function<void(int, Ticket)> done) override
    {
        ++requests;
        // The answer is posted, so the caller gets it after this method has returned. The error
        // code is read when the posted job runs, not when the request is made, and the job holds a
        // plain pointer to this object, which must still be alive then.
        dispatcher->Post([this, done] { done(requestError, { 7 }); });
    }
    void LaunchReviewFlow(Ticket, std::function<void(int)> done) override
    {
        ++launches;
        dispatcher->Post([this, done] { done(launchError); });
    }
};

struct RateRig {
    // Mutable so that const helpers such as Now and Opened can use the runtime as a non-const
    // object.
    mutable wp::Runtime rt;
    RateUsPopup* popup { nullptr };
    std::shared_ptr<ScriptedReview> review { std::make_shared<ScriptedReview>() };
    explicit RateRig(bool desktop = false)
    {
        wp::Log::SetConsoleEnabled(false);
        wp::UiSystem::Install(rt);
        review->dispatcher = &rt.Dispatcher();
        if (desktop)
            rt.GetServices().Provide<wp::ReviewService>(std::make_shared<wp::DesktopReview>(rt.Events(), rt.Dispatcher()));
        else
            rt.GetServices().Provide<wp::ReviewService>(review);
        rt.GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
        // The services above are registered before the popup is built and initialised. A frame
        // then runs between OnInit and OnShow, and every test starts from the shown state.
        popup = RateUsPopupView::Build(nullptr)->GetComponent<RateUsPopup>();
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
        double end = Now() + s;
        // Time moves in whole frames, so a wait is rounded up to the next one. The small tolerance
        // stops rounding errors from adding a frame when the sum lands on the end: 0.25 s is 15
        // frames, not 16.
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
    rig.popup->OnChooseStar(2);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, S, S, S, S })) << "the first at once";
    rig.RunFor(0.25);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, G, S, S }));
    // All three chosen stars are gold by 0.25 s, yet the button is still off; it comes on
    // somewhere between 0.25 s and 0.55 s.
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
    // Long enough for the interrupted five-star animation to have finished, so a leftover step of
    // it would show up as extra gold stars.
    rig.RunFor(0.6);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, S, S, S, S })) << "the first choice paints nothing later";
    EXPECT_EQ(rig.popup->_rateCount, 0);
}

// The star is a zero-based index, so 4 is the fifth star. The closing time is in seconds from the
// tap on the rate button, and the last number is how many review requests are expected.
struct CloseCase {
    int star;
    double closesAfter;
    int reviews;
};
// Googletest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as CloseCase.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << "Star" << c.star; }
class RateUsPopupClose : public ::testing::TestWithParam<CloseCase> { };

TEST_P(RateUsPopupClose, ClosesAfterTheStarsWaitAndOnlyTheFifthStarAsksForAReview)
{
    const auto& c = GetParam();
    RateRig rig;
    rig.popup->OnChooseStar(c.star);
    rig.RunFor(0.6);
    double start = rig.Now();
    rig.popup->_btnRate->onClick.Invoke();
    // Brackets the closing time by 0.05 s on each side. For the fifth star, due at 1.05 s, the
    // popup must still be open at 1.00 s and be gone by 1.10 s.
    rig.RunFor(c.closesAfter - 0.05);
    EXPECT_TRUE(rig.popup->IsShowing());
    rig.RunFor(0.1);
    EXPECT_FALSE(rig.popup->IsShowing()) << "after " << rig.Now() - start << " s";
    EXPECT_EQ(rig.review->requests, c.reviews);
}

// The expected time is 0.5 s plus 0.1 s per star index, then a fixed 0.15 s: index 2 gives 0.7 +
// 0.15 = 0.85 s.
INSTANTIATE_TEST_SUITE_P(Stars, RateUsPopupClose,
    ::testing::Values(CloseCase { 0, 0.5 + 0.15, 0 }, CloseCase { 1, 0.6 + 0.15, 0 }, CloseCase { 2, 0.7 + 0.15, 0 },
        CloseCase { 3, 0.8 + 0.15, 0 }, CloseCase { 4, 0.9 + 0.15, 1 }),
    wp::test::PrintedName {});

TEST(RateUsPopupMend, TwoTapsOnRateStartOneRating)
{
    RateRig rig;
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.6);
    rig.popup->_btnRate->onClick.Invoke();
    rig.popup->_btnRate->onClick.Invoke();
    // This call does not go through the button, so switching the button off is not enough to pass:
    // RateForUs itself has to ignore a second start.
    rig.popup->RateForUs(4);
    EXPECT_FALSE(rig.popup->_btnArray[0]->IsInteractable()) << "stars are off once rating starts";
    EXPECT_FALSE(rig.RateEnabled());
    rig.RunFor(1.2);
    EXPECT_EQ(rig.review->requests, 1);
}

TEST(RateUsPopupMend, TwoTapsOnRateOpenOneStorePageOnTheDesktop)
{
    RateRig rig(true);
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.6);
    rig.popup->_btnRate->onClick.Invoke();
    // One frame lets the first rating get under way, so the second tap and the star click below
    // arrive in the middle of it.
    rig.Frames(1);
    rig.popup->_btnRate->onClick.Invoke();
    rig.popup->_btnArray[2]->onClick.Invoke();
    rig.RunFor(1.2);
    EXPECT_EQ(rig.rt.Events().OfKind("review").size(), 1u);
    EXPECT_EQ(rig.Opened().size(), 1u);
    EXPECT_FALSE(rig.popup->IsShowing());
}

TEST(RateUsPopupMend, StarButtonsAndImagesOfDifferentCountsUseTheSmaller)
{
    RateRig rig;
    // A template whose last two stars have no picture, bound afresh.
    rig.popup->_imgArray.resize(3);
    // The rig has already run OnInit once with five images. Without removing those listeners the
    // fifth button would still be bound, and the check on it below would fail.
    for (auto* button : rig.popup->_btnArray)
        button->onClick.RemoveAllListeners();
    int64_t logs = wp::Log::Next();
    rig.popup->OnInit(nullptr);
    EXPECT_TRUE(wp::Log::Contains("RateUsPopup: 5 star buttons but 3 star images; using the first 3", logs));
    rig.popup->OnShow();
    rig.popup->_btnArray[4]->onClick.Invoke();
    rig.RunFor(0.5);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { S, S, S })) << "the fifth button is not bound";
    // A direct call with an index past the last image is still accepted: it paints the three stars
    // there are and enables the rate button, unlike the click on the unbound fifth button.
    rig.popup->OnChooseStar(4);
    rig.RunFor(0.5);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, G }));
    EXPECT_TRUE(rig.RateEnabled());
}

TEST(ReviewClient, AReviewErrorOpensTheStorePageAndMarksTheLeave)
{
    struct Case { const char* name; bool desktop; int requestError; int launchError; bool store; };
    // The store page is expected whenever a step reports an error, and only a review that was
    // requested and launched without one leaves it closed. The desktop case uses DesktopReview, so
    // the scripted error codes play no part in it.
    for (Case c : { Case { "desktop", true, 0, 0, true }, Case { "request fails", false, 3, 0, true },
             Case { "launch fails", false, 0, 5, true }, Case { "review shown", false, 0, 0, false } }) {
        RateRig rig(c.desktop);
        rig.review->requestError = c.requestError;
        rig.review->launchError = c.launchError;
        // The flag is static and outlives each rig, so it is cleared here to keep one case from
        // passing on the value left by another.
        AppOpenAdManager::ResumeFromAds = false;
        rig.popup->reviewClient->StartRequestReview();
        // The request and the launch each answer through the dispatcher, one after the other, so
        // several frames are needed before the outcome is settled.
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
    // The settings are replaced after the popup was built, so the test also relies on the review
    // client looking them up at the time of the request.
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

// ---------------------------------------------------------------- the prompt that asks once per install

namespace {

struct PromptRig {
    // Declared before the runtime and therefore destroyed after it, so the folder holding
    // prefs.json exists for as long as a runtime uses it.
    wp::test::TempDir data;
    std::unique_ptr<wp::Runtime> rt;
    RateUsPopupUI* prompt { nullptr };
    std::shared_ptr<ScriptedReview> review { std::make_shared<ScriptedReview>() };

    PromptRig() { Start(); }
    // A fresh run of the app on the same data folder.
    void Start()
    {
        prompt = nullptr;
        // The old runtime is destroyed before the new one is made; assigning straight from
        // make_unique would have both alive for a moment. The prompt pointer is cleared first
        // because its object belonged to the old runtime.
        rt.reset();
        wp::Log::SetConsoleEnabled(false);
        rt = std::make_unique<wp::Runtime>();
        rt->Prefs().Open(data.path / "prefs.json");
        wp::UiSystem::Install(*rt);
        // The review service is kept across restarts, so it must be pointed at the new dispatcher,
        // and its request count carries on from the earlier run.
        review->dispatcher = &rt->Dispatcher();
        rt->GetServices().Provide<wp::ReviewService>(review);
        rt->GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt->Events()));
        prompt = RateUsPopupView::BuildPrompt(nullptr)->GetComponent<RateUsPopupUI>();
        // The prompt binds its star buttons on its first frame, so this step has to come before a
        // test clicks one.
        rt->Step(1.0 / 60);
    }
    double Now() const { return rt->GetTime().time; }
    void RunFor(double s)
    {
        double end = Now() + s;
        while (Now() < end - 1e-9)
            rt->Step(1.0 / 60);
    }
    std::vector<std::string> Sprites() const
    {
        std::vector<std::string> out;
        for (auto* image : prompt->_imgArray)
            out.push_back(image->Sprite());
        return out;
    }
    float Alpha() const { return prompt->_group->Alpha(); }
};

} // namespace

TEST(RateUsPopupUI, TheFirstOpenShowsSilverStarsAndLaterOpensHideItAtOnce)
{
    PromptRig rig;
    EXPECT_FALSE(rig.prompt->IsShown()) << "hidden until opened";
    rig.prompt->OnOpen();
    EXPECT_TRUE(rig.prompt->IsShown());
    EXPECT_EQ(rig.Alpha(), 1.0f);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { S, S, S, S, S }));
    // The mark is written on opening, not on rating, so a user who never picks a star has still
    // used up the one showing.
    EXPECT_EQ(rig.rt->Prefs().GetInt(RateUsPopupUI::RateDoneKey, 0), 1);
    rig.prompt->OnOpen();
    EXPECT_FALSE(rig.prompt->IsShown()) << "a second open in the same run";
    EXPECT_EQ(rig.Alpha(), 0.0f);

    rig.Start();
    rig.prompt->OnOpen();
    EXPECT_FALSE(rig.prompt->IsShown()) << "the mark survives a restart";
    rig.prompt->_btnArray[4]->onClick.Invoke();
    rig.RunFor(1.5);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { S, S, S, S, S })) << "a hidden prompt takes no stars";
    EXPECT_EQ(rig.review->requests, 0);
}

struct PromptCase {
    int star;
    int reviews;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << "Star" << c.star; }
class RateUsPopupUIRates : public ::testing::TestWithParam<PromptCase> { };

TEST_P(RateUsPopupUIRates, AStarColoursTheStarsThenRatesByItselfAndCloses)
{
    const auto& c = GetParam();
    PromptRig rig;
    rig.prompt->OnOpen();
    double start = rig.Now();
    rig.prompt->_btnArray[static_cast<size_t>(c.star)]->onClick.Invoke();
    std::vector<std::string> want(5, S);
    for (int i = 0; i <= c.star; ++i)
        want[static_cast<size_t>(i)] = G;
    // Five steps of 0.1 s colour the stars; then the rating waits star × 0.1 + 0.5 and 0.15 s more.
    double closes = 5 * 0.1 + c.star * 0.1 + 0.5 + 0.15;
    // Colouring takes 0.5 s whichever star was chosen, so at 0.65 s the rating has begun for each
    // case, with some room for frame rounding.
    rig.RunFor(0.65);
    EXPECT_EQ(rig.Sprites(), want);
    EXPECT_TRUE(rig.prompt->IsRating());
    EXPECT_EQ(rig.review->requests, c.reviews) << "the review starts with the rating";
    // Subtracts the time already run. For the fifth star the close is due at 0.5 + 0.4 + 0.5 +
    // 0.15 = 1.55 s, so this waits 0.85 s more and looks at about 1.50 s.
    rig.RunFor(closes - (rig.Now() - start) - 0.05);
    EXPECT_TRUE(rig.prompt->IsShown());
    // Each wait ends on the first frame at or after its time: up to a frame later each.
    rig.RunFor(0.2);
    EXPECT_FALSE(rig.prompt->IsShown()) << "after " << rig.Now() - start << " s";
    EXPECT_EQ(rig.review->requests, c.reviews);
}

INSTANTIATE_TEST_SUITE_P(Stars, RateUsPopupUIRates,
    ::testing::Values(PromptCase { 0, 0 }, PromptCase { 3, 0 }, PromptCase { 4, 1 }), wp::test::PrintedName {});

TEST(RateUsPopupUIMend, ANewStarStopsTheRunningAnimationAndOneRatingFollows)
{
    PromptRig rig;
    rig.prompt->OnOpen();
    rig.prompt->OnChooseStar(4);
    rig.RunFor(0.25);
    rig.prompt->OnChooseStar(1);
    // The second choice starts its own 0.5 s of colouring, so after 0.6 s its rating has begun and
    // the first choice would have finished too, had it kept running.
    rig.RunFor(0.6);
    EXPECT_EQ(rig.Sprites(), (std::vector<std::string> { G, G, S, S, S }));
    EXPECT_EQ(rig.prompt->_rateCount, 1);
    EXPECT_TRUE(rig.prompt->IsRating());
    EXPECT_FALSE(rig.prompt->_btnArray[0]->IsInteractable()) << "the stars are off once it rates";
    // Both calls come after the rating for index 1 has started and must change nothing. Had either
    // been taken up, the fifth star would have asked for a review.
    rig.prompt->OnChooseStar(4);
    rig.prompt->RateForUs(4);
    // The second star needs 0.1 + 0.5 + 0.15 = 0.75 s to close, so this wait covers it with plenty
    // to spare.
    rig.RunFor(1.5);
    EXPECT_EQ(rig.review->requests, 0) << "only the choice that finished its animation rates";
    EXPECT_FALSE(rig.prompt->IsShown());
}

TEST(RateUsPopupUIMend, StarButtonsAndImagesOfDifferentCountsUseTheSmaller)
{
    PromptRig rig;
    // A prompt whose template has five buttons but only four pictures, before its first frame.
    auto* object = RateUsPopupView::BuildPrompt(nullptr);
    auto* prompt = object->GetComponent<RateUsPopupUI>();
    prompt->_imgArray.resize(4);
    int64_t logs = wp::Log::Next();
    // The counts are compared on this first frame, so the image list has to be shortened before
    // it.
    rig.rt->Step(1.0 / 60);
    EXPECT_TRUE(wp::Log::Contains("RateUsPopupUI: 5 star buttons but 4 star images; using the first 4", logs));
    prompt->OnOpen();
    prompt->_btnArray[4]->onClick.Invoke();
    rig.RunFor(0.5);
    EXPECT_FALSE(prompt->IsRating()) << "the fifth button is not bound";
    prompt->_btnArray[3]->onClick.Invoke();
    // With four usable images the colouring takes four steps, 0.4 s in place of 0.5 s, which is
    // why the rating is already running after 0.45 s.
    rig.RunFor(0.45);
    EXPECT_TRUE(prompt->IsRating());
}
