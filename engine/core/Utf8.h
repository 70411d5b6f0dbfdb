#pragma once
#include <string>

namespace wp {

// The text with every byte sequence that is not valid UTF-8 (stray continuation bytes, truncated
// or overlong sequences, surrogates, code points past U+10FFFF) replaced by U+FFFD. Typed and
// stored names go through it so that JSON writers never meet broken text.
std::string ValidUtf8(const std::string& text);

// The longest prefix of a valid UTF-8 text that fits in maxBytes without cutting a character.
std::string TruncateUtf8(const std::string& text, size_t maxBytes);

// Characters (code points) of a UTF-8 text; a byte that starts no valid sequence counts as one.
size_t CountCodePoints(const std::string& text);
// The first count characters of a UTF-8 text, never cutting one.
std::string FirstCodePoints(const std::string& text, size_t count);
// The text without leading and trailing Unicode white space (U+0009-000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string TrimWhitespace(const std::string& text);
// Lower case by the invariant Unicode rules (Vietnamese letters included).
std::string ToLowerInvariant(const std::string& text);

} // namespace wp
