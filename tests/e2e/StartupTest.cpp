/*
 * Checks the app's start from outside: exit status for bad options, the help text, the loading
 * phase, the end of input and the consent form. One-off runs go through the shell and look only at
 * status or output, while the others hold a live AppProcess and step its clock. The loading tests
 * depend on exact app time, so the size of each step is part of what they check. The consent test
 * runs three processes, the last two on one data folder.
 */
#include "app/data/AppSettings.h"
#include "tests/support/AppProcess.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

using wp::test::AppProcess;
namespace fs = std::filesystem;

namespace {

// Arguments are wrapped in single quotes for the shell, so they must not contain one themselves.
// Input is empty and output dropped. A process ended by a signal gives -1, so a crash cannot pass
// for status 2.
int RunBinary(const std::vector<std::string>& args)
{
    std::string cmd = AppProcess::Binary().string();
    for (auto& a : args)
        cmd += " '" + a + "'";
    cmd += " </dev/null >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A node without text reads as an empty string.
std::string Text(AppProcess& app, const std::string& path) { return app.Find(path).value("text", std::string()); }

std::string Scene(AppProcess& app) { return app.Send({ { "cmd", "state" } })["scene"]; }

} // namespace

TEST(Startup, BadCommandLineExitsWithStatusTwo)
{
    EXPECT_EQ(RunBinary({ "--no-such-flag" }), 2);
    EXPECT_EQ(RunBinary({ "--headless", "--fps", "zero" }), 2);
    EXPECT_EQ(RunBinary({ "--headless", "--now", "yesterday" }), 2);
    EXPECT_EQ(RunBinary({ "--headless", "--set", "NoSuchSetting=1" }), 2);
    EXPECT_EQ(RunBinary({ "--headless", "--knob", "warp.drive=1" }), 2);
}

TEST(Startup, HelpSaysWhatTheAppIsItsDefaultsAndWhereSettingsAndKnobsAre)
{
    FILE* pipe = ::popen((AppProcess::Binary().string() + " --help 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string help;
    char buffer[4096];
    // Reads until the end of the output before closing, so the program is not stopped by a full
    // pipe.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        help.append(buffer, n);
    int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(help.rfind("Wobblepop: ", 0), 0u) << "the first line says what the program is:\n" << help;
    for (const char* option : { "--data-dir", "--content", "--now", "--seed", "--fps", "--set", "--knob", "--size", "--tour" }) {
        // The spaces on both sides match a whole option at the start of its entry, not a mention
        // inside other text.
        size_t at = help.find(std::string("  ") + option + " ");
        ASSERT_NE(at, std::string::npos) << option;
        // An entry runs to the next option line. For the last one nothing is found, and the huge
        // length that results is cut by substr to the rest of the text.
        size_t end = help.find("\n  --", at + 3);
        EXPECT_NE(help.substr(at, end - at).find("default"), std::string::npos) << option << " has no default in the help";
    }
    EXPECT_NE(help.find("index.html"), std::string::npos);
    // Taken from the settings themselves, so a newly added one must appear in the help too.
    for (const std::string& name : AppSettings::Names())
        EXPECT_NE(help.find(name), std::string::npos) << "setting " << name;
    for (const char* knob : { "camera.permission", "internet", "time_scale", "ads.FORMAT.fill" })
        EXPECT_NE(help.find(knob), std::string::npos) << "knob " << knob;
}

TEST(Startup, LoadingRunsOverItsDurationThenTheHomeSceneReplacesIt)
{
    AppProcess app({ "--set", "LoadingDuration=2" });
    EXPECT_EQ(Scene(app), "Loading_Wobblepop_AR");
    // With loading starting at 0.1 s, 1.1 s is about half of the 2 s duration; the bounds below
    // leave wide room around 50%.
    app.Advance(1.1);
    std::string mid = Text(app, "//_loadingText");
    ASSERT_EQ(mid.rfind("Loading ", 0), 0u) << mid;
    // Skips the 8 characters of "Loading "; stoi then stops at the percent sign.
    int percent = std::stoi(mid.substr(8));
    EXPECT_GT(percent, 30);
    EXPECT_LT(percent, 100);
    double fill = app.Find("//_loadingFillImage")["fill"];
    EXPECT_GT(fill, 0.3);
    EXPECT_LT(fill, 0.9);

    app.Advance(0.9); // t = 2.0: the held-back wait of the duration is not over
    EXPECT_EQ(Scene(app), "Loading_Wobblepop_AR");
    app.Advance(0.3); // t = 2.3: 0.1 + a frame + 2 s have passed
    EXPECT_EQ(Scene(app), "Home_Wobblepop_AR");
    EXPECT_EQ(app.Quit(), 0);
}

TEST(Startup, ZeroDurationJumpsToHundredPercentRightAfterTheHeldBackState)
{
    AppProcess app({ "--set", "LoadingDuration=0" });
    app.Send({ { "cmd", "frames" }, { "n", 9 } }); // 0.15 s: load started at 0.1, held back since
    EXPECT_EQ(Text(app, "//_loadingText"), "Loading 100%");
    // Three more frames bring the clock from 0.15 s to 0.2 s, enough for the scene change.
    app.Send({ { "cmd", "frames" }, { "n", 3 } });
    EXPECT_EQ(Scene(app), "Home_Wobblepop_AR");
    // The banner is requested once the home scene is released.
    bool banner = false;
    for (auto& e : app.Events("ad"))
        banner |= e["format"] == "banner";
    EXPECT_TRUE(banner);
}

TEST(Startup, EndOfInputQuitsCleanlyAndSavesPreferences)
{
    AppProcess app({ "--set", "LoadingDuration=0" });
    app.Advance(1);
    // No quit command is sent: closing the input alone must end the app with status 0 and its
    // preferences written.
    EXPECT_EQ(app.CloseInput(), 0);
    EXPECT_TRUE(std::filesystem::exists(app.DataDir() / "prefs.json"));
}

TEST(Startup, TheConsentFormComesUpAtTheFirstStartOnlyWhereConsentIsRequired)
{
    {
        AppProcess app({ "--set", "LoadingDuration=1" });
        app.Advance(2);
        // A popup that does not exist counts as not visible, so either case passes.
        EXPECT_FALSE(app.Find("//ConsentFormPopup//_btnAccept").value("visible", false));
    }
    // Shared by the next two processes, so the second finds the answer the first one stored.
    fs::path data = AppProcess::NewDataDir();
    {
        AppProcess app({ "--set", "LoadingDuration=1", "--set", "ConsentRequired=true" }, data);
        app.Advance(2);
        ASSERT_TRUE(app.Find("//ConsentFormPopup//_btnAccept").value("visible", false));
        app.Tap("//ConsentFormPopup//_btnAccept");
        auto prefs = app.Send({ { "cmd", "prefs" } })["prefs"];
        EXPECT_EQ(prefs["ConsentAnswer"]["value"], 1);
        EXPECT_EQ(app.Quit(), 0);
    }
    AppProcess again({ "--set", "LoadingDuration=1", "--set", "ConsentRequired=true" }, data);
    // The same wait that brought the form up before, so its absence is not a matter of looking too
    // early.
    again.Advance(2);
    EXPECT_FALSE(again.Find("//ConsentFormPopup//_btnAccept").value("visible", false));
    again.Quit();
    std::filesystem::remove_all(data);
}
