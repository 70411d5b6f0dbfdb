/*
 * Checks the MREC that opens over the banner in a cycle: it stays open for a life time, closes,
 * and opens again a reload time after the previous opening. CollapRig starts the ads rig, adds the
 * component, waits for the ads to load and shows the banner; a test then begins the cycle with
 * ShowCollap. The tests run to set times after that call and compare the MREC, the overlay that
 * holds the close button, and the banner. Those three have to agree: the banner is hidden while
 * the other two are up.
 */
#include "app/ads/MRECCollapManager.h"
#include "tests/app/ads/AdsManagerTestRig.h"

#include "engine/ui/Button.h"

#include <gtest/gtest.h>

namespace {

using adstest::AdsRig;
using adstest::RigOptions;

struct CollapRig : AdsRig {
    MRECCollapManager* collap { nullptr };
    explicit CollapRig(RigOptions options = {})
        : AdsRig(std::move(options))
    {
        collap = rt.CreateObject("CollapManager")->AddComponent<MRECCollapManager>();
        // Waits for both ads, but no longer than 5 s. With MREC fill off the condition never
        // holds, and the rig goes on without an MREC after the limit.
        RunUntil([&] { return service->BannerRect().has_value() && manager->IsMrecLoaded(); }, 5);
        manager->ShowBanner();
        Frames(1);
    }
    bool MrecOpen() const { return service->IsMRecVisible(); }
    // A missing overlay counts as not shown, so this can be asked before the first opening.
    bool OverlayShown() const
    {
        auto* overlay = FindRoot(MRECCollapManager::OverlayName);
        return overlay && overlay->ActiveInHierarchy();
    }
    // Runs to `at` seconds after start.
    void RunTo(double start, double at) { Run(start + at - Now()); }
};

TEST(MRECCollapManager, LeftAloneItIsOpenFiveSecondsOutOfEveryTwentyFive)
{
    CollapRig rig;
    ASSERT_TRUE(rig.manager->IsMrecLoaded());
    double t0 = rig.Now();
    rig.collap->ShowCollap();
    rig.Frames(1);
    EXPECT_TRUE(rig.MrecOpen());
    EXPECT_TRUE(rig.OverlayShown());
    EXPECT_FALSE(rig.service->IsBannerVisible()) << "the MREC takes the banner's place";
    struct Check { double at; bool open; };
    // The times lie 0.1 s either side of the closing at 5 s, the opening at 25 s and the closing
    // at 25 + 5 = 30 s. Being open at 25.1 s shows that the reload time runs from the opening;
    // counted from the closing it would end at 30 s.
    for (Check c : { Check { 4.9, true }, Check { 5.1, false }, Check { 24.9, false }, Check { 25.1, true },
             Check { 29.9, true }, Check { 30.1, false } }) {
        rig.RunTo(t0, c.at);
        EXPECT_EQ(rig.MrecOpen(), c.open) << "at " << c.at << " s";
        EXPECT_EQ(rig.OverlayShown(), c.open) << "at " << c.at << " s";
        EXPECT_EQ(rig.service->IsBannerVisible(), !c.open) << "at " << c.at << " s";
    }
}

TEST(MRECCollapManager, TheCloseButtonCollapsesAtOnceAndItStillOpensAgain)
{
    CollapRig rig;
    double t0 = rig.Now();
    rig.collap->ShowCollap();
    rig.Frames(2);
    ASSERT_TRUE(rig.OverlayShown());
    rig.Tap(*rig.collap->CloseButton()->GetObject());
    EXPECT_FALSE(rig.MrecOpen());
    EXPECT_FALSE(rig.OverlayShown());
    EXPECT_TRUE(rig.service->IsBannerVisible());
    // Closing early does not move the next opening, which stays 25 s after the first one.
    rig.RunTo(t0, 25.1);
    EXPECT_TRUE(rig.MrecOpen());
}

TEST(MRECCollapManager, StoppingEndsTheCycle)
{
    for (bool hideAndStop : { false, true }) {
        CollapRig rig;
        double t0 = rig.Now();
        rig.collap->ShowCollap();
        rig.Frames(2);
        if (hideAndStop)
            rig.collap->HideAndStopCollap();
        else
            rig.collap->StopReloadCollap();
        rig.Frames(1);
        EXPECT_FALSE(rig.OverlayShown());
        EXPECT_TRUE(rig.service->IsBannerVisible());
        EXPECT_FALSE(rig.MrecOpen()) << "no MREC is left over the next screen";
        // By 40 s the reopening due at 25 s would have come and gone, so IsRunning tells whether
        // the cycle is still alive.
        rig.RunTo(t0, 40);
        EXPECT_FALSE(rig.collap->IsRunning());
        EXPECT_TRUE(rig.service->IsBannerVisible());
    }
}

TEST(MRECCollapManagerMend, WithoutAnMrecToShowTheBannerStaysAndNoEmptyCloseButtonAppears)
{
    struct Case { const char* name; bool fill; bool showMrec; };
    for (Case c : { Case { "no MREC loaded", false, true }, Case { "show_mrec off", true, false } }) {
        RigOptions o;
        // Fill has to be off before the rig starts, because its constructor already waits for the
        // MREC to load.
        o.beforeStart = [fill = c.fill](wp::Runtime&, wp::Knobs& knobs) { knobs.Set("ads.mrec.fill", fill); };
        CollapRig rig(o);
        // This is set once the rig is up, so in the second case an MREC is loaded and the remote
        // value alone keeps it closed.
        rig.remote->show_mrec = c.showMrec;
        rig.collap->ShowCollap();
        rig.Frames(2);
        EXPECT_FALSE(rig.OverlayShown()) << c.name;
        EXPECT_TRUE(rig.service->IsBannerVisible()) << c.name;
        EXPECT_FALSE(rig.MrecOpen()) << c.name;
        EXPECT_TRUE(rig.collap->IsRunning()) << c.name << ": it opens once an MREC is there";
    }
}

TEST(MRECCollapManagerMend, RepeatedOpensRunOneChainOfReopenings)
{
    CollapRig rig;
    double t0 = rig.Now();
    for (int i = 0; i < 3; ++i) {
        rig.collap->ShowCollap();
        rig.Run(1);
    }
    // The three opens came at 0, 1 and 2 s. The mark is taken at about 3 s, so those are left out
    // and just the reopenings up to 53 s count.
    int64_t since = rig.rt.Events().Next();
    rig.RunTo(t0, 2 + 25 * 2 + 1);
    // Opened again at 27 s and 52 s after the last open (2 s): twice, not three times each.
    EXPECT_EQ(rig.AdEvents("mrec", "show", since).size(), 2u);
}

TEST(MRECCollapManagerMend, TimesOfZeroOrLessUseTheDefaults)
{
    struct Case { int life; int reload; float wantLife; float wantReload; };
    // Zero and negative values fall back to 5 s and 25 s, while 2 and 40 pass unchanged. LifeTime
    // and ReloadTime are static but follow the values of the rig just built.
    for (Case c : { Case { 0, 0, 5, 25 }, Case { -3, -1, 5, 25 }, Case { 2, 40, 2, 40 } }) {
        CollapRig rig;
        rig.remote->mrec_collap_life_time = c.life;
        rig.remote->mrec_collap_reload_time = c.reload;
        EXPECT_EQ(MRECCollapManager::LifeTime(), c.wantLife);
        EXPECT_EQ(MRECCollapManager::ReloadTime(), c.wantReload);
    }
    CollapRig rig;
    rig.remote->mrec_collap_life_time = 0;
    rig.remote->mrec_collap_reload_time = 0;
    double t0 = rig.Now();
    rig.collap->ShowCollap();
    // Still open at 4.5 s means the 5 s default is used by the cycle itself, not just returned by
    // the getter.
    rig.RunTo(t0, 4.5);
    EXPECT_TRUE(rig.MrecOpen()) << "not collapsed within a frame";
}

TEST(MRECCollapManager, DebugModeOpensNothing)
{
    CollapRig rig;
    // Debug is set after the rig has loaded an MREC, so the setting alone keeps ShowCollap from
    // opening it or starting the cycle.
    rig.manager->settings.Debug = true;
    rig.collap->ShowCollap();
    rig.Frames(2);
    EXPECT_FALSE(rig.MrecOpen());
    EXPECT_FALSE(rig.collap->IsRunning());
}

} // namespace
