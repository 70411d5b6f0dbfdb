/*
 * Walks UTF-8 text one sequence at a time for counting, cutting, trimming, lowercasing and repair.
 * SequenceLength is the gatekeeper: it returns 0 for a malformed start, and Decode may run only on
 * a length it has approved. The walking functions then advance by that length, or by one byte
 * where it was 0, so they always make progress on broken text. TruncateUtf8 skips this check and
 * looks at continuation bits alone, which is why it needs valid input.
 */
#include "engine/core/Utf8.h"

#include <cwctype>
#include <locale>

namespace wp {

namespace {

    // Length of the valid sequence starting at i, or 0.
    size_t SequenceLength(const std::string& s, size_t i)
    {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char c = b(i);
        if (c < 0x80)
            return 1;
        size_t n = 0;
        unsigned int cp = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; a
        // continuation byte or anything above 0xF4 falls through to 0 as well.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        } else {
            return 0;
        }
        // Must come before the loop below, which reads up to n - 1 bytes past i.
        if (i + n > s.size())
            return 0;
        for (size_t k = 1; k < n; ++k) {
            if ((b(i + k) & 0xC0) != 0x80)
                return 0;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // Rejects what the lead byte alone cannot rule out: E0 80 80 is an overlong 0, ED A0 80 is
        // the surrogate 0xD800, and F4 90 80 80 is 0x110000.
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return 0;
        return n;
    }

    // Decodes the valid sequence of length n at i.
    char32_t Decode(const std::string& s, size_t i, size_t n)
    {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        if (n == 1)
            return b(i);
        char32_t cp = b(i) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (b(i + k) & 0x3F);
        return cp;
    }

    // Appends cp as one to four bytes, the inverse of Decode. It checks nothing, so a surrogate or
    // an oversized value would be written out as malformed text.
    void Encode(char32_t cp, std::string& out)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool IsWhite(char32_t c)
    {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
            || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }

    // Steps over one character: a valid sequence, or a lone bad byte.
    size_t Step(const std::string& s, size_t i)
    {
        size_t n = SequenceLength(s, i);
        return n == 0 ? 1 : n;
    }

} // namespace

size_t CountCodePoints(const std::string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += Step(text, i))
        ++count;
    return count;
}

// A count beyond the end of the text returns all of it.
std::string FirstCodePoints(const std::string& text, size_t count)
{
    size_t i = 0;
    for (size_t k = 0; k < count && i < text.size(); ++k)
        i += Step(text, i);
    return text.substr(0, i);
}

std::string TrimWhitespace(const std::string& text)
{
    size_t begin = 0, end = 0;
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        bool white = n != 0 && IsWhite(Decode(text, i, n));
        size_t step = n == 0 ? 1 : n;
        // A malformed byte counts as visible text, so it is kept at either end. For " a b " begin
        // stays at 1 while end moves to 2 and then 4, leaving "a b".
        if (!white) {
            if (!any)
                begin = i;
            any = true;
            end = i + step;
        }
        i += step;
    }
    return any ? text.substr(begin, end - begin) : std::string();
}

std::string ToLowerInvariant(const std::string& text)
{
    // The C.UTF-8 locale carries the full Unicode case tables, whatever the user's locale is.
    static const std::locale unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    // The facet belongs to the locale; the reference stays good because the static locale is never
    // destroyed while calls run.
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(unicode);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        if (n == 0) {
            // Malformed bytes pass through unchanged rather than being repaired.
            out += text[i++];
            continue;
        }
        Encode(static_cast<char32_t>(ctype.tolower(static_cast<wchar_t>(Decode(text, i, n)))), out);
        i += n;
    }
    return out;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        if (n == 0) {
            // One replacement per bad byte, so a truncated E2 82 yields two of them and the result
            // can outgrow the reserved size.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string TruncateUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte left out. If it is a continuation byte, the cut would split a
    // character, so back up to its lead byte: 61 C3 A9 with maxBytes 2 goes from end 2 to 1 and
    // keeps only "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace wp
