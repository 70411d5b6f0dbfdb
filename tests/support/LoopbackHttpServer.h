#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wp::test {

// What the server answers on one route.
struct LoopbackResponse {
    int status { 200 };
    // Empty: a standard phrase for the common codes.
    std::string reason {};
    // Sent as given; Content-Length and "Connection: close" are always added.
    std::vector<std::pair<std::string, std::string>> headers {};
    std::string body {};
    // Waits this long after reading the request before sending anything. Cut short when the
    // server stops, so a test never waits for a delay it no longer needs.
    std::chrono::milliseconds delay { 0 };
    // Sends only this many body bytes (Content-Length still announces the whole body) and then
    // closes the connection: a transfer cut off halfway.
    std::optional<size_t> closeAfterBytes {};
    // Sends no Content-Length and the body over and over until the client hangs up (or the
    // server stops): an answer that never ends.
    bool endless { false };
};

// One request as the server received it.
struct LoopbackRequest {
    std::string method {};
    std::string target {}; // as sent, with the query: "/config?v=2"
    std::string path {};   // target without the query
    std::vector<std::pair<std::string, std::string>> headers {};
    std::string body {};

    // Value of the first header with this name, compared case-insensitively.
    std::optional<std::string> Header(std::string_view name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests that need a real server:
//
//     wp::test::LoopbackHttpServer server;
//     server.Route("/config.json", { .body = R"({"interval":30})" });
//     server.Route("/busy", { .status = 429, .headers = { { "Retry-After", "120" } } });
//     server.Route("/slow.mp4", { .body = bytes, .delay = std::chrono::seconds(2) });
//     client.Send({ .url = server.Url("/config.json") }, ...);
//     EXPECT_EQ(server.RequestCount("/config.json"), 1);
//
// It listens from construction until destruction. Every connection is served on its own thread,
// one request per connection ("Connection: close"), so a delayed route never holds up the others.
// Routes match the path exactly (the query is ignored) and may be set or replaced at any time;
// an unknown path answers 404. All members are thread-safe.
class LoopbackHttpServer {
public:
    // Runs on the connection's thread; for answers that change from one request to the next.
    using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return _port; }
    // "http://127.0.0.1:{port}" followed by path.
    std::string Url(std::string_view path = "/") const;

    void Route(std::string path, LoopbackResponse response);
    void Route(std::string path, Handler handler);

    // Requests received so far, in arrival order (recorded before any delay).
    std::vector<LoopbackRequest> Requests() const;
    int RequestCount(std::string_view path) const;
    // True once at least count requests have arrived; false after timeout.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // text compressed in the gzip format, for answers sent with "Content-Encoding: gzip".
    static std::string Gzip(std::string_view text);

    // A loopback URL where nothing listens, so connecting is refused.
    static std::string RefusedUrl(std::string_view path = "/");

private:
    void AcceptLoop();
    void Serve(int fd);
    bool ReadRequest(int fd, LoopbackRequest& request);
    LoopbackResponse Answer(const LoopbackRequest& request);
    // False when the server stopped during the wait.
    bool WaitUnlessStopping(std::chrono::milliseconds duration);
    bool Stopping() const;

    int _listenFd { -1 };
    int _wakeRead { -1 };
    int _wakeWrite { -1 };
    uint16_t _port { 0 };
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping { false };
    std::map<std::string, Handler, std::less<>> _routes;
    std::vector<LoopbackRequest> _requests;
    std::vector<std::thread> _connections;
};

} // namespace wp::test
