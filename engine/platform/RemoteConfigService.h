#pragma once
#include "engine/core/DateTime.h"
#include "engine/platform/RemoteConfigValue.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace wp {

// How the request of a fetch ended (the state of the fetch task).
enum class RemoteFetchState { Completed, Faulted, Canceled };

enum class RemoteLastFetchStatus { Success, Failure, Pending };
// Why the last fetch failed; Invalid when no reason is known (no fetch has failed yet).
enum class RemoteFetchFailureReason { Invalid, Throttled, Error };

struct RemoteFetchInfo {
    RemoteLastFetchStatus lastFetchStatus { RemoteLastFetchStatus::Failure };
    RemoteFetchFailureReason lastFetchFailureReason { RemoteFetchFailureReason::Invalid };
    // Local wall-clock time of the last successful fetch.
    DateTime fetchTime {};
    // Local wall-clock time until which the server asked not to be asked again.
    DateTime throttledEndTime {};
    // What went wrong in the last failed fetch, in words ("Request timeout", "HTTP/1.1 503 Service
    // Unavailable", a body over the limit, not a JSON object); empty when nothing is known.
    std::string failureDetail {};
};

// Remote configuration: defaults set by the app, values fetched from a server, activated when the
// app says so. Results are delivered on the main thread, never inside the call that started them.
class RemoteConfigService {
public:
    using FetchCallback = std::function<void(RemoteFetchState)>;

    virtual ~RemoteConfigService() = default;

    // An object of key -> boolean, number or text; replaces earlier defaults.
    virtual void SetDefaults(const nlohmann::json& defaults) = 0;
    // Fetches unless the last successful fetch is younger than cacheExpirationSeconds (0: always).
    virtual void FetchAsync(int cacheExpirationSeconds, FetchCallback onDone) = 0;
    // Makes the fetched values the ones GetValue answers with. The switch happens before this
    // returns; done (optional) runs on the main thread with whether anything new was activated.
    virtual void ActivateAsync(std::function<void(bool)> done = {}) = 0;
    virtual RemoteFetchInfo Info() const = 0;
    // The activated remote value, else the default, else an empty static value.
    virtual RemoteConfigValue GetValue(const std::string& key) const = 0;
};

} // namespace wp
