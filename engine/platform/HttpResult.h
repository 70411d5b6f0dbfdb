#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wp {

enum class HttpResultKind {
    Success,
    // Could not connect, time limit reached, connection lost, offline, missing file:// file.
    ConnectionError,
    // The server answered with a status of 400 or more; error is "HTTP/1.1 {code} {reason}".
    ProtocolError,
    // The response arrived but could not be stored or decoded (disk full, bad encoding).
    DataProcessingError,
};

struct HttpResult {
    HttpResultKind kind { HttpResultKind::Success };
    std::string url {};
    // HTTP status of the last response; 0 when none arrived and for file:// URLs.
    int status { 0 };
    // Empty on success.
    std::string error {};
    // The received bytes when the request had no destination (also kept for protocol errors).
    std::string body {};
    // The written file when a download succeeded; empty otherwise.
    std::filesystem::path file {};
    // Headers of the last response (after redirects), in arrival order.
    std::vector<std::pair<std::string, std::string>> headers {};

    bool Ok() const { return kind == HttpResultKind::Success; }
    // Value of the last header with this name, compared case-insensitively.
    std::optional<std::string> Header(std::string_view name) const;
};

// Standard reason phrase of an HTTP status code ("Not Found" for 404); nullptr when the code has
// none registered.
const char* HttpReasonPhrase(int status);

} // namespace wp
