/*
 * Drives HttpClient against a loopback server and local files, and checks results, progress,
 * downloads, cancelling and the offline switch. A request goes out through Send, a worker carries
 * it out and posts the result, and the callback runs once the test drains the dispatcher. Get
 * wraps that path for tests that just need the answer, while the delivery and cancel tests hold
 * the drain back to look at the state in between. Each finished request should also leave one
 * "http" event; cancelled or dropped ones leave none.
 */
#include "engine/platform/HttpClient.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace wp {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::LoopbackHttpServer;
using test::LoopbackResponse;

// A file that cannot be opened reads as an empty string, so comparing with known text fails in
// that case too.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Existing content is replaced, and the temporary stream has closed the file by the time this
// returns.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A set makes the comparison independent of directory order. The iterator throws when the folder
// is missing, so callers that are unsure check for it first.
std::set<std::string> FilesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string FileUrl(const fs::path& path) { return "file://" + path.string(); }

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string dirTemplate = (fs::temp_directory_path() / "wp-http-XXXXXX").string();
        // A fatal failure here makes the framework skip the test body, so no test runs with an
        // empty dir.
        ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
        dir = dirTemplate;
    }

    void TearDown() override
    {
        // The client goes before its folder, so the files are deleted once nothing of this test is
        // downloading. The error_code overload keeps a failed cleanup from throwing.
        client.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Drains the dispatcher, as frames would, until done() holds, waking at each post of the
    // worker; false after limit (a hang, unless a test bounds it on purpose).
    template <typename Done>
    bool DrainUntil(Done done, std::chrono::milliseconds limit = 120s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Draining comes before the question, and the question before the deadline, so a
            // result that arrives at the last moment still counts as success.
            dispatcher.Drain();
            if (done())
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline)
                return false;
            // A wait lasts at most 5 ms and not beyond the deadline, so a condition that changes
            // without a post is still noticed.
            dispatcher.WaitForPost(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now), 5ms));
        }
    }

    // Waits without draining: the worker runs, the main thread does not see anything yet. The
    // worker's answer arrives as a post, which wakes the wait.
    template <typename Done>
    bool WaitWithoutDraining(Done done, std::chrono::milliseconds limit = 120s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is typically the progress of a request, which can be read while its
        // callback is still queued.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            dispatcher.WaitForPost(5ms);
        }
        return true;
    }

    // Sends one request and blocks until its callback has run, then drains on until no work is
    // pending. The second drain gives a mistaken second callback the chance to run before calls is
    // compared with 1. If nothing arrives, a made-up DataProcessingError is returned so that the
    // test fails without reading an empty optional.
    HttpResult Get(HttpRequest request)
    {
        std::optional<HttpResult> got;
        int calls = 0;
        client->Send(std::move(request), [&](HttpResult r) {
            ++calls;
            got = std::move(r);
        });
        EXPECT_TRUE(DrainUntil([&] { return got.has_value(); })) << "no result arrived";
        EXPECT_TRUE(DrainUntil([&] { return dispatcher.PendingWork() == 0; }));
        EXPECT_EQ(calls, 1);
        return got.value_or(HttpResult { .kind = HttpResultKind::DataProcessingError, .error = "no result" });
    }

    HttpResult Get(const std::string& url, int timeoutSeconds = 0)
    {
        return Get(HttpRequest { .url = url, .timeoutSeconds = timeoutSeconds });
    }

    // An empty log gives a null JSON value: looking up a key in it yields null, so the comparison
    // fails cleanly instead of calling back() on an empty list.
    nlohmann::json LastHttpEvent() const
    {
        auto http = events.OfKind("http");
        return http.empty() ? nlohmann::json() : http.back();
    }

    // The order of these members matters: they are destroyed from last to first, so the client,
    // which is given the dispatcher and the log, goes before both.
    MainThreadDispatcher dispatcher;
    EventLog events;
    LoopbackHttpServer server;
    std::unique_ptr<HttpClient> client { std::make_unique<HttpClient>(dispatcher, events) };
    fs::path dir;
};

// ---- answers of the server

struct StatusCase {
    int status;
    std::string serverReason;
    HttpResultKind kind;
    std::string error;
};

TEST_F(HttpClientTest, StatusCodesBecomeResultKindsWithStandardReasonPhrases)
{
    const std::vector<StatusCase> cases = {
        { 200, "", HttpResultKind::Success, "" },
        { 204, "", HttpResultKind::Success, "" },
        // The reason phrase is the standard one whatever the server sends.
        { 404, "Nope", HttpResultKind::ProtocolError, "HTTP/1.1 404 Not Found" },
        { 400, "", HttpResultKind::ProtocolError, "HTTP/1.1 400 Bad Request" },
        { 500, "", HttpResultKind::ProtocolError, "HTTP/1.1 500 Internal Server Error" },
        { 503, "", HttpResultKind::ProtocolError, "HTTP/1.1 503 Service Unavailable" },
        // A code without a standard phrase keeps the server's.
        { 599, "Network Read Timeout", HttpResultKind::ProtocolError, "HTTP/1.1 599 Network Read Timeout" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = "/status/" + std::to_string(c.status);
        // HTTP allows no body with 204, so that row expects an empty one; the others get a text
        // naming their code.
        const std::string body = c.status == 204 ? "" : "page " + std::to_string(c.status);
        server.Route(path, { .status = c.status, .reason = c.serverReason, .body = body });

        HttpResult r = Get(server.Url(path));

        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, body) << "error pages stay readable too";
        EXPECT_EQ(r.url, server.Url(path));
        EXPECT_EQ(LastHttpEvent()["url"], server.Url(path));
        EXPECT_EQ(LastHttpEvent()["ok"], c.kind == HttpResultKind::Success);
        EXPECT_EQ(LastHttpEvent()["status"], c.status);
    }
    // One event per request over the whole table, failed ones included.
    EXPECT_EQ(events.OfKind("http").size(), cases.size());
}

TEST_F(HttpClientTest, TooManyRequestsKeepsRetryAfterReadable)
{
    // A caller needs this header to know how long to wait, so it has to survive although the
    // request counts as failed.
    server.Route("/config.json", { .status = 429, .headers = { { "Retry-After", "120" }, { "X-Other", "1" } } });

    HttpResult r = Get(server.Url("/config.json"));

    EXPECT_EQ(r.kind, HttpResultKind::ProtocolError);
    EXPECT_EQ(r.error, "HTTP/1.1 429 Too Many Requests");
    // Header names are case-insensitive in HTTP, so either spelling must find the header sent as
    // "Retry-After".
    EXPECT_EQ(r.Header("retry-after"), "120");
    EXPECT_EQ(r.Header("RETRY-AFTER"), "120");
    // An absent header is nullopt, which keeps it distinct from one sent with an empty value.
    EXPECT_EQ(r.Header("Missing"), std::nullopt);
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndReportTheLastResponse)
{
    // Both hops send X-Hop with different values, which shows whose headers the result carries.
    server.Route("/old", { .status = 302, .headers = { { "Location", "/new" }, { "X-Hop", "old" } } });
    server.Route("/new", { .headers = { { "X-Hop", "new" } }, .body = "moved here" });

    HttpResult r = Get(server.Url("/old"));

    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "moved here");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("X-Hop"), "new");
    EXPECT_EQ(server.RequestCount("/new"), 1);
}

// ---- what outside input cannot make the client do

TEST_F(HttpClientTest, RedirectToALocalFileIsNotFollowed)
{
    const fs::path secret = dir / "secret.txt";
    WriteFile(secret, "local secret");
    server.Route("/evil", { .status = 302, .headers = { { "Location", FileUrl(secret) } } });

    // The file exists and is readable, so an error here comes from refusing the redirect and not
    // from a failed read.
    HttpResult r = Get(server.Url("/evil"));

    EXPECT_EQ(r.kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(r.body.find("local secret"), std::string::npos);
}

TEST_F(HttpClientTest, OtherProtocolsAreRefusedBeforeAnyConnection)
{
    // The address is that of the running server, so the failure cannot be put down to a port where
    // nobody listens; the error text must name the protocol as unsupported.
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    for (const std::string scheme : { "gopher", "dict", "ftp", "telnet", "smtp" }) {
        SCOPED_TRACE(scheme);
        HttpResult r = Get(scheme + "://" + hostPort + "/x");
        EXPECT_EQ(r.kind, HttpResultKind::ConnectionError);
        EXPECT_NE(r.error.find("not supported"), std::string::npos) << r.error;
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// ---- connection failures

TEST_F(HttpClientTest, TimeLimitEndsASlowRequest)
{
    // The server answers after 2 s and the limit is 1 s, so the limit ends the request first. No
    // response was read, hence status 0.
    server.Route("/slow", { .body = "late", .delay = 2s });

    HttpResult r = Get(server.Url("/slow"), 1);

    EXPECT_EQ(r.kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(r.error, "Request timeout");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(LastHttpEvent()["ok"], false);
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectionError)
{
    // The loopback helper supplies a URL that refuses connections, so the test needs no outside
    // host.
    const std::string url = LoopbackHttpServer::RefusedUrl("/x");

    HttpResult r = Get(url);

    EXPECT_EQ(r.kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(r.error, "Cannot connect to destination host");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(LastHttpEvent()["url"], url);
    EXPECT_EQ(LastHttpEvent()["ok"], false);
    EXPECT_EQ(LastHttpEvent()["status"], 0);
}

TEST_F(HttpClientTest, FileUrlsReadLocalFiles)
{
    WriteFile(dir / "filelist.txt", "a.mp4\nb.mp4\n");

    HttpResult present = Get(FileUrl(dir / "filelist.txt"));
    EXPECT_TRUE(present.Ok()) << present.error;
    EXPECT_EQ(present.body, "a.mp4\nb.mp4\n");
    // A file URL has no HTTP status, so success shows as status 0. Code that wants to know whether
    // a request worked has to use Ok() or kind, not compare the status with 200.
    EXPECT_EQ(present.status, 0);

    HttpResult missing = Get(FileUrl(dir / "nothing.txt"));
    EXPECT_EQ(missing.kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(missing.error, "Cannot connect to destination host");
    EXPECT_EQ(missing.status, 0);
    EXPECT_TRUE(missing.body.empty());
}

// ---- downloads to a file

struct DownloadCase {
    const char* name;
    LoopbackResponse response;
    bool ok;
};

TEST_F(HttpClientTest, DownloadReplacesTheDestinationOnlyOnSuccess)
{
    // The clip is larger than the 70,000 bytes after which one case closes the connection, so that
    // transfer breaks off with part of the data received.
    const std::string clip(200'000, 'v');
    const std::vector<DownloadCase> cases = {
        { "complete", { .body = clip }, true },
        { "not found", { .status = 404, .body = "error page" }, false },
        { "cut off halfway", { .body = clip, .closeAfterBytes = 70'000 }, false },
        { "too slow", { .body = clip, .delay = 2s }, false },
    };
    // Every outcome but the slow one runs twice, once into an empty folder and once over an old
    // file, because a failure must leave both as they were.
    for (bool existedBefore : { false, true }) {
        for (const auto& c : cases) {
            if (c.response.delay > 0s && existedBefore)
                continue; // one slow case is enough for the test's running time
            SCOPED_TRACE(std::string(c.name) + (existedBefore ? ", replacing a file" : ", new file"));
            // Each combination has a folder of its own, such as "complete-new" and "complete-old",
            // so leftovers of one cannot hide in the listing of another.
            const fs::path folder = dir / (std::string(c.name) + (existedBefore ? "-old" : "-new"));
            fs::create_directories(folder);
            const fs::path dest = folder / "clip.mp4";
            if (existedBefore)
                WriteFile(dest, "previous");
            server.Route("/clip.mp4", c.response);

            // The limit of 1 s is meant for the slow case, whose server waits 2 s; the others
            // answer without delay.
            HttpResult r = Get({ .url = server.Url("/clip.mp4"), .timeoutSeconds = 1, .destination = dest });

            EXPECT_EQ(r.Ok(), c.ok) << r.error;
            // Holds for each outcome: with a destination set, even the 404 page is not handed over
            // in body, unlike in a plain request.
            EXPECT_TRUE(r.body.empty());
            if (c.ok) {
                EXPECT_EQ(r.file, dest);
                EXPECT_EQ(ReadFile(dest), clip);
                // Files made by mkstemp have mode 0600 and keep it through a rename, so
                // readability by others is checked on the finished file.
                EXPECT_EQ(fs::status(dest).permissions() & fs::perms::others_read, fs::perms::others_read);
            } else {
                EXPECT_TRUE(r.file.empty());
                if (existedBefore) {
                    EXPECT_EQ(ReadFile(dest), "previous");
                }
            }
            // No temporary file is left behind either way.
            const bool fileThere = c.ok || existedBefore;
            // A failed download into a new folder must leave it empty; in the other cases clip.mp4
            // is the one name allowed.
            EXPECT_EQ(FilesIn(folder), fileThere ? std::set<std::string> { "clip.mp4" } : std::set<std::string> {});
        }
    }
}

TEST_F(HttpClientTest, DownloadCreatesMissingFoldersAndReadsFileUrls)
{
    WriteFile(dir / "shipped.mp4", "shipped bytes");
    // Neither "data" nor "videos" exists yet, so the download has to create both levels.
    const fs::path dest = dir / "data" / "videos" / "shipped.mp4";

    HttpResult r = Get({ .url = FileUrl(dir / "shipped.mp4"), .destination = dest });

    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(ReadFile(dest), "shipped bytes");
    EXPECT_EQ(FilesIn(dest.parent_path()), std::set<std::string> { "shipped.mp4" });
}

TEST_F(HttpClientTest, DownloadIntoAnUnwritablePlaceIsADataProcessingError)
{
    WriteFile(dir / "plain-file", "x");
    server.Route("/clip.mp4", { .body = "bytes" });

    // The parent of the destination is a regular file, so the target cannot be created. The server
    // itself answers normally, which is why the kind is DataProcessingError and not
    // ConnectionError.
    HttpResult r = Get({ .url = server.Url("/clip.mp4"), .destination = dir / "plain-file" / "clip.mp4" });

    EXPECT_EQ(r.kind, HttpResultKind::DataProcessingError);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(LastHttpEvent()["ok"], false);
}

// ---- delivery on the main thread

TEST_F(HttpClientTest, ResultsArriveOnlyWhenTheDispatcherDrains)
{
    const std::string body(50'000, 'b');
    server.Route("/data", { .body = body });
    int calls = 0;
    std::thread::id calledOn;
    HttpRequestId id = client->Send({ .url = server.Url("/data") }, [&](HttpResult r) {
        ++calls;
        calledOn = std::this_thread::get_id();
        EXPECT_EQ(r.body, body);
    });
    // No real request gets id 0.
    EXPECT_NE(id, 0u);
    EXPECT_GT(dispatcher.PendingWork(), 0);

    // From here to Drain nothing is delivered. Progress is tested for a value before it is read,
    // since an id the client does not know gives nullopt.
    ASSERT_TRUE(WaitWithoutDraining([&] { return client->Progress(id) && client->Progress(id)->done; }));
    HttpProgress progress = *client->Progress(id);
    EXPECT_EQ(progress.received, static_cast<int64_t>(body.size()));
    EXPECT_EQ(progress.total, static_cast<int64_t>(body.size()));
    // The transfer is complete, yet neither the callback nor the event has happened: both belong
    // to the drain on this thread.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(events.OfKind("http").empty());
    EXPECT_EQ(dispatcher.PendingWork(), 1) << "the queued result still counts as pending work";

    dispatcher.Drain();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(events.OfKind("http").size(), 1u);
    EXPECT_EQ(dispatcher.PendingWork(), 0);
    // Once delivered, the id is forgotten, so progress must be read before the drain that delivers
    // the result.
    EXPECT_EQ(client->Progress(id), std::nullopt);
}

TEST_F(HttpClientTest, ManyRequestsAtOnceEachCallBackOnce)
{
    constexpr int kCount = 24;
    // The delays cycle through 0, 50, 100 and 150 ms, so item 4 can finish before item 3 and
    // results need not arrive in the order sent.
    for (int i = 0; i < kCount; ++i)
        server.Route("/item/" + std::to_string(i),
            { .body = "item " + std::to_string(i), .delay = std::chrono::milliseconds(i % 4 * 50) });
    std::vector<int> calls(kCount, 0);
    // The index is captured by value because the loop has moved on by the time a callback runs;
    // calls is captured by reference and outlives the drain below.
    for (int i = 0; i < kCount; ++i)
        client->Send({ .url = server.Url("/item/" + std::to_string(i)) }, [&calls, i](HttpResult r) {
            EXPECT_EQ(r.body, "item " + std::to_string(i));
            ++calls[i];
        });

    ASSERT_TRUE(DrainUntil([&] { return dispatcher.PendingWork() == 0; }));

    // Counting per request catches one callback that runs twice while another is lost, which a
    // single total would miss.
    EXPECT_EQ(calls, std::vector<int>(kCount, 1));
    EXPECT_EQ(events.OfKind("http").size(), static_cast<size_t>(kCount));
}

// ---- cancellation

enum class CancelMoment { RightAfterSend, WhileTransferring, AfterFinishBeforeDrain };

TEST_F(HttpClientTest, CancelledRequestNeverCallsBackAndLeavesNoFile)
{
    server.Route("/quick", { .body = std::string(10'000, 'q') });
    server.Route("/slow", { .body = std::string(10'000, 's'), .delay = 2s });
    for (CancelMoment moment :
        { CancelMoment::RightAfterSend, CancelMoment::WhileTransferring, CancelMoment::AfterFinishBeforeDrain }) {
        SCOPED_TRACE(static_cast<int>(moment));
        const fs::path folder = dir / std::to_string(static_cast<int>(moment));
        // The slow route keeps the transfer open long enough to cancel it midway; the other two
        // moments use the quick one.
        const std::string path = moment == CancelMoment::WhileTransferring ? "/slow" : "/quick";
        // The server is shared by all three rounds, so the wait below must count from the requests
        // already seen.
        const size_t requestsBefore = server.Requests().size();
        bool called = false;

        HttpRequestId id = client->Send(
            { .url = server.Url(path), .destination = folder / "clip.mp4" }, [&](HttpResult) { called = true; });
        if (moment == CancelMoment::WhileTransferring) {
            // Without this wait the cancel could come before the request reached the server, which
            // would repeat the first case.
            ASSERT_TRUE(server.WaitForRequests(requestsBefore + 1));
        }
        if (moment == CancelMoment::AfterFinishBeforeDrain) {
            // At this point the result is already posted, so cancelling has to stop a callback
            // that is waiting in the queue.
            ASSERT_TRUE(WaitWithoutDraining([&] { return client->Progress(id)->done; }));
        }

        EXPECT_TRUE(client->Cancel(id));
        EXPECT_FALSE(client->Cancel(id)) << "a second cancel finds nothing outstanding";
        // 1500 ms is less than the 2 s delay of the slow route, so passing shows that the transfer
        // was cut short and did not run out.
        ASSERT_TRUE(DrainUntil([&] { return dispatcher.PendingWork() == 0; }, 1500ms))
            << "cancelling ends the pending work without waiting for the server";

        EXPECT_FALSE(called);
        EXPECT_EQ(client->Progress(id), std::nullopt);
        // The folder is not made in advance, and whether the client got as far as creating it
        // depends on the moment, so both a missing and an empty folder pass.
        EXPECT_TRUE(!fs::exists(folder) || FilesIn(folder).empty());
    }
    EXPECT_TRUE(events.OfKind("http").empty());
    EXPECT_FALSE(client->Cancel(12345)) << "unknown ids are harmless";
}

TEST_F(HttpClientTest, DestroyingTheClientDropsOutstandingRequests)
{
    server.Route("/slow", { .body = "late", .delay = 2s });
    server.Route("/quick", { .body = "done" });
    bool called = false;
    client->Send({ .url = server.Url("/slow") }, [&](HttpResult) { called = true; });
    HttpRequestId quick = client->Send({ .url = server.Url("/quick") }, [&](HttpResult) { called = true; });
    // Both requests must have reached the server and the quick one must be finished, so the client
    // is destroyed with one transfer running and one result queued.
    ASSERT_TRUE(server.WaitForRequests(2));
    ASSERT_TRUE(WaitWithoutDraining([&] { return client->Progress(quick)->done; }));

    client.reset();

    // The unfinished request gives up its share of the count at once. The posted one keeps its
    // share until the drain takes it off the queue, and then it must not call back.
    EXPECT_EQ(dispatcher.PendingWork(), 1) << "only the already posted, now inert, result is left";
    dispatcher.Drain();
    EXPECT_EQ(dispatcher.PendingWork(), 0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(events.OfKind("http").empty());
}

// ---- the offline switch

TEST_F(HttpClientTest, OfflineFailsWebRequestsButStillReadsLocalFiles)
{
    server.Route("/config.json", { .body = "{}" });
    WriteFile(dir / "local.txt", "local");

    client->SetOffline(true);
    HttpResult web = Get(server.Url("/config.json"));
    HttpResult local = Get(FileUrl(dir / "local.txt"));
    // The switch works in both directions: the same URL that just failed succeeds again on the
    // same client.
    client->SetOffline(false);
    HttpResult back = Get(server.Url("/config.json"));

    EXPECT_EQ(web.kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(web.error, "Cannot connect to destination host");
    EXPECT_EQ(web.status, 0);
    EXPECT_TRUE(local.Ok()) << local.error;
    EXPECT_EQ(local.body, "local");
    EXPECT_TRUE(back.Ok()) << back.error;
    // Two requests were made for this URL, and the count of 1 is the one sent after going back
    // online.
    EXPECT_EQ(server.RequestCount("/config.json"), 1) << "nothing reached the server while offline";
    // Events follow the order of the calls: web failed, local file read, web again.
    auto http = events.OfKind("http");
    ASSERT_EQ(http.size(), 3u);
    EXPECT_EQ(http[0]["ok"], false);
    EXPECT_EQ(http[1]["ok"], true);
    EXPECT_EQ(http[2]["ok"], true);
}

TEST_F(HttpClientTest, GoingOfflineEndsRequestsInFlight)
{
    server.Route("/slow.mp4", { .body = "late", .delay = 2s });
    const fs::path dest = dir / "slow.mp4";
    std::optional<HttpResult> got;
    client->Send({ .url = server.Url("/slow.mp4"), .destination = dest }, [&](HttpResult r) { got = std::move(r); });
    // The request must be under way before the switch is thrown, otherwise this would test a
    // request that never started.
    ASSERT_TRUE(server.WaitForRequests(1));

    client->SetOffline(true);

    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    // Unlike a cancel, going offline does deliver a result, with the same error as a refused
    // connection.
    EXPECT_EQ(got->kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(got->error, "Cannot connect to destination host");
    // The destination lies directly in dir, so an empty listing rules out both a partial clip and
    // a temporary file.
    EXPECT_TRUE(FilesIn(dir).empty());
}

// ---- blocking use from tools

TEST_F(HttpClientTest, FetchBlocksWithoutTheDispatcher)
{
    server.Route("/sheet.tsv", { .body = "id\tname\n1\tWoodknocker\n" });
    WriteFile(dir / "cache.tsv", "cached");

    HttpResult sheet = HttpClient::Fetch(server.Url("/sheet.tsv"), 5);
    HttpResult missing = HttpClient::Fetch(server.Url("/nope"));
    // Fetch takes file URLs as well, so a tool can read a cached copy through the same call.
    HttpResult cached = HttpClient::Fetch(FileUrl(dir / "cache.tsv"));
    client->SetOffline(true);
    // Fetch is static and knows nothing of this client's switch, so it still reaches the server.
    HttpResult whileOffline = HttpClient::Fetch(server.Url("/sheet.tsv"));

    EXPECT_TRUE(sheet.Ok()) << sheet.error;
    EXPECT_EQ(sheet.body, "id\tname\n1\tWoodknocker\n");
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(cached.body, "cached");
    EXPECT_TRUE(whileOffline.Ok()) << "the switch belongs to the app's client";
    // The calls returned their results directly, so they leave no pending work in the dispatcher
    // and no events in the log.
    EXPECT_EQ(dispatcher.PendingWork(), 0);
    EXPECT_TRUE(events.OfKind("http").empty());
}

} // namespace
} // namespace wp
