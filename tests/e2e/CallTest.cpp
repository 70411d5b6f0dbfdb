#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using wp::test::AppProcess;
using json = nlohmann::json;

namespace {

// Lets the background work land (clip copies and downloads on worker threads), however long the
// machine takes; frames run meanwhile, paced to real time.
void Settle(AppProcess& app)
{
    const json settled = app.Send({ { "cmd", "settle" }, { "timeout", 120 } });
    EXPECT_EQ(settled["pending"], 0) << settled.dump();
}

// Runs frames until done() holds, at most limit seconds of game time. The background work (a clip
// fetched into the store) lands before each check, so how fast a worker thread runs against the
// virtual clock never decides when (or whether) something happens.
template <typename F>
bool AdvanceUntil(AppProcess& app, F done, double limit = 15)
{
    for (double t = 0; t < limit; t += 0.25) {
        Settle(app);
        if (done())
            return true;
        app.Advance(0.25);
    }
    Settle(app);
    return done();
}

bool Ringing(AppProcess& app) { return app.Showing("popups", "SingleCallPopup"); }

int CountEvents(AppProcess& app, const std::string& kind, const std::string& field, const json& value)
{
    int n = 0;
    for (auto& e : app.Events(kind))
        n += e.contains(field) && e[field] == value;
    return n;
}

// A run without interstitials or app-open ads, so every tap lands on what it aims at.
std::vector<std::string> Args(std::vector<std::string> more = {})
{
    std::vector<std::string> args = { "--seed", "7", "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false",
        "--knob", "ads.app_open.fill=false", "--knob", "camera.permission=granted" };
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// From the start through the intro (and the consent form of a first run) to the call list.
void OpenCallList(AppProcess& app)
{
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    app.Advance(0.5);
    if (app.Visible("//ConsentFormPopup//_btnAccept"))
        app.Tap("//ConsentFormPopup//_btnAccept");
    for (int i = 0; i < 4 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(3);
        if (app.Tap("//IntroPopup//_btnNext").value("hit", json()).is_null())
            app.Tap("//IntroPopup//_btnStart");
    }
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "HomeScreen"); }));
    app.Tap("//HomeScreen//ClickCall");
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "CallScreen"); }, 3));
    // The shipped clips reach the video store in the background.
    Settle(app);
}

} // namespace

// A whole call as a person makes it: pick a caller, answer, watch the clip to its end, close.
TEST(Call, ACallRingsPlaysTheClipWithTheCameraEndsAndArmsTheRandomCall)
{
    AppProcess app(Args());
    OpenCallList(app);
    EXPECT_EQ(app.Find("//CallScreen//_cellItem (0)//_txtName")["text"], "Woodknocker");
    EXPECT_TRUE(app.Find("//CallScreen//_cellItem (0)//_btnCall")["touchable"].get<bool>());
    EXPECT_FALSE(app.Find("//CallScreen//_cellItem (0)//_goLock")["active"].get<bool>());
    EXPECT_TRUE(app.Find("//CallScreen//_cellItem (4)//_goLock")["active"].get<bool>());

    json hit = app.Tap("//CallScreen//_cellItem (0)//_btnCall");
    ASSERT_TRUE(hit["hit"].is_string()) << hit.dump();
    // At once when the chosen clip is in the store, after its download otherwise.
    ASSERT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 5));
    EXPECT_EQ(app.Send({ { "cmd", "state" } })["mode"], "Call");
    EXPECT_TRUE(app.Visible("//SingleCallPopup//_phoneRingStep//_txtName"));
    EXPECT_EQ(app.Find("//SingleCallPopup//_phoneRingStep//_txtName")["text"], "Woodknocker");
    EXPECT_EQ(CountEvents(app, "sound", "id", "Old_phone_ringtone"), 1);
    app.Advance(2.1);
    EXPECT_NEAR(app.Find("//SingleCallPopup//_btnAccept")["anchored"][0].get<double>(), 230, 1e-3);

    hit = app.Tap("//SingleCallPopup//_btnAccept");
    ASSERT_EQ(hit["hit"], "Canvas/Popup/SingleCallPopup/_phoneRingStep/_btnAccept") << hit.dump();
    ASSERT_TRUE(AdvanceUntil(app, [&] { return CountEvents(app, "video", "action", "play") > 0; }, 2));
    EXPECT_TRUE(app.Visible("//SingleCallPopup//_camDisplay"));
    EXPECT_FALSE(app.Visible("//SingleCallPopup//_alternativeCamDisplay"));
    app.Advance(2);
    EXPECT_EQ(app.Find("//SingleCallPopup//_txtTimer")["text"], "00:02");

    // The clip ends the call by itself.
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Visible("//SingleCallPopup//_callEndedStep//_btnClose"); }, 12));
    EXPECT_EQ(CountEvents(app, "video", "action", "ended"), 1);
    EXPECT_EQ(CountEvents(app, "sound", "id", "end_call"), 1);
    app.Advance(0.5);
    app.Tap("//SingleCallPopup//_callEndedStep//_btnClose");
    EXPECT_FALSE(app.Showing("popups", "SingleCallPopup"));
    const json prefs = app.Send({ { "cmd", "prefs" } })["prefs"];
    EXPECT_EQ(prefs["RATE_US"]["value"], 1);
    EXPECT_TRUE(app.HasLog("=========================== TimerNewRandomCall"));

    // 25 s later another character calls (once its clip is in the store).
    app.Advance(24.5);
    EXPECT_FALSE(app.Showing("popups", "SingleCallPopup"));
    EXPECT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 1));
    EXPECT_EQ(app.Quit(), 0);
}

// The camera refused twice: the call list offers the settings page instead of a call.
TEST(Call, WithTheCameraRefusedForGoodNoCallStartsAndTheSettingsPageIsOffered)
{
    AppProcess app({ "--seed", "7", "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
        "ads.app_open.fill=false", "--knob", "camera.answer=deny", "--knob", "camera.answer_delay=0" });
    OpenCallList(app);
    for (int refusal = 1; refusal <= 2; ++refusal) {
        app.Tap("//CallScreen//_cellItem (1)//_btnCall");
        // Asked for the permission: the call rings with the placeholder meanwhile (once its
        // clip is in the store).
        ASSERT_TRUE(AdvanceUntil(app, [&] { return Ringing(app); }, 5)) << refusal;
        app.Advance(2.1);
        app.Tap("//SingleCallPopup//_btnDecline");
        app.Advance(0.3);
        app.Tap("//SingleCallPopup//_callEndedStep//_btnClose");
        app.Advance(0.5);
    }
    EXPECT_EQ(app.Events("permission_dialog").size(), 2u);
    app.Tap("//CallScreen//_cellItem (1)//_btnCall");
    app.Advance(0.5);
    EXPECT_FALSE(app.Showing("popups", "SingleCallPopup"));
    ASSERT_TRUE(app.Showing("popups", "NoPermissionPopup"));
    app.Tap("//NoPermissionPopup//_btnGoToSetting");
    EXPECT_EQ(app.Events("open").size(), 1u);
    EXPECT_EQ(app.Quit(), 0);
}

// An unlock is paid for with an ad: it must survive the app being killed right after.
TEST(Call, AnUnlockedCallerStaysUnlockedAfterTheAppIsKilled)
{
    const std::filesystem::path data = AppProcess::NewDataDir();
    {
        AppProcess app({ "--seed", "7", "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
                           "ads.app_open.fill=false", "--knob", "camera.answer=none" },
            data);
        app.KeepData();
        OpenCallList(app);
        // Gnawbert (the fifth caller) is locked; the list scrolls to it.
        app.Send({ { "cmd", "drag" }, { "path", "//CallScreen//_scrollRect" }, { "dx", 0 }, { "dy", -500 }, { "seconds", 0.5 } });
        app.Advance(1);
        ASSERT_TRUE(app.Find("//CallScreen//_cellItem (4)//_goLock")["active"].get<bool>());
        ASSERT_TRUE(AdvanceUntil(app, [&] { return CountEvents(app, "ad", "action", "loaded") > 0; }));
        json hit = app.Tap("//CallScreen//_cellItem (4)//_btnUnlock");
        ASSERT_TRUE(hit["hit"].is_string()) << hit.dump();
        ASSERT_TRUE(AdvanceUntil(app, [&] { return CountEvents(app, "ad", "action", "reward") > 0; }, 40));
        ASSERT_TRUE(AdvanceUntil(app, [&] { return !app.Find("//CallScreen//_cellItem (4)//_goLock")["active"].get<bool>(); }, 3));
    } // killed
    AppProcess again({ "--seed", "7", "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
                         "ads.app_open.fill=false" },
        data);
    OpenCallList(again);
    EXPECT_FALSE(again.Find("//CallScreen//_cellItem (4)//_goLock")["active"].get<bool>());
    EXPECT_TRUE(again.Find("//CallScreen//_cellItem (7)//_goLock")["active"].get<bool>());
    EXPECT_EQ(again.Quit(), 0);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
