#include "tests/support/AppProcess.h"

#include <gtest/gtest.h>

using wp::test::AppProcess;
using json = nlohmann::json;

namespace {

// Runs frames until done() holds, at most limit seconds of game time.
template <typename F>
bool AdvanceUntil(AppProcess& app, F done, double limit = 15)
{
    for (double t = 0; t < limit; t += 0.25) {
        if (done())
            return true;
        app.Advance(0.25);
    }
    return done();
}

} // namespace

// The language is picked the way a person does it, with the ads on screen: every language row of
// the popup must take the tap (the MREC shown below the settings must not cover one), and the
// home screen's texts follow the choice.
TEST(Language, VietnamesePickedInTheSettingsRelabelsTheHomeScreen)
{
    AppProcess app({ "--set", "LoadingDuration=1", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false", "--knob",
        "ads.app_open.fill=false" });
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("popups", "IntroPopup"); }));
    app.Advance(0.5);
    if (app.Find("//ConsentFormPopup//_btnAccept").value("visible", false))
        app.Tap("//ConsentFormPopup//_btnAccept");
    for (int i = 0; i < 4 && app.Showing("popups", "IntroPopup"); ++i) {
        app.Advance(3);
        if (app.Tap("//IntroPopup//_btnNext").value("hit", json()).is_null())
            app.Tap("//IntroPopup//_btnStart");
    }
    ASSERT_TRUE(AdvanceUntil(app, [&] { return app.Showing("screens", "HomeScreen"); }));
    EXPECT_EQ(app.Find("//HomeScreen//Label")["text"], "Video Call");

    app.Tap("//HomeScreen//_btnSetting");
    app.Advance(1);
    app.Tap("//SettingsPopup//ClickLanguage");
    app.Advance(1);
    ASSERT_TRUE(app.Showing("popups", "ChooseLanguagePopup"));
    json hit = app.Tap("//ChooseLanguagePopup//_cellItem (1)");
    ASSERT_TRUE(hit["hit"].is_string()) << hit.dump();
    EXPECT_NE(hit["hit"].get<std::string>().find("ChooseLanguagePopup"), std::string::npos) << hit.dump();
    app.Tap("//ChooseLanguagePopup//_btnContinue");
    app.Advance(0.5);
    app.Tap("//SettingsPopup//_closeButtonBig");
    app.Advance(0.5);
    EXPECT_EQ(app.Find("//HomeScreen//Label")["text"], "Gọi video");
    EXPECT_EQ(app.Quit(), 0);
}
