/*
 * Runs the remote configuration component against a loopback HTTP server and checks its public
 * values, its log lines and what it stores. AppStart wires a Runtime, the services and the two
 * components over a temporary folder. Once the manager finds the services ready a fetch starts by
 * itself, and its end, good or bad, raises OnFetchDone, which AppStart counts. The tests step
 * frames by hand until that count is reached and then compare a RemoteValues snapshot with the
 * expected one. A second AppStart over the same folder plays the next launch, with the preferences
 * file as the only link between the two.
 */
#include "app/ads/CloudServicesManager.h"
#include "app/ads/RemoteConfigControl.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CloudServices.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRemoteConfig.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace wp;
namespace fs = std::filesystem;
using test::LoopbackHttpServer;
using test::LoopbackResponse;

using wp::test::TempDir;

// A snapshot of the component's settings, so one expectation can compare the whole set. ValuesOf
// and Defaults fill it by position, so the order of the fields here must match both of them.
struct RemoteValues {
    bool app_open_on_off;
    int ads_interval;
    bool show_mrec;
    bool native_ad_on_off;
    int mrec_collap_life_time;
    int mrec_collap_reload_time;
    bool native_ad_intro_on_off;
    bool native_ad_inter_on_off;
    bool operator==(const RemoteValues&) const = default;
};

// gtest finds this operator when a comparison fails and prints both sides with it. The doubled
// braces are fmt's way of writing a literal brace.
std::ostream& operator<<(std::ostream& os, const RemoteValues& v)
{
    return os << fmt::format("{{app_open {} interval {} mrec {} native {} life {} reload {} intro {} inter {}}}",
               v.app_open_on_off, v.ads_interval, v.show_mrec, v.native_ad_on_off, v.mrec_collap_life_time,
               v.mrec_collap_reload_time, v.native_ad_intro_on_off, v.native_ad_inter_on_off);
}

// Copies the fields at the moment of the call, so a snapshot taken before a fetch does not change
// with it.
RemoteValues ValuesOf(const RemoteConfigControl& c)
{
    return { c.app_open_on_off, c.ads_interval, c.show_mrec, c.native_ad_on_off, c.mrec_collap_life_time,
        c.mrec_collap_reload_time, c.native_ad_intro_on_off, c.native_ad_inter_on_off };
}

// What the component holds with nothing stored and nothing fetched. Read by position, ads_interval
// is 25, mrec_collap_life_time 5 and mrec_collap_reload_time 25.
constexpr RemoteValues Defaults { true, 25, true, true, 5, 25, true, true };

// One start of the app's loading-scene services over a data folder: the preferences file and the
// services the start-up wiring provides, with remote configuration read from url.
class AppStart {
public:
    // Missing leaves out the remote configuration and analytics services, which the dependency
    // check then reports as UnavailableMissing.
    enum class Cloud { Ready, Missing };

    // The preferences are opened and the services provided before the components are added,
    // because the component already shows the stored values when it has just been created.
    AppStart(const fs::path& dir, std::string url, Cloud cloud = Cloud::Ready)
    {
        rt.Prefs().Open(dir / "prefs.json");
        rt.GetPaths().persistentDataPath = dir;
        rt.SetWallClockStart(DateTime { 2026, 3, 7, 9, 0, 0 });
        http = std::make_shared<HttpClient>(rt.Dispatcher(), rt.Events());
        auto& services = rt.GetServices();
        services.Provide<HttpClient>(http);
        if (cloud == Cloud::Ready) {
            // The lambda keeps its own copy of url, since the constructor's parameter is gone by
            // the time a fetch asks for it.
            services.Provide<RemoteConfigService>(
                std::make_shared<HttpRemoteConfig>(http, rt.Dispatcher(), [url] { return url; }));
            services.Provide<AnalyticsService>(
                std::make_shared<JsonLinesAnalytics>(dir / "analytics.jsonl", rt.Events()));
        }
        services.Provide<CloudServices>(std::make_shared<CloudServices>(services, rt.Dispatcher()));
        Object* holder = rt.CreateObject("CloudServices");
        remote = holder->AddComponent<RemoteConfigControl>();
        cloudManager = holder->AddComponent<CloudServicesManager>();
        // Hooked up before the first frame is stepped. The time is taken inside the callback
        // because later frames move the clock on, and tests compare it with times in the log. The
        // lambda holds this, so an AppStart must stay where it was built.
        remote->OnFetchDone = [this] {
            ++fetchesDone;
            doneAt = rt.Now();
        };
    }

    // Runs frames until done() holds; real time passes only while background work is pending.
    template <typename Done>
    bool RunUntil(Done done, std::chrono::milliseconds limit = 10s)
    {
        // The limit is in real time, because the server answers in real time. A condition that
        // does not come true makes this return false after 10 s instead of hanging the test run.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the first step, so one that already holds runs no frame
        // at all.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            rt.Step(1.0 / 60);
            // Without this pause the loop would spin through simulated frames while a request is
            // open, and the runtime's clock would run far ahead of the answer.
            if (rt.Dispatcher().PendingWork() > 0)
                std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The count is the total since this start, not the number of further fetches: after one
    // completed fetch, waiting for the next one takes 2.
    bool RunUntilFetched(int count = 1)
    {
        return RunUntil([&] { return fetchesDone >= count; });
    }

    // Measures the runtime's own time and does not sleep, so a minute of frames need not take a
    // minute. The last step may run past the end by part of a frame.
    void RunSeconds(double seconds)
    {
        const double end = rt.GetTime().time + seconds;
        while (rt.GetTime().time < end)
            rt.Step(1.0 / 60);
    }

    Runtime rt;
    std::shared_ptr<HttpClient> http;
    RemoteConfigControl* remote { nullptr };
    CloudServicesManager* cloudManager { nullptr };
    int fetchesDone { 0 };
    // Overwritten at each completion, so it belongs to the latest fetch.
    DateTime doneAt {};
};

// The month comes first, so 7 March 2026 at nine gives "03/07/2026 09:00:00". This has to stay
// equal to the form the component logs, since the tests search for the text.
std::string DateTimeText(const DateTime& t)
{
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", t.month, t.day, t.year, t.hour, t.minute, t.second);
}

// gtest builds a new fixture for each test, so each one gets its own folder, server and request
// counts.
class RemoteConfigControlTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }

    TempDir dir;
    LoopbackHttpServer server;
};

TEST_F(RemoteConfigControlTest, FetchedValuesApplyInTheSameRunAndAtTheNextStart)
{
    server.Route("/remote.json",
        { .body = R"({"ads_interval": 40, "mrec_collap_reload_time": 60, "mrec_collap_life_time": 12.9,
                      "show_mrec": false, "native_ad_inter_on_off": false, "unrelated": "kept out"})" });
    // 12.9 arrives for an int setting and is cut to 12, not rounded to 13. The three settings the
    // answer does not mention keep their default of true.
    const RemoteValues fetched { true, 40, false, true, 12, 60, true, false };
    {
        AppStart app(dir.path, server.Url("/remote.json"));
        // Only lines logged from this mark on are searched, which keeps out those of earlier tests
        // in the same process.
        const int64_t mark = Log::Next();
        EXPECT_EQ(ValuesOf(*RemoteConfigControl::Find()), Defaults) << "first run: nothing stored yet";
        ASSERT_TRUE(app.RunUntilFetched());

        EXPECT_EQ(RemoteConfigControl::Find(), app.remote);
        EXPECT_EQ(ValuesOf(*RemoteConfigControl::Find()), fetched);
        EXPECT_TRUE(app.remote->isDataFetched);
        EXPECT_TRUE(app.remote->isRemoteConfigInitialized);
        EXPECT_TRUE(app.cloudManager->isInitialized);
        EXPECT_EQ(app.cloudManager->dependencyStatus, DependencyStatus::Available);
        EXPECT_TRUE(app.rt.GetServices().Get<CloudServices>().HasDefaultApp());
        EXPECT_TRUE(Log::Contains("Cloud services are ready.", mark));
        EXPECT_TRUE(Log::Contains("RemoteConfig configured and ready!", mark));
        EXPECT_TRUE(Log::Contains("Fetching data...", mark));
        EXPECT_TRUE(Log::Contains("Fetch completed successfully!", mark));
        EXPECT_TRUE(Log::Contains(
            "Remote data loaded and ready (last fetch time " + DateTimeText(app.doneAt) + ").", mark));
        EXPECT_EQ(server.RequestCount("/remote.json"), 1);

        // Stored at once, as ints, without waiting for the quit.
        Preferences onDisk;
        // A separate Preferences object reads the file while the app still runs, so values held
        // only in the app's memory would not pass.
        onDisk.Open(dir.path / "prefs.json");
        // The fallback of -1 tells a missing key from a stored 0, which matters for show_mrec
        // below.
        EXPECT_EQ(onDisk.GetInt("ads_interval", -1), 40);
        EXPECT_EQ(onDisk.GetInt("mrec_collap_life_time", -1), 12);
        EXPECT_EQ(onDisk.GetInt("show_mrec", -1), 0);
        // This setting was not in the answer and is still stored: the whole set is written, not
        // just the keys that arrived.
        EXPECT_EQ(onDisk.GetInt("app_open_on_off", -1), 1);
        EXPECT_FALSE(onDisk.HasKey("unrelated"));
    }
    {
        // Next start, the server gone: the stored values are in force from creation on.
        AppStart app(dir.path, LoopbackHttpServer::RefusedUrl("/remote.json"));
        // Read before any frame has run, so these values can only come from the preferences file.
        EXPECT_EQ(ValuesOf(*app.remote), fetched);
        ASSERT_TRUE(app.RunUntilFetched());
        EXPECT_EQ(ValuesOf(*app.remote), fetched) << "a failed fetch keeps the stored values";
        EXPECT_FALSE(app.remote->isDataFetched);
    }
}

// One kind of failing answer. The offline flag is applied to the client, not the server, and each
// text in lines has to turn up in the log.
struct FailureCase {
    std::string name;
    LoopbackResponse response;
    bool offline;
    std::vector<std::string> lines;
};

TEST_F(RemoteConfigControlTest, FailedFetchesKeepTheValuesAndStillReportDone)
{
    // Several bodies carry a valid-looking ads_interval of 40, so a value that stays at 25 proves
    // the answer was dropped whole. 2 << 20 is 2097152 bytes, twice the limit. The 64 MiB of
    // spaces shrink to far less under gzip, so that case shows the limit applies to the unpacked
    // size.
    std::vector<FailureCase> cases = {
        { "server error", { .status = 500, .body = "oops" }, false,
            { "Fetch encountered an error.", "Fetch failed for unknown reason" } },
        { "not an object", { .body = "[1, 2]" }, false,
            { "Fetch encountered an error.", "Fetch failed for unknown reason" } },
        { "offline", { .body = R"({"ads_interval": 40})" }, true,
            { "Fetch encountered an error.", "Fetch failed for unknown reason",
                "Remote configuration fetch failed: Cannot connect to destination host" } },
        // Over the 1 MiB limit: cut off while it arrives, whatever its size or encoding.
        { "large", { .body = R"({"ads_interval": 40, "padding": ")" + std::string(2 << 20, 'x') + R"("})" }, false,
            { "Fetch failed for unknown reason",
                "Remote configuration fetch failed: The answer is larger than the limit of 1048576 bytes" } },
        { "endless", { .body = R"({"ads_interval": 40, "more": [)", .endless = true }, false,
            { "Remote configuration fetch failed: The answer is larger than the limit of 1048576 bytes" } },
        { "gzip bomb",
            { .headers = { { "Content-Encoding", "gzip" } },
                .body = LoopbackHttpServer::Gzip(R"({"ads_interval": 40, "padding": ")" + std::string(64 << 20, ' ') + R"("})") },
            false, { "Remote configuration fetch failed: The answer is larger than the limit of 1048576 bytes" } },
        { "redirect loop", { .status = 302, .headers = { { "Location", "/remote.json" } } }, false,
            { "Fetch failed for unknown reason", "Remote configuration fetch failed: Maximum (10) redirects followed" } },
    };
    // These go by position: 1 is "not an object" and 0 is "server error". A case inserted before
    // them has to move the indexes.
    cases[1].lines.push_back("Remote configuration fetch failed: the document is not a JSON object");
    cases[0].lines.push_back("Remote configuration fetch failed: HTTP/1.1 500 Internal Server Error");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so nothing stored by one can show up in the next.
        TempDir fresh;
        server.Route("/remote.json", c.response);
        AppStart app(fresh.path, server.Url("/remote.json"));
        app.http->SetOffline(c.offline);
        const int64_t mark = Log::Next();

        ASSERT_TRUE(app.RunUntilFetched());

        EXPECT_EQ(ValuesOf(*app.remote), Defaults);
        EXPECT_FALSE(app.remote->isDataFetched);
        // The two flags differ here: the configuration was set up, but no data came in.
        EXPECT_TRUE(app.remote->isRemoteConfigInitialized);
        for (auto& line : c.lines)
            EXPECT_TRUE(Log::Contains(line, mark)) << line;
        EXPECT_FALSE(Log::Contains("Fetch completed successfully!", mark));
        Preferences onDisk;
        onDisk.Open(fresh.path / "prefs.json");
        EXPECT_FALSE(onDisk.HasKey("ads_interval")) << "nothing is stored for a failed fetch";
    }
}

TEST_F(RemoteConfigControlTest, ThrottledFetchLogsTheEndOfTheThrottling)
{
    server.Route("/remote.json", { .status = 429, .headers = { { "Retry-After", "120" } } });
    AppStart app(dir.path, server.Url("/remote.json"));
    const int64_t mark = Log::Next();

    ASSERT_TRUE(app.RunUntilFetched());

    EXPECT_TRUE(Log::Contains("Fetch encountered an error.", mark));
    // The server's 120 s count from the end of the fetch: done at 09:00:01, the line names
    // 09:02:01.
    EXPECT_TRUE(Log::Contains("Fetch throttled until " + DateTimeText(app.doneAt.AddSeconds(120)), mark));
    EXPECT_FALSE(Log::Contains("Fetch failed for unknown reason", mark));
    EXPECT_EQ(ValuesOf(*app.remote), Defaults);

    // Asking again before the end of the throttling does not bother the server.
    app.remote->FetchDataAsync();
    // The refused fetch still reports done, so the count reaches 2 while the server has seen one
    // request.
    ASSERT_TRUE(app.RunUntilFetched(2));
    EXPECT_EQ(server.RequestCount("/remote.json"), 1);
}

TEST_F(RemoteConfigControlTest, AFetchThatEndsWhileAnotherIsOpenReportsPending)
{
    int requests = 0;
    server.Route("/remote.json", [&requests](const test::LoopbackRequest&) {
        // The second request is answered late, so the third one ends while it is still open.
        const bool second = ++requests == 2;
        // Only the second request waits 300 ms; the first and third are answered at once.
        return LoopbackResponse { .body = second ? R"({"ads_interval": 33})" : R"({"ads_interval": 31})",
            .delay = second ? 300ms : 0ms };
    });
    AppStart app(dir.path, server.Url("/remote.json"));
    ASSERT_TRUE(app.RunUntilFetched());
    const int64_t mark = Log::Next();

    app.remote->FetchDataAsync();
    // Without this wait the third request could reach the server before the second and take the
    // delay in its place.
    ASSERT_TRUE(server.WaitForRequests(2));
    app.remote->FetchDataAsync();
    // The count of 2 is reached by the third request, as the second is still held back. That one
    // ends later and brings the count to 3.
    ASSERT_TRUE(app.RunUntilFetched(2));
    EXPECT_TRUE(Log::Contains("Latest Fetch call still pending.", mark));
    ASSERT_TRUE(app.RunUntilFetched(3));
    EXPECT_TRUE(app.remote->isDataFetched);
}

TEST_F(RemoteConfigControlTest, DependenciesNeverReadyMeansSixtyChecksAndNoRemoteConfiguration)
{
    {
        // Written through its own Preferences object and saved before the app starts, as AppStart
        // reads the file in its constructor.
        Preferences stored;
        stored.Open(dir.path / "prefs.json");
        stored.SetInt("ads_interval", 40);
        stored.SetInt("show_mrec", 0);
        ASSERT_TRUE(stored.Save());
    }
    AppStart app(dir.path, server.Url("/remote.json"), AppStart::Cloud::Missing);
    const int64_t mark = Log::Next();

    // The manager's time is already 60 after 59.5 s, which fits a first check at the start and one
    // a second after it: seconds 0 to 59 make sixty checks.
    app.RunSeconds(59.5);
    EXPECT_FLOAT_EQ(app.cloudManager->time, 60.0f);
    // Another 30 s would add further checks if the manager did not stop at sixty.
    app.RunSeconds(30);

    int checks = 0;
    // Each line adds 1 only if both its level and its whole text match, so other errors are not
    // counted.
    for (auto& line : Log::Since(mark))
        checks += line.level == LogLevel::Error
            && line.text == "Could not resolve all cloud service dependencies: UnavailableMissing";
    EXPECT_EQ(checks, 60);
    EXPECT_FLOAT_EQ(app.cloudManager->time, 60.0f);
    EXPECT_FALSE(app.cloudManager->isInitialized);
    EXPECT_EQ(app.cloudManager->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(app.remote->isRemoteConfigInitialized);
    EXPECT_EQ(app.fetchesDone, 0);
    EXPECT_EQ(server.RequestCount("/remote.json"), 0);
    EXPECT_EQ(app.remote->ads_interval, 40) << "the stored values stay in force";
    EXPECT_FALSE(app.remote->show_mrec);
}

TEST_F(RemoteConfigControlTest, SecondCloudServicesManagerRemovesItself)
{
    server.Route("/remote.json", { .body = "{}" });
    AppStart app(dir.path, server.Url("/remote.json"));
    Object* extra = app.rt.CreateObject("Extra");
    extra->AddComponent<CloudServicesManager>();
    // The manager takes its whole object with it, so the raw pointer must not be used after the
    // frames below. The weak one can still be asked.
    std::weak_ptr<Object> weakExtra = extra->Weak();
    ASSERT_TRUE(app.RunUntilFetched());
    // Leaves time for a second check or fetch to show up in the request count.
    app.RunSeconds(2);

    EXPECT_TRUE(weakExtra.expired());
    EXPECT_EQ(CloudServicesManager::Find(), app.cloudManager);
    EXPECT_EQ(server.RequestCount("/remote.json"), 1) << "one check answered ready, one fetch";
}

} // namespace
