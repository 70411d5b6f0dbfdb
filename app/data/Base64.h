#pragma once
#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (alphabet A-Z a-z 0-9 + /, padded with "="), the form of stored records; the
// coding itself is OpenSSL's.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Nothing when the text is not valid padded Base64 (wrong length, foreign character, bad
    // padding). White space is not accepted.
    static std::optional<std::string> Decode(std::string_view text);
};
