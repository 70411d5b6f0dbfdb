#pragma once
#include <string>

namespace wp {

// The text with every byte sequence that is not valid UTF-8 (stray continuation bytes, truncated
// or overlong sequences, surrogates, code points past U+10FFFF) replaced by U+FFFD. Typed and
// stored names go through it so that JSON writers never meet broken text.
std::string ValidUtf8(const std::string& text);

// The longest prefix of a valid UTF-8 text that fits in maxBytes without cutting a character.
std::string TruncateUtf8(const std::string& text, size_t maxBytes);

} // namespace wp
