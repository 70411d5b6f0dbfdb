#pragma once
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/RemoteConfigService.h"

#include <functional>
#include <memory>

namespace wp {

// Remote configuration read from one JSON document: an object whose members are the keys, with
// boolean, number or text values, e.g. {"ads_interval": 40, "show_mrec": false}. The document is
// fetched with the HTTP client from the URL the app's settings name (file:// for the copy shipped
// with the content, http(s):// in production and tests).
//
// Outcomes: a 2xx answer holding a JSON object succeeds; HTTP 429 means throttled until the time
// its Retry-After header names (seconds or an HTTP date; 60 s when it names none), and fetches
// asked for before then fail at once without a request; anything else (no connection, other
// statuses, a document that is not an object, one over the size limit) is a failure with reason
// Error, its cause in Info().failureDetail. The document is parsed on the HTTP worker thread, so
// a large answer never holds up a frame. While a request is open, Info() reports the last fetch
// as Pending.
class HttpRemoteConfig : public RemoteConfigService {
public:
    using UrlSource = std::function<std::string()>;
    using Clock = std::function<DateTime()>;

    static constexpr int DefaultTimeoutSeconds = 30;
    static constexpr int DefaultThrottleSeconds = 60;
    // Longest throttling honoured, so a bad header cannot silence the configuration for good.
    static constexpr int MaxThrottleSeconds = 24 * 3600;
    // Largest document read; a longer answer is cut off and the fetch fails.
    static constexpr int64_t DefaultMaxBytes = 1024 * 1024;

    // url is read at each fetch, so a changed setting applies to the next one. clock gives the
    // local wall-clock time (fetch and throttling times); without one the current runtime's
    // clock is used.
    HttpRemoteConfig(std::shared_ptr<HttpClient> http, MainThreadDispatcher& dispatcher, UrlSource url,
        Clock clock = {}, int timeoutSeconds = DefaultTimeoutSeconds);
    ~HttpRemoteConfig() override;

    // Largest document read, in bytes (DefaultMaxBytes unless set); applies to the next fetch.
    void SetMaxBytes(int64_t bytes) { _maxBytes = bytes; }

    void SetDefaults(const nlohmann::json& defaults) override;
    void FetchAsync(int cacheExpirationSeconds, FetchCallback onDone) override;
    void ActivateAsync(std::function<void(bool)> done = {}) override;
    RemoteFetchInfo Info() const override;
    RemoteConfigValue GetValue(const std::string& key) const override;

private:
    struct State;

    DateTime Now() const;
    // document: what the worker thread parsed from the body (discarded when not an object).
    void Finish(const HttpResult& result, nlohmann::json document, const FetchCallback& onDone);
    // Runs onDone(state) on the main thread in a later frame, unless this service is gone by then.
    void Later(FetchCallback onDone, RemoteFetchState state);

    std::shared_ptr<HttpClient> _http;
    MainThreadDispatcher& _dispatcher;
    UrlSource _url;
    Clock _clock;
    int _timeoutSeconds;
    int64_t _maxBytes { DefaultMaxBytes };
    std::shared_ptr<State> _state;
};

} // namespace wp
