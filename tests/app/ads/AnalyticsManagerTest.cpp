/*
 * Follows AnalyticsManager's logging calls to the places where they can be seen: the runtime's
 * event log, the debug log and a JSON-lines file. A table drives the logging methods through the
 * same checks, and further tests cover parameter order, failing storage and a duplicate manager.
 * The fixture creates the manager but provides no analytics service, so a test that wants events
 * stored calls UseFile first. The wall clock starts at a fixed time, which makes the stored
 * timestamps predictable.
 */
#include "app/ads/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/JsonLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace wp;
namespace fs = std::filesystem;

using wp::test::TempDir;

using wp::test::ReadJsonLines;

// One table row: what labels failures, run makes the call, and the other fields are the outcome
// expected from it.
struct Call {
    std::string what;
    std::function<void(AnalyticsManager&)> run;
    std::string event;
    nlohmann::json params;
    std::string debugLine; // empty: none
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        // The table test steps no frame, so the clock stays put and its rows are all stored with
        // this same time.
        rt.SetWallClockStart(DateTime { 2026, 3, 7, 9, 30, 0 });
        // The manager exists before any service is provided, so the tests also depend on a service
        // that is registered later being picked up.
        manager = rt.CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    }

    // Can be called again to replace the service, which is how the failure test moves from an
    // unusable path to a working one.
    void UseFile(const fs::path& file)
    {
        rt.GetServices().Provide<AnalyticsService>(std::make_shared<JsonLinesAnalytics>(file, rt.Events()));
    }

    // Declared before rt, so it is destroyed after it and the folder object outlives the runtime
    // and the services registered there.
    TempDir dir;
    Runtime rt;
    AnalyticsManager* manager { nullptr };
};

TEST_F(AnalyticsManagerTest, EveryOperationLogsItsEventAndDebugLine)
{
    // Level numbers become part of the event name and the minigame stays a parameter:
    // LogLevelStartEvent("tap", 2) gives season_2_start with minigame tap.
    const std::vector<Call> calls = {
        { "ads", [](auto& m) { m.LogAdsEvent("inter_ad", "InterstitialAdClosedEvent_select_call", ""); },
            "inter_ad", { { "placement", "InterstitialAdClosedEvent_select_call" }, { "error", "" } }, "" },
        { "ads with error", [](auto& m) { m.LogAdsEvent("banner_ad", "banner_load_fail", "No fill"); },
            "banner_ad", { { "placement", "banner_load_fail" }, { "error", "No fill" } }, "" },
        { "count", [](auto& m) { m.LogCountEnvent("open_album"); }, "open_album", nlohmann::json::object(),
            "====LOG open_album" },
        { "level start", [](auto& m) { m.LogLevelStartEvent("tap", 2); }, "season_2_start",
            { { "minigame", "tap" } }, "====Level start season_2_start tap" },
        { "level win", [](auto& m) { m.LogLevelWinEvent("tap", 2); }, "season_2_completed",
            { { "minigame", "tap" } }, "====Level completed season_2_completed tap" },
        { "level failed", [](auto& m) { m.LogLevelFailedEvent("tap", 3); }, "season_3_failed",
            { { "minigame", "tap" } }, "====Level failed season_3_failed tap" },
        { "minigame", [](auto& m) { m.LogMiniGameEvent("tap", "start"); }, "minigame_start",
            { { "minigame", "tap" } }, "====Minigame start tap" },
        { "select", [](auto& m) { m.LogSelectEvent("music", "Knock Knock"); }, "music_selected",
            { { "character", "Knock Knock" } }, "====SELECT music_selected Knock Knock" },
        { "step", [](auto& m) { m.LogStepEvent("3"); }, "step_intro", { { "step", "3" } }, "====STEP 3" },
    };
    const fs::path file = dir.path / "analytics.jsonl";
    UseFile(file);

    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        SCOPED_TRACE(c.what);
        // Both marks are taken anew for each row, so a row sees only what its own call produced.
        const int64_t logMark = Log::Next();
        const int64_t eventMark = rt.Events().Next();

        c.run(*manager);

        auto events = rt.Events().OfKind("analytics", eventMark);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["name"], c.event);
        EXPECT_EQ(events[0]["params"], c.params);
        auto lines = Log::Since(logMark);
        // An empty debugLine is a check too: the call must leave the log silent.
        if (c.debugLine.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, c.debugLine);
            // The debug lines are expected at error level even though nothing has failed.
            EXPECT_EQ(lines[0].level, LogLevel::Error);
        }
        auto stored = ReadJsonLines(file);
        // The file grows by one line for each call, so row i finds i + 1 lines with its own at the
        // end. A call that wrote twice or not at all would show here.
        ASSERT_EQ(stored.size(), i + 1);
        EXPECT_EQ(stored.back()["name"], c.event);
        EXPECT_EQ(stored.back()["params"], c.params);
        EXPECT_EQ(stored.back()["time"], "2026-03-07T09:30:00");
    }
}

TEST_F(AnalyticsManagerTest, ParametersKeepTheirOrderInTheStoredLine)
{
    const fs::path file = dir.path / "analytics.jsonl";
    UseFile(file);
    manager->LogAdsEvent("reward_ad", "RewardedVideoAdRewardedEvent_", "");
    // Reads the raw text, because comparing parsed JSON objects would not reveal the order of the
    // keys. Sorted keys would put error before placement, so this match proves that insertion
    // order is kept.
    auto text = FileStore::Read(file);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("params":{"placement":"RewardedVideoAdRewardedEvent_","error":""})"), std::string::npos)
        << *text;
}

TEST_F(AnalyticsManagerTest, FailuresAreLoggedAndNeverReachTheCaller)
{
    // No service at all.
    int64_t mark = Log::Next();
    manager->LogStepEvent("1");
    EXPECT_TRUE(Log::Contains("Analytics event step_intro not logged: no analytics service.", mark));

    // A data folder that cannot hold the file: the event is still shown, the failure logged.
    std::ofstream(dir.path / "blocker") << "a file where a folder should be";
    // The parent of this path is a regular file, so the path can be neither created nor opened.
    UseFile(dir.path / "blocker" / "analytics.jsonl");
    mark = Log::Next();
    const int64_t eventMark = rt.Events().Next();
    manager->LogSelectEvent("music", "Boing");
    bool logged = false;
    for (auto& l : Log::Since(mark))
        logged |= l.level == LogLevel::Error && l.text.rfind("Analytics event music_selected not logged: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(rt.Events().OfKind("analytics", eventMark).size(), 1u);

    // Text that is not UTF-8 is stored with replacement characters instead of failing.
    UseFile(dir.path / "analytics.jsonl");
    mark = Log::Next();
    manager->LogSelectEvent("music", std::string("Bad \xff name"));
    auto stored = ReadJsonLines(dir.path / "analytics.jsonl");
    // Exactly one line: the two events that could not be stored earlier were not kept back and
    // written later.
    ASSERT_EQ(stored.size(), 1u);
    // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is the three
    // bytes EF BF BD.
    EXPECT_EQ(stored[0]["params"]["character"], "Bad \xef\xbf\xbd name");
    for (auto& l : Log::Since(mark))
        EXPECT_EQ(l.text.find("not logged"), std::string::npos) << l.text;
}

TEST_F(AnalyticsManagerTest, SecondInstanceRemovesItselfAndTheFirstSurvivesSceneChanges)
{
    Object* extra = rt.CreateObject("Extra");
    extra->AddComponent<AnalyticsManager>();
    // Watches the whole object and not just the component, so the check below proves that the
    // duplicate's object is gone as well.
    std::weak_ptr<Object> weakExtra = extra->Weak();
    rt.RegisterScene("Next", [](Runtime&) { });
    rt.Step(1.0 / 60);
    ASSERT_TRUE(rt.LoadScene("Next"));
    rt.Step(1.0 / 60);

    EXPECT_TRUE(weakExtra.expired());
    // The first manager is still the one found after the scene change, so neither the duplicate
    // nor the load of Next has displaced it.
    EXPECT_EQ(AnalyticsManager::Find(), manager);
    EXPECT_FALSE(manager->IsDestroyed());
}

} // namespace
