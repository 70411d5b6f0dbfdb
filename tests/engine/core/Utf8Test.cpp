/*
 * Checks ValidUtf8 and TruncateUtf8 against fixed byte strings: well-formed text must pass
 * unchanged, each byte that belongs to no valid sequence must turn into its own replacement
 * character, and shortening to a byte limit must leave only whole characters.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

using namespace wp;

TEST(Utf8Test, BrokenSequencesBecomeReplacementCharacters)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        { "plain", "plain" },
        { "Xin ch\xC3\xA0o \xF0\x9F\x98\x80", "Xin ch\xC3\xA0o \xF0\x9F\x98\x80" }, // à and an emoji stay
        { "a\xFF" "b", "a" + r + "b" },                                              // never a lead byte
        { "\x80" "x", r + "x" },                                                   // stray continuation
        { "end\xE1\xBA", "end" + r + r },                                          // cut short
        { "\xC0\xAF", r + r },                                                     // overlong '/'
        { "\xED\xA0\x80", r + r + r },                                             // surrogate
        { "\xF4\x90\x80\x80", r + r + r + r },                                     // past U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}

TEST(Utf8Test, TruncationNeverCutsACharacter)
{
    const std::string text = "a\xC3\xA0\xE1\xBA\xA1"; // a à ạ: 1 + 2 + 3 bytes
    EXPECT_EQ(TruncateUtf8(text, 10), text);
    EXPECT_EQ(TruncateUtf8(text, 6), text);
    // The last character takes bytes 4 to 6, so a limit of 5 drops it whole and leaves 3 bytes. A
    // limit of 2 likewise falls inside à and leaves 1.
    EXPECT_EQ(TruncateUtf8(text, 5), "a\xC3\xA0");
    EXPECT_EQ(TruncateUtf8(text, 2), "a");
    EXPECT_EQ(TruncateUtf8(text, 0), "");
}
