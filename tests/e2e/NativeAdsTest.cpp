/*
 * Drives the running app with taps and advanced game time, then checks both what is on screen and
 * what the ad, analytics and text logs recorded. Both tests first go through the intro to the home
 * screen and open the call list from there. With interstitials unfilled, the first test looks at
 * the native ad inside a list row; with them filled, the second closes one and follows the
 * full-screen native that comes after it. Waiting is done by polling in quarter-second steps.
 */
#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using wp::test::AppProcess;

namespace {

bool Until(AppProcess& app, const std::function<bool()>& done, double limit = 15)
{
    // With the default limit, done() is checked before each of 60 steps and once more after the
    // last, so a condition met by the final step still counts. It runs many times and may act on
    // the app, as the one in ReachHome does.
    for (double t = 0; t < limit; t += 0.25) {
        if (done())
            return true;
        app.Advance(0.25);
    }
    return done();
}

// Closes a full-screen interstitial if one is up (its button comes after a few seconds).
void CloseInterstitialIfAny(AppProcess& app)
{
    if (app.Visible("//AdsInterstitial//Close"))
        app.Tap("//AdsInterstitial//Close");
}

// From a fresh start to the home screen, through the intro (and its interstitial) as a person goes.
void ReachHome(AppProcess& app)
{
    ASSERT_TRUE(Until(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    // Each round taps one button, Start as soon as it is visible and Next until then; the count of
    // six keeps a popup that never closes from looping forever.
    for (int i = 0; i < 6 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(2.6);
        if (app.Visible("//IntroPopup//_btnStart"))
            app.Tap("//IntroPopup//_btnStart");
        else
            app.Tap("//IntroPopup//_btnNext");
    }
    // The condition closes an interstitial on each poll before it looks. HomeScreen showing is not
    // enough by itself, since an ad may still lie over it and take the next tap.
    ASSERT_TRUE(Until(app, [&] {
        CloseInterstitialIfAny(app);
        return app.Showing("screens", "HomeScreen") && !app.Visible("//AdsInterstitial");
    }));
    app.Advance(0.5);
}

std::vector<json> NativeEvents(AppProcess& app, const std::string& action)
{
    std::vector<json> out;
    // The empty defaults let an event without these fields be passed over instead of throwing.
    for (auto& e : app.Events("ad"))
        if (e.value("format", "") == "native" && e.value("action", "") == action)
            out.push_back(e);
    return out;
}

TEST(NativeAdsApp, TheCallListsNativeRowIsFilledAndItsButtonIsAClickOnTheAd)
{
    AppProcess app({ "--set", "LoadingDuration=0.5", "--knob", "ads.interstitial.fill=false", "--knob",
        "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false", "--set", "ConsentRequired=false" });
    ReachHome(app);
    app.Tap("//HomeScreen//ClickCall");
    ASSERT_TRUE(Until(app, [&] { return app.Showing("screens", "CallScreen"); }));
    const std::string row = "//CallScreen//_nativeItem (0)";
    // The placeholder first, then the ad: the view is visible once it holds one.
    ASSERT_TRUE(Until(app, [&] { return app.Visible(row + "//itemNativeAds"); }, 5));
    // A missing field reads as true, so this passes only when the placeholder is reported
    // inactive.
    EXPECT_FALSE(app.Find(row + "//load").value("active", true));
    json headline = app.Find(row + "//headline");
    EXPECT_FALSE(headline.value("text", "").empty());
    EXPECT_FALSE(app.Find(row + "//adverties").value("text", "").empty());
    EXPECT_FALSE(app.Find(row + "//bigIcon").value("image", "").empty());
    // The row sits after the third caller, below the fold: scrolled up into view, then pressed.
    app.Send({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", -230 }, { "seconds", 0.4 } });
    app.Advance(1);
    json tap = app.Tap(row + "//cta");
    // A null hit dumps as the text null, so a tap that lands on nothing fails this search just as
    // one on a wrong target does.
    EXPECT_NE(tap.value("hit", json()).dump().find("_nativeItem (0)/itemNativeAds/CtaButton/cta"), std::string::npos) << tap.dump();
    app.Advance(0.2);
    EXPECT_EQ(NativeEvents(app, "clicked").size(), 1u);
    ASSERT_FALSE(NativeEvents(app, "revenue").empty());
    bool impression = false;
    // The name is compared first, so params is read for ad_impression events alone.
    for (auto& e : app.Events("analytics"))
        impression |= e.value("name", "") == "ad_impression" && e["params"].value("ad_format", "") == "NATIVE";
    EXPECT_TRUE(impression);
    EXPECT_TRUE(app.HasLog("=====Native Ad Impression 0.0006"));
}

TEST(NativeAdsApp, AnInterstitialIsFollowedByTheFullScreenNativeWhoseCloseButtonsComeAfterThreeSeconds)
{
    AppProcess app({ "--set", "LoadingDuration=0.5", "--knob", "ads.app_open.fill=false", "--set", "ConsentRequired=false" });
    ReachHome(app);
    app.Advance(26); // past the pause after the intro's interstitial
    app.Tap("//HomeScreen//ClickCall");
    ASSERT_TRUE(Until(app, [&] { return app.Visible("//AdsInterstitial//Close"); }, 10));
    app.Tap("//AdsInterstitial//Close");
    const std::string view = "//NativeFullScreenHolder";
    ASSERT_TRUE(Until(app, [&] { return app.Visible(view + "//Backdrop"); }, 2));
    // No time passes between seeing the backdrop and these two checks, and the poll above moves by
    // 0.25 s, so they fall well before the buttons are due.
    EXPECT_FALSE(app.Visible(view + "//_closeBtn"));
    EXPECT_FALSE(app.Visible(view + "//_closeBtnTimeout"));
    // Nothing behind it can be pressed meanwhile.
    json behind = app.Tap("//CallScreen//_btnBack");
    EXPECT_NE(behind.value("hit", json()).dump().find("NativeFullScreenHolder"), std::string::npos) << behind.dump();
    ASSERT_TRUE(Until(app, [&] { return app.Visible(view + "//_closeBtn"); }, 4));
    EXPECT_TRUE(app.Visible(view + "//_closeBtnTimeout"));
    EXPECT_TRUE(app.Visible(view + "//itemNativeAds")) << "the ad filled in meanwhile";
    app.Tap(view + "//_closeBtn");
    app.Advance(0.5);
    EXPECT_FALSE(app.Visible(view + "//Backdrop"));
    EXPECT_TRUE(app.HasLog("==== CloseAction (1 callback)"));
    EXPECT_TRUE(app.Showing("screens", "CallScreen"));
}

} // namespace
