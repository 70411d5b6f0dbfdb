/*
 * Runs HttpRemoteConfig against a loopback HTTP server and a clock that moves only when a test
 * assigns it, then checks how RemoteConfigValue converts JSON values. The fixture's Fetch starts a
 * request and drains the dispatcher until the callback has run, so most tests read as a series of
 * finished fetches. The config asks for its URL and time through lambdas on the fixture, so
 * changing url or now between fetches is enough to set up the next situation. Fetched values stay
 * apart from the active ones until ActivateAsync is called.
 */
#include "engine/platform/HttpRemoteConfig.h"

#include "engine/core/Log.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <chrono>

namespace wp {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::LoopbackResponse;

class HttpRemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }

    // Fetches and drains until the answer; the clock stands still meanwhile.
    RemoteFetchState Fetch(int cacheExpirationSeconds = 0)
    {
        std::optional<RemoteFetchState> got;
        config.FetchAsync(cacheExpirationSeconds, [&](RemoteFetchState s) { got = s; });
        EXPECT_FALSE(got) << "never answered inside the call";
        EXPECT_TRUE(wp::test::DrainUntil(dispatcher, [&] { return got.has_value(); })) << "no answer";
        // Canceled stands for a missing answer; the tests here expect only Completed or Faulted,
        // so their own comparison fails as well.
        return got.value_or(RemoteFetchState::Canceled);
    }

    // The order of these members matters: url is built from server, and config takes the
    // dispatcher and, through its client, the event log. Being declared last, config is built
    // after them and destroyed before them.
    MainThreadDispatcher dispatcher;
    EventLog events;
    LoopbackHttpServer server;
    DateTime now { 2026, 5, 1, 12, 0, 0 };
    std::string url { server.Url("/remote.json") };
    HttpRemoteConfig config { std::make_shared<HttpClient>(dispatcher, events), dispatcher, [this] { return url; },
        [this] { return now; } };
};

TEST_F(HttpRemoteConfigTest, FetchedValuesAnswerOnlyAfterActivation)
{
    server.Route("/remote.json", { .body = R"({"ads_interval": 40, "show_mrec": false})" });
    // The first two defaults differ from the served values, so a read shows which set is in force.
    // The third key is absent from the body and must still answer from the defaults after
    // activation.
    config.SetDefaults({ { "ads_interval", 25 }, { "show_mrec", true }, { "app_open_on_off", true } });

    EXPECT_EQ(Fetch(), RemoteFetchState::Completed);
    const RemoteFetchInfo info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, RemoteLastFetchStatus::Success);
    EXPECT_EQ(info.fetchTime, now);
    EXPECT_EQ(config.GetValue("ads_interval").LongValue(), 25) << "not active yet";
    EXPECT_EQ(config.GetValue("ads_interval").Source(), RemoteValueSource::Default);

    std::optional<bool> activated;
    config.ActivateAsync([&](bool changed) { activated = changed; });
    EXPECT_EQ(config.GetValue("ads_interval").LongValue(), 40) << "active as soon as the call returns";
    EXPECT_EQ(config.GetValue("ads_interval").Source(), RemoteValueSource::Remote);
    EXPECT_EQ(config.GetValue("show_mrec").BooleanValue(), false);
    EXPECT_EQ(config.GetValue("app_open_on_off").BooleanValue(), true);
    EXPECT_EQ(config.GetValue("nothing").Source(), RemoteValueSource::Static);
    EXPECT_FALSE(activated) << "its callback runs on a later drain";
    dispatcher.Drain();
    EXPECT_EQ(activated, true);
}

TEST_F(HttpRemoteConfigTest, ThrottlingFollowsRetryAfterAndSkipsTheServerUntilItEnds)
{
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> headers;
        int seconds;
    };
    // Retry-After dates are measured against the response's Date header, not the fixture's clock:
    // 10:05:30 less 10:00:00 gives 330 s even though now says 12:00. With no Date to compare with,
    // text that is no date, or no header, the wait is 60 s, and a huge number is cut to one day,
    // 86400 s.
    const std::vector<Case> cases = {
        { "seconds", { { "Retry-After", " 120 " } }, 120 },
        { "http date", { { "Date", "Fri, 01 May 2026 10:00:00 GMT" }, { "Retry-After", "Fri, 01 May 2026 10:05:30 GMT" } }, 330 },
        { "obsolete date forms", { { "Date", "Friday, 01-May-26 10:00:00 GMT" }, { "Retry-After", "Fri May  1 10:05:30 2026" } }, 330 },
        { "date without Date header", { { "Retry-After", "Fri, 01 May 2026 10:05:30 GMT" } }, 60 },
        { "not a date", { { "Date", "Fri, 01 May 2026 10:00:00 GMT" }, { "Retry-After", "soon" } }, 60 },
        { "nothing", {}, 60 },
        { "absurd", { { "Retry-After", "99999999999999" } }, 24 * 3600 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case has its own path, so its request count starts from nothing while the same
        // config carries on.
        const std::string path = "/throttled" + std::to_string(i);
        server.Route(path, { .status = 429, .headers = c.headers });
        url = server.Url(path);

        EXPECT_EQ(Fetch(), RemoteFetchState::Faulted);
        RemoteFetchInfo info = config.Info();
        EXPECT_EQ(info.lastFetchStatus, RemoteLastFetchStatus::Failure);
        EXPECT_EQ(info.lastFetchFailureReason, RemoteFetchFailureReason::Throttled);
        EXPECT_EQ(info.throttledEndTime, now.AddSeconds(c.seconds));

        // One second short of the end the fetch fails without a request: for the 120 s case the
        // clock has moved 119 s. The next step lands exactly on the end, which already counts as
        // over.
        now = now.AddSeconds(c.seconds - 1);
        EXPECT_EQ(Fetch(), RemoteFetchState::Faulted);
        EXPECT_EQ(server.RequestCount(path), 1) << "still throttled: no request";
        now = now.AddSeconds(1);
        EXPECT_EQ(Fetch(), RemoteFetchState::Faulted);
        EXPECT_EQ(server.RequestCount(path), 2) << "throttling over: asked again";
        // The second 429 started another wait of the same length; without this step the next
        // case's first fetch would never reach its path.
        now = now.AddSeconds(c.seconds); // past the second throttling
    }
}

TEST_F(HttpRemoteConfigTest, CacheExpiryAvoidsRequestsForFreshValues)
{
    server.Route("/remote.json", { .body = R"({"ads_interval": 40})" });
    EXPECT_EQ(Fetch(3600), RemoteFetchState::Completed);
    // The clock has not moved, so this fetch completes from the values already held and the count
    // stays at one.
    EXPECT_EQ(Fetch(3600), RemoteFetchState::Completed);
    EXPECT_EQ(server.RequestCount("/remote.json"), 1);
    // At an age of exactly 3600 s the values no longer count as fresh, which gives the second
    // request. The zero expiration that follows gives the third with no time passing at all.
    now = now.AddSeconds(3600);
    EXPECT_EQ(Fetch(3600), RemoteFetchState::Completed);
    EXPECT_EQ(Fetch(0), RemoteFetchState::Completed);
    EXPECT_EQ(server.RequestCount("/remote.json"), 3);
}

TEST_F(HttpRemoteConfigTest, FailuresAreErrorsAndPendingShowsWhileARequestIsOpen)
{
    server.Route("/missing.json", { .status = 404 });
    // The body stops after the colon, so it arrives as JSON that cannot be parsed.
    server.Route("/bad.json", { .body = "{\"ads_interval\": " });
    server.Route("/slow.json", { .body = "{}", .delay = 200ms });
    for (const char* path : { "/missing.json", "/bad.json" }) {
        url = server.Url(path);
        EXPECT_EQ(Fetch(), RemoteFetchState::Faulted) << path;
        EXPECT_EQ(config.Info().lastFetchFailureReason, RemoteFetchFailureReason::Error) << path;
    }
    url = "";
    EXPECT_EQ(Fetch(), RemoteFetchState::Faulted) << "no URL configured";

    url = server.Url("/slow.json");
    bool done = false;
    // Started directly, because Fetch returns only after the answer, when Pending is already over.
    config.FetchAsync(0, [&](RemoteFetchState) { done = true; });
    EXPECT_EQ(config.Info().lastFetchStatus, RemoteLastFetchStatus::Pending);
    EXPECT_TRUE(wp::test::DrainUntil(dispatcher, [&] { return done; }));
    EXPECT_EQ(config.Info().lastFetchStatus, RemoteLastFetchStatus::Success);
}

TEST(RemoteConfigValue, ReadsTheTypeTheReaderExpects)
{
    struct Case {
        nlohmann::json value;
        std::optional<bool> asBool;
        std::optional<double> asDouble;
        std::optional<int64_t> asLong;
    };
    // Numbers are true unless zero, and whole numbers are cut towards zero: 12.9 gives 12 and
    // -12.9 gives -12. 1e300 does not fit in 64 bits and stops at the largest int64_t. Text is
    // read by its content: "1" is both a boolean and a number, "40" only a number, and "nan" is
    // refused as a number. An empty optional means there is no reading of that type.
    const std::vector<Case> cases = {
        { true, true, 1.0, 1 },
        { false, false, 0.0, 0 },
        { 12.9, true, 12.9, 12 },
        { -12.9, true, -12.9, -12 },
        { 0, false, 0.0, 0 },
        { "TRUE", true, std::nullopt, std::nullopt },
        { "40", std::nullopt, 40.0, 40 },
        { "1", true, 1.0, 1 },
        { "forty", std::nullopt, std::nullopt, std::nullopt },
        { "nan", std::nullopt, std::nullopt, std::nullopt },
        { 1e300, true, 1e300, std::numeric_limits<int64_t>::max() },
        { nlohmann::json::array(), std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        RemoteConfigValue v(c.value, RemoteValueSource::Remote);
        EXPECT_EQ(v.BooleanValue(), c.asBool);
        EXPECT_EQ(v.DoubleValue(), c.asDouble);
        EXPECT_EQ(v.LongValue(), c.asLong);
    }
}

} // namespace
} // namespace wp
