#pragma once
#include "engine/core/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Longest body accepted, in bytes as received (after any content decoding); 0 means no limit.
    // A longer answer is cut off as soon as it passes the limit and fails as a data processing
    // error, so neither memory nor the disk fills up with it.
    int64_t maxBytes { 0 };
    // Runs on the worker thread once a successful body is complete: body is the received text
    // (empty for a download), file the download's temporary file (empty for a body in memory).
    // An error fails the request with its text as a data processing error, and a download is
    // then removed instead of renamed. Lets callers check or parse what arrived without holding
    // up the frame.
    std::function<Expected<void>(const std::string& body, const std::filesystem::path& file)> check {};
};

// Bytes received so far; total is 0 while the size is unknown.
struct HttpProgress {
    int64_t received { 0 };
    int64_t total { 0 };
    // The transfer has ended and its result waits for the next dispatcher drain.
    bool done { false };
};

} // namespace wp
