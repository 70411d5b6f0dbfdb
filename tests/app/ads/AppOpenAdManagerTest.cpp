#include "app/ads/AppOpenAdManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

namespace {

TEST(AppOpenAdManager, WithoutAnAdTheCallerGoesOnAtOnce)
{
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto* manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    EXPECT_EQ(AppOpenAdManager::instance, manager);
    EXPECT_TRUE(manager->isStart);
    int done = 0;
    manager->ShowAdIfAvailable([&] { ++done; });
    EXPECT_EQ(done, 1);
    rt.Step(1.0 / 60);
    EXPECT_EQ(done, 1);
}

struct ResumeCase {
    bool config;
    bool fromAds;
    bool start;
    const char* line;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << "Config" << (c.config ? "On" : "Off") << "FromAds" << (c.fromAds ? "Yes" : "No") << "Start" << (c.start ? "Yes" : "No"); }

class AppOpenAdManagerResume : public ::testing::TestWithParam<ResumeCase> { };

TEST_P(AppOpenAdManagerResume, ForegroundCheckLogsItsFourConditions)
{
    const auto& c = GetParam();
    wp::Log::SetConsoleEnabled(false);
    wp::Runtime rt;
    auto* manager = rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
    rt.Step(1.0 / 60);
    AppOpenAdManager::ConfigResumeApp = c.config;
    AppOpenAdManager::ResumeFromAds = c.fromAds;
    manager->isStart = c.start;
    rt.Pause(true);
    int64_t logs = wp::Log::Next();
    rt.Pause(false);
    EXPECT_TRUE(wp::Log::Contains(c.line, logs));
}

INSTANTIATE_TEST_SUITE_P(Flags, AppOpenAdManagerResume,
    ::testing::Values(ResumeCase { true, false, false, "=== CHECK TrueTrueTrueTrue" },
        ResumeCase { true, true, false, "=== CHECK TrueTrueFalseTrue" },
        ResumeCase { false, false, true, "=== CHECK TrueFalseTrueFalse" }),
    wp::test::PrintedName {});

TEST(AppOpenAdManager, FlagsStartAfreshWithEachRun)
{
    {
        wp::Runtime rt;
        rt.CreateObject("AppOpen")->AddComponent<AppOpenAdManager>();
        AppOpenAdManager::ResumeFromAds = true;
        AppOpenAdManager::ConfigResumeApp = false;
    }
    EXPECT_EQ(AppOpenAdManager::instance, nullptr);
    EXPECT_FALSE(AppOpenAdManager::ResumeFromAds);
    EXPECT_TRUE(AppOpenAdManager::ConfigResumeApp);
}

} // namespace
