/*
 * Feeds command lines straight into the automation server, in process, and checks the JSON that
 * comes back. Each test sends text through the fixture's Send and compares the reply with what the
 * runtime or the log was made to do. Covered are refused input, the virtual clock, knobs, reading
 * logs and events by number, and quitting. Events belong to the fixture's runtime, while the log
 * is reached through static calls, so log tests first note the next number and count from there.
 */
#include "engine/automation/AutomationServer.h"
#include "engine/core/Log.h"
#include "tests/support/TestHost.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace wp;

namespace {

// The two references point into the rig, so it must stay declared before them. SetUp registers the
// commands and moves the data path to a temporary folder. Send parses every reply, so one that is
// not valid JSON throws and fails the test.
class AutomationServerTest : public ::testing::Test {
protected:
    test::AutomationRig rig;
    Runtime& rt { rig.runtime };
    AutomationServer& server { rig.server };
    void SetUp() override
    {
        RegisterCoreCommands(rig.registry);
        rt.GetPaths().persistentDataPath = std::filesystem::temp_directory_path() / "wp-automation-test";
        std::filesystem::create_directories(rt.GetPaths().persistentDataPath / "videos");
    }
    nlohmann::json Send(const std::string& line) { return nlohmann::json::parse(server.HandleLine(line)); }
};

} // namespace

TEST_F(AutomationServerTest, MalformedInputGetsAnErrorReplyNeverACrash)
{
    // Ranges from text that is no JSON, through wrong shapes and missing or mistyped fields, to
    // unknown names, a path leading upwards, a cut-off object and bytes that are not UTF-8.
    const char* lines[] = {
        "", "not json", "[1,2]", "{\"cmd\": 5}", "{}", "{\"cmd\":\"nope\"}", "{\"cmd\":\"frames\"}",
        "{\"cmd\":\"frames\",\"n\":\"x\"}", "{\"cmd\":\"frames\",\"n\":-1}", "{\"cmd\":\"set\",\"key\":\"warp.drive\",\"value\":1}",
        "{\"cmd\":\"set\",\"key\":\"internet\"}", "{\"cmd\":\"files\",\"path\":\"../../etc\"}", "{\"cmd\":\"advance\",\"seconds\":null}",
        "{\"cmd\":\"frames\",\"n\":1", "\xff\xfe",
    };
    for (auto* line : lines) {
        auto reply = Send(line);
        EXPECT_EQ(reply["ok"], false) << line;
        EXPECT_TRUE(reply["error"].is_string() && !reply["error"].get<std::string>().empty()) << line;
    }
}

TEST_F(AutomationServerTest, FramesAndAdvanceMoveTheVirtualClock)
{
    auto r = Send(R"({"cmd":"frames","n":3})");
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["frame"], 3);
    r = Send(R"({"cmd":"advance","seconds":1})");
    // Three frames are 0.05 s, so the clock must read at least 1.05 s. Advancing moves in whole
    // frames and may overshoot by one, hence the upper bound of 4/60; 1e-9 absorbs rounding.
    EXPECT_GE(r["time"].get<double>(), 1.0 + 3.0 / 60 - 1e-9);
    EXPECT_LT(r["time"].get<double>(), 1.0 + 4.0 / 60 + 1e-9);
    EXPECT_DOUBLE_EQ(r["realtime"].get<double>(), r["time"].get<double>());
}

TEST_F(AutomationServerTest, EveryDocumentedKnobIsAccepted)
{
    const char* keys[] = { "camera.permission", "camera.answer", "camera.answer_delay", "camera.devices", "camera.rotation",
        "camera.mirrored", "internet", "ads.interstitial.fill", "ads.rewarded.load_seconds", "ads.native.image_height",
        "ads.direct_interstitial.fill", "ads.app_open.load_seconds", "ads.rewarded.earn", "ads.autoclose_seconds",
        "review.result", "gallery.result", "http.offline", "time_scale" };
    // Only acceptance is checked: the value 1 goes to each key, whatever it controls.
    for (auto* k : keys)
        EXPECT_EQ(Send(nlohmann::json { { "cmd", "set" }, { "key", k }, { "value", 1 } }.dump())["ok"], true) << k;
}

TEST_F(AutomationServerTest, LogsAndEventsArePagedBySequenceNumber)
{
    int64_t mark = Log::Next();
    Log::Info("first line");
    Log::Error("second line");
    // The start number is inclusive. If mark is 10, the lines get 10 and 11, asking from 11
    // returns just the second, and next is 12.
    auto r = Send(nlohmann::json { { "cmd", "logs" }, { "since", mark + 1 } }.dump());
    ASSERT_EQ(r["lines"].size(), 1u);
    EXPECT_EQ(r["lines"][0]["text"], "second line");
    EXPECT_EQ(r["lines"][0]["level"], "error");
    EXPECT_EQ(r["next"], mark + 2);

    rt.Events().Emit("toast", { { "text", "hi" } });
    r = Send(R"({"cmd":"events","since":0})");
    ASSERT_EQ(r["events"].size(), 1u);
    EXPECT_EQ(r["events"][0]["kind"], "toast");
    EXPECT_EQ(r["events"][0]["n"], 0);
}

// A long session: most events and log lines are in the spill files by now, and a client asking
// from an old number still gets every one from there on.
TEST_F(AutomationServerTest, LogsAndEventsFromAnOldNumberAnswerEveryEntrySince)
{
    const int64_t events = 20'000;
    for (int64_t i = 0; i < events; ++i)
        rt.Events().Emit("sound", { { "action", "play" }, { "id", "tap" }, { "i", i } });
    // Makes sure the test means something: over half of the events must have left memory.
    ASSERT_GT(rt.Events().Spilled(), events / 2);
    // Three starting points: the very first event, the last spilled one, so that the answer joins
    // files and memory, and the newest, which returns a single entry.
    for (int64_t since : { int64_t { 0 }, rt.Events().Spilled() - 1, events - 1 }) {
        auto r = Send(nlohmann::json { { "cmd", "events" }, { "since", since } }.dump());
        ASSERT_EQ(r["events"].size(), static_cast<size_t>(events - since));
        EXPECT_EQ(r["events"].front()["n"], since);
        EXPECT_EQ(r["events"].back()["i"], events - 1);
        EXPECT_EQ(r["next"], events);
    }

    Log::SetConsoleEnabled(false);
    const int64_t mark = Log::Next();
    // Each line has 97 characters or more, so dividing by 100 gives text of nearly twice the
    // capture budget.
    const int lines = static_cast<int>(2 * Log::kCaptureBudget / 100);
    for (int i = 0; i < lines; ++i)
        Log::Info("line {} {}", i, std::string(90, 'x'));
    // Switched back before the assertions, since a failing one would leave the test with the
    // console still off.
    Log::SetConsoleEnabled(true);
    auto r = Send(nlohmann::json { { "cmd", "logs" }, { "since", mark } }.dump());
    ASSERT_EQ(r["lines"].size(), static_cast<size_t>(lines));
    EXPECT_EQ(r["lines"].front()["n"], mark);
    EXPECT_EQ(r["lines"].front()["text"], "line 0 " + std::string(90, 'x'));
    EXPECT_EQ(r["next"], mark + lines);
}

TEST_F(AutomationServerTest, QuitIsRepliedBeforeTheAppStops)
{
    auto r = Send(R"({"cmd":"quit"})");
    EXPECT_EQ(r["ok"], true);
    // The command records a request and the server object lives on, which is why its reply can
    // still be read.
    EXPECT_TRUE(server.QuitRequested());
}
