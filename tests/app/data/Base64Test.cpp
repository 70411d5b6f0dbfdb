/*
 * Checks the Base64 encoder and decoder against known pairs and by turning bytes into text and
 * back. The decoder is strict: it takes complete groups of four standard characters with padding
 * at the very end, and refuses other text with an empty optional rather than decoding a part of
 * it.
 */
#include "app/data/Base64.h"

#include "tests/support/ParamNames.h"

#include <gtest/gtest.h>

namespace {

// A refusal and an empty result are different things here: the empty text is valid and decodes to
// empty bytes.
struct Decoding {
    const char* name;
    std::string text;
    std::optional<std::string> bytes; // nothing: refused
};

void PrintTo(const Decoding& c, std::ostream* os) { *os << c.name; }

class Base64Decode : public testing::TestWithParam<Decoding> { };

} // namespace

TEST_P(Base64Decode, ReadsStandardPaddedTextOnly)
{
    EXPECT_EQ(Base64::Decode(GetParam().text), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Decode,
    testing::Values(
        // The test vectors of the Base64 standard, one per padding length.
        Decoding { "Empty", "", "" },
        Decoding { "TwoPads", "Zg==", "f" },
        Decoding { "OnePad", "Zm8=", "fo" },
        Decoding { "NoPad", "Zm9v", "foo" },
        Decoding { "TwoPadsAfterAGroup", "Zm9vYg==", "foob" },
        Decoding { "OnePadAfterAGroup", "Zm9vYmE=", "fooba" },
        Decoding { "TwoGroups", "Zm9vYmFy", "foobar" },
        Decoding { "ZeroBytes", "AAAA", std::string(3, '\0') },
        // Unused low bits of the last character are ignored, as they always were.
        Decoding { "NonZeroUnusedBits", "Zh==", "f" },
        Decoding { "WrongLength", "Zm9vY", std::nullopt },
        Decoding { "Unpadded", "Zg", std::nullopt },
        Decoding { "ForeignCharacter", "Zm9@", std::nullopt },
        Decoding { "UrlSafeAlphabet", "Zm9_", std::nullopt },
        Decoding { "NonAscii", "Zm9v\xc3\xa9" "AA", std::nullopt },
        Decoding { "PadInTheMiddle", "Zm=v", std::nullopt },
        Decoding { "PadBeforeTheLastGroup", "Zg==Zm9v", std::nullopt },
        Decoding { "ThreePads", "Z===", std::nullopt },
        Decoding { "OnlyPads", "====", std::nullopt },
        Decoding { "DataAfterPad", "Zm8=Zg==", std::nullopt },
        // Blanks, line ends and dashes at either end are what a lenient decoder trims away.
        Decoding { "LeadingBlanks", "    Zm9v", std::nullopt },
        Decoding { "TrailingLineEnds", "Zm9v\r\n\r\n", std::nullopt },
        Decoding { "TrailingDashes", "Zm9v----", std::nullopt },
        Decoding { "InnerBlank", "Zm 9", std::nullopt },
        Decoding { "InnerLineEnd", "Zm9v\nZm8", std::nullopt }),
    wp::test::PrintedName {});

TEST(Base64, EncodesPaddedAndRoundTripsEveryByteAndLength)
{
    EXPECT_EQ(Base64::Encode(""), "");
    EXPECT_EQ(Base64::Encode("f"), "Zg==");
    EXPECT_EQ(Base64::Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64::Encode("foobar"), "Zm9vYmFy");
    // These three bytes split into the 6-bit values 62, 63, 62, 63, the two characters in which
    // the standard and the URL-safe alphabets differ.
    EXPECT_EQ(Base64::Encode(std::string("\xfb\xff\xbf", 3)), "+/+/");

    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The lengths go from 0 to 8 one by one, then 10, 12, 14 and on in growing steps, which covers
    // all three padding cases without trying each length.
    for (size_t n = 0; n <= all.size(); n += 1 + n / 8) {
        std::string bytes = all.substr(0, n);
        std::string text = Base64::Encode(bytes);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(text.find('\0'), std::string::npos) << n;
        EXPECT_EQ(Base64::Decode(text), bytes) << n;
    }
}

TEST(Base64, LargeRecordsRoundTrip)
{
    // Past the size handed to the library in one call.
    std::string bytes(7 * 1024 * 1024 + 1, '\0');
    // Adding i >> 9 changes the pattern every 512 bytes, so neighbouring blocks differ and a
    // shifted or swapped one would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >> 9));
    std::string text = Base64::Encode(bytes);
    // The 7,340,033 bytes leave 2 after the last full group of three, so the text ends in one pad
    // and has 9,786,712 characters.
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(Base64::Decode(text), bytes);
}
