/*
 * Fetches a JSON document over HTTP and serves its members as configuration values, with
 * app-supplied defaults behind them. A fetch is first answered from cache age or throttling if
 * possible; otherwise a request goes out, its body is parsed in the request's check hook, and
 * Finish records the outcome. A fetched document stays invisible to GetValue until ActivateAsync
 * moves it into place. Everything mutable sits in one shared State, whose weak references also
 * tell late callbacks whether the service still exists.
 */
#include "engine/platform/HttpRemoteConfig.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>

namespace wp {

struct HttpRemoteConfig::State {
    nlohmann::json defaults = nlohmann::json::object();
    nlohmann::json fetched {};           // the last fetched document, until activated
    nlohmann::json active = nlohmann::json::object();
    bool hasFetched { false };
    int open { 0 };                       // requests in flight
    // Stays true after activation clears hasFetched, so the cache test in FetchAsync still knows
    // that fetchTime is meaningful.
    bool hasSucceeded { false };
    bool throttled { false };
    RemoteFetchInfo info {};
};

namespace {

// Seconds since the epoch of an HTTP date. Recipients must take all three forms HTTP has had
// (IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT" and
// asctime "Sun Nov  6 08:49:37 1994"); libcurl's date parser knows them all.
std::optional<int64_t> ParseHttpDate(const std::string& text)
{
    // curl_getdate returns -1 for text it cannot parse, which becomes an empty optional here.
    time_t t = curl_getdate(text.c_str(), nullptr);
    if (t == -1)
        return std::nullopt;
    return static_cast<int64_t>(t);
}

// How long the server asks us to wait. Dates are compared with the response's own Date header,
// so neither clock's time zone nor its error matters.
int ThrottleSeconds(const HttpResult& result)
{
    auto header = result.Header("Retry-After");
    if (!header)
        return HttpRemoteConfig::DefaultThrottleSeconds;
    std::string value = *header;
    // Surrounding whitespace has to go first, since a single blank would fail the all-digits test
    // below.
    value.erase(value.begin(), std::find_if(value.begin(), value.end(), [](unsigned char c) { return !std::isspace(c); }));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    int64_t seconds = -1;
    if (!value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // Ten or more digits go straight to the maximum, because std::stoll throws on values out
        // of range. "120" gives 120, while "9999999999" gives 86400.
        seconds = value.size() > 9 ? HttpRemoteConfig::MaxThrottleSeconds : std::stoll(value);
    } else if (auto until = ParseHttpDate(value)) {
        auto date = result.Header("Date");
        auto sent = date ? ParseHttpDate(*date) : std::nullopt;
        // With a Date of 08:49:37 and a Retry-After of 08:51:37 the wait is 120 s; a moment
        // already past gives 0. Without a readable Date, seconds stays -1 and the default applies.
        if (sent)
            seconds = std::max<int64_t>(0, *until - *sent);
    }
    if (seconds < 0)
        return HttpRemoteConfig::DefaultThrottleSeconds;
    return static_cast<int>(std::min<int64_t>(seconds, HttpRemoteConfig::MaxThrottleSeconds));
}

} // namespace

HttpRemoteConfig::HttpRemoteConfig(std::shared_ptr<HttpClient> http, MainThreadDispatcher& dispatcher, UrlSource url,
    Clock clock, int timeoutSeconds)
    : _http(std::move(http))
    , _dispatcher(dispatcher)
    , _url(std::move(url))
    , _clock(std::move(clock))
    , _timeoutSeconds(timeoutSeconds)
    , _state(std::make_shared<State>())
{
}

// Callbacks of requests still in flight hold only a weak reference to the state, so they find
// nothing to do once the service is gone.
HttpRemoteConfig::~HttpRemoteConfig() = default;

DateTime HttpRemoteConfig::Now() const
{
    if (_clock)
        return _clock();
    return Runtime::HasCurrent() ? Runtime::Current().Now() : DateTime {};
}

void HttpRemoteConfig::SetDefaults(const nlohmann::json& defaults)
{
    // Replaces the earlier defaults rather than merging with them; anything but an object leaves
    // none.
    _state->defaults = defaults.is_object() ? defaults : nlohmann::json::object();
}

void HttpRemoteConfig::Later(FetchCallback onDone, RemoteFetchState state)
{
    std::weak_ptr<State> alive = _state;
    _dispatcher.Post([alive, onDone = std::move(onDone), state] {
        if (alive.lock() && onDone)
            onDone(state);
    });
}

void HttpRemoteConfig::FetchAsync(int cacheExpirationSeconds, FetchCallback onDone)
{
    State& s = *_state;
    const DateTime now = Now();
    // An expiration of zero or less skips the cache. With 3600, a success at 12:00 answers calls
    // until just before 13:00 without a request, and this comes before the throttling test, so a
    // fresh enough document completes even while throttled.
    if (cacheExpirationSeconds > 0 && s.hasSucceeded && now < s.info.fetchTime.AddSeconds(cacheExpirationSeconds)) {
        Later(std::move(onDone), RemoteFetchState::Completed);
        return;
    }
    if (s.throttled && now < s.info.throttledEndTime) {
        s.info.lastFetchStatus = RemoteLastFetchStatus::Failure;
        s.info.lastFetchFailureReason = RemoteFetchFailureReason::Throttled;
        Later(std::move(onDone), RemoteFetchState::Faulted);
        return;
    }
    const std::string url = _url ? _url() : std::string {};
    if (url.empty() || !_http) {
        Log::Warning("Remote configuration has no URL to fetch from.");
        s.info.lastFetchStatus = RemoteLastFetchStatus::Failure;
        s.info.lastFetchFailureReason = RemoteFetchFailureReason::Error;
        s.info.failureDetail = "no URL to fetch from";
        Later(std::move(onDone), RemoteFetchState::Faulted);
        return;
    }
    ++s.open;
    std::weak_ptr<State> alive = _state;
    // Filled on the worker thread before the result is posted, read on the main thread after.
    auto parsed = std::make_shared<nlohmann::json>();
    HttpRequest request { .url = url, .timeoutSeconds = _timeoutSeconds, .maxBytes = _maxBytes };
    // Captures only the shared parse target, never the service, which may be destroyed while the
    // worker runs. Parsing with exceptions off yields a discarded value for bad JSON, and the
    // check still succeeds, leaving Finish to reject it as a non-object.
    request.check = [parsed](const std::string& body, const std::filesystem::path&) -> Expected<void> {
        *parsed = nlohmann::json::parse(body, nullptr, false);
        return {};
    };
    _http->Send(std::move(request), [this, alive, parsed, onDone = std::move(onDone)](HttpResult result) {
        // The raw this may be used only after this test: the service holds the lasting strong
        // reference to its state, so an expired one means it is gone.
        if (!alive.lock())
            return;
        Finish(result, std::move(*parsed), onDone);
    });
}

void HttpRemoteConfig::Finish(const HttpResult& result, nlohmann::json document, const FetchCallback& onDone)
{
    State& s = *_state;
    --s.open;
    RemoteFetchState state = RemoteFetchState::Faulted;
    // Failure is assumed first; the success and 429 branches below overwrite only what differs. A
    // failed fetch leaves an earlier fetched document and fetchTime untouched.
    s.info.lastFetchStatus = RemoteLastFetchStatus::Failure;
    s.info.lastFetchFailureReason = RemoteFetchFailureReason::Error;
    s.info.failureDetail = result.error;
    if (result.Ok()) {
        if (document.is_object()) {
            s.fetched = std::move(document);
            s.hasFetched = true;
            s.hasSucceeded = true;
            s.throttled = false;
            s.info.lastFetchStatus = RemoteLastFetchStatus::Success;
            s.info.lastFetchFailureReason = RemoteFetchFailureReason::Invalid;
            s.info.failureDetail.clear();
            s.info.fetchTime = Now();
            state = RemoteFetchState::Completed;
        } else {
            Log::Warning("Remote configuration at {} is not a JSON object.", result.url);
            s.info.failureDetail = "the document is not a JSON object";
        }
    } else if (result.status == 429) {
        s.throttled = true;
        s.info.lastFetchFailureReason = RemoteFetchFailureReason::Throttled;
        s.info.throttledEndTime = Now().AddSeconds(ThrottleSeconds(result));
    }
    // Runs last, once the state is complete, so the callback can call Info or ActivateAsync and
    // see this result.
    if (onDone)
        onDone(state);
}

void HttpRemoteConfig::ActivateAsync(std::function<void(bool)> done)
{
    State& s = *_state;
    // Compared before the move empties fetched. A refetched document equal to the active one
    // reports false, as does a call with nothing fetched.
    const bool changed = s.hasFetched && s.fetched != s.active;
    if (s.hasFetched) {
        s.active = std::move(s.fetched);
        s.fetched = nullptr;
        s.hasFetched = false;
    }
    if (done) {
        std::weak_ptr<State> alive = _state;
        _dispatcher.Post([alive, done = std::move(done), changed] {
            if (alive.lock())
                done(changed);
        });
    }
}

RemoteFetchInfo HttpRemoteConfig::Info() const
{
    RemoteFetchInfo info = _state->info;
    // Only the returned copy is marked Pending, so the stored outcome survives; counting requests
    // keeps it Pending until the last overlapping one finishes.
    if (_state->open > 0)
        info.lastFetchStatus = RemoteLastFetchStatus::Pending;
    return info;
}

RemoteConfigValue HttpRemoteConfig::GetValue(const std::string& key) const
{
    // Activation replaces the whole document, so a key dropped from the newer one falls back to
    // its default, and a key in neither gives an empty RemoteConfigValue.
    if (auto it = _state->active.find(key); it != _state->active.end())
        return { *it, RemoteValueSource::Remote };
    if (auto it = _state->defaults.find(key); it != _state->defaults.end())
        return { *it, RemoteValueSource::Default };
    return {};
}

} // namespace wp
