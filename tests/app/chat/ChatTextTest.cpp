#include "app/chat/ChatBoxUIItem.h"
#include "app/chat/ChatPreviewUIItem.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatBoxText, TrimCutsByCharactersNeverInsideOne)
{
    struct Case {
        std::string text;
        int max;
        std::string shown;
    };
    const std::vector<Case> cases {
        { "", 30, "" },
        { "short", 30, "short" },
        { "exactly ten", 11, "exactly ten" },
        { std::string(35, 'a'), 30, std::string(30, 'a') + "..." },
        { "anything", 0, "anything" },
        // Vietnamese letters take two or three bytes each: the cut counts letters.
        { "Xin chào bạn, hôm nay trời đẹp quá nhỉ", 12, "Xin chào bạn..." },
        { "ốốốốố", 3, "ốốố..." },
        // Written as a letter and its marks, or as an emoji sequence: the cut keeps them whole.
        { "o\u0302\u0301o\u0302\u0301o\u0302\u0301o\u0302\u0301", 7, "o\u0302\u0301o\u0302\u0301o\u0302\u0301..." },
        { "Hi 👨‍👩‍👧 there", 4, "Hi 👨‍👩‍👧..." },
        { "ok 👍🏽👍🏽", 4, "ok 👍🏽..." },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChatBoxUIItem::TrimText(c.text, c.max), c.shown);
    }
}

std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(ChatBoxText, LineBreaksWrapAtWordsAndCutOnlyAWordLongerThanALine)
{
    const std::string twenty1(20, 'a'), twenty2(20, 'b'), forty(40, 'c');
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases {
        { twenty1 + " " + twenty2, twenty1 + "\n" + twenty2 },
        // An unbroken word wraps inside its bubble: cut at the line's end, the rest below.
        { forty, std::string(36, 'c') + "\n" + std::string(4, 'c') },
        { "hi " + forty, "hi\n" + std::string(36, 'c') + "\n" + std::string(4, 'c') },
        { std::string(80, 'd'), std::string(36, 'd') + "\n" + std::string(36, 'd') + "\n" + std::string(8, 'd') },
        // Cut at characters, not bytes.
        { Repeat("đ", 38), Repeat("đ", 36) + "\n" + Repeat("đ", 2) },
        // A word that would end one past the line (with its space) goes whole to the next line,
        // never cut: 30 characters, a space and "cheese" make 37.
        { "Thanks! I made that one with a cheese grater.", "Thanks! I made that one with a\ncheese grater." },
        { "a  b", "a  b" }, // empty pieces between double spaces are kept
        { "", "" },
        // 18 two-byte letters + a space + 18 more fit one line of 36 characters (not bytes).
        { "đđđđđđđđđđđđđđđđđđ đđđđđđđđđđđđđđđđđ", "đđđđđđđđđđđđđđđđđđ đđđđđđđđđđđđđđđđđ" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChatBoxUIItem::InsertLineBreaks(c.text, 36), c.shown);
    }
}

TEST(ChatPreviewTime, TodayThisWeekAndOlder)
{
    struct Case {
        const char* now;
        const char* message;
        const char* label;
    };
    const std::vector<Case> cases {
        { "2024-04-10T18:00:00", "2024-04-10T21:05:00", "9:05 PM" },
        { "2024-04-10T18:00:00", "2024-04-10T00:30:00", "12:30 AM" },
        { "2024-04-10T18:00:00", "2024-04-10T12:00:00", "12:00 PM" },
        { "2024-04-10T18:00:00", "2024-04-08T10:00:00", "Mon" }, // Monday of this week (today Wednesday)
        { "2024-04-10T18:00:00", "2024-04-14T10:00:00", "Sun" }, // this week ends on Sunday
        { "2024-04-10T18:00:00", "2024-04-07T10:00:00", "7/4" }, // last Sunday is last week
        { "2024-04-10T18:00:00", "2023-03-07T10:00:00", "7/3" },
        // On a Sunday the week runs from tomorrow: yesterday's Saturday is before it.
        { "2024-04-14T18:00:00", "2024-04-13T10:00:00", "13/4" },
        { "2024-04-14T18:00:00", "2024-04-14T08:15:00", "8:15 AM" },
        { "2024-04-14T18:00:00", "2024-04-16T08:15:00", "Tue" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " / " + c.message);
        EXPECT_EQ(ChatPreviewUIItem::FormatDateTime(*wp::DateTime::Parse(c.message), *wp::DateTime::Parse(c.now)), c.label);
    }
}

} // namespace
