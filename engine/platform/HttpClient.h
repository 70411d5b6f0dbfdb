#pragma once
#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResult.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wp {

// GET requests of http://, https:// and file:// URLs, performed on one worker thread.
//
// Results reach app code only through the main-thread dispatcher: the callback runs on the thread
// that drains it, at the start of a frame, never inside Send. While a request is outstanding it
// counts as a pending dispatcher job, so the automation `settle` command (and the headless demo
// tour, before each frame) waits for it. When a result is delivered an `http` event (url, ok,
// status) is emitted just before the callback.
//
// Cancellation drops a request: once Cancel has returned on the main thread, its callback never
// runs and no `http` event is emitted for it; a cancelled download leaves no file behind.
// Destroying the client cancels everything still outstanding. The dispatcher and the event log
// must outlive the client.
//
// Safety: TLS peers and host names are always verified; only http, https and file are spoken, and
// redirects are followed only to http and https, so a server cannot send the client to a local file
// or to another protocol.
class HttpClient {
public:
    using Callback = std::function<void(HttpResult)>;

    HttpClient(MainThreadDispatcher& dispatcher, EventLog& events);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request and returns at once.
    HttpRequestId Send(HttpRequest request, Callback onDone);
    // True when the request was still outstanding (its callback will now not run).
    bool Cancel(HttpRequestId id);
    // Nothing once the result has been delivered or the request was cancelled.
    std::optional<HttpProgress> Progress(HttpRequestId id) const;

    // While offline every http(s) request, including those in flight, ends as a connection error
    // ("Cannot connect to destination host", status 0) without touching the network. file:// URLs
    // read local files and keep working, as they do on a phone without network.
    void SetOffline(bool offline);
    bool Offline() const;

    // Blocking GET for command-line tools: no dispatcher, no events, not affected by SetOffline.
    static HttpResult Fetch(const std::string& url, int timeoutSeconds = 0);

private:
    struct Transfer;
    struct Registry;
    class Worker;

    std::shared_ptr<Registry> _registry;
    std::unique_ptr<Worker> _worker;
    MainThreadDispatcher& _dispatcher;
    std::atomic<HttpRequestId> _nextId { 0 };
};

} // namespace wp
