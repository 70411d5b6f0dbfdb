#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace wp {

// Identifies one request sent through HttpClient. 0 is never a request; ids are not reused, so a
// stale id is harmless (Cancel and Progress simply no longer find it).
using HttpRequestId = uint64_t;

// A GET of an http://, https:// or file:// URL.
struct HttpRequest {
    std::string url {};
    // Limit for the whole request (connect, redirects, transfer) in whole seconds; 0 means none.
    int timeoutSeconds { 0 };
    // Empty: the body is kept in memory (HttpResult::body). Otherwise the body is streamed to a
    // temporary file next to this path and renamed onto it when the successful result is delivered,
    // so a failed or cancelled download leaves the destination as it was and the file appears in
    // the same frame as the callback. Missing folders are created.
    std::filesystem::path destination {};
};

// Bytes received so far; total is 0 while the size is unknown.
struct HttpProgress {
    int64_t received { 0 };
    int64_t total { 0 };
    // The transfer has ended and its result waits for the next dispatcher drain.
    bool done { false };
};

} // namespace wp
