/*
 * Checks the stored history of one conversation: its messages, the parallel list of who sent them,
 * the seen flag and the time stamp kept as text. A Runtime is created before the item in each
 * test, since the item takes its time from the runtime's clock. Messages and senders are added and
 * dropped together, so an index means the same message in both lists.
 */
#include "app/data/ChatHistoryItem.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

std::string Ticks(const wp::DateTime& t) { return std::to_string(t.Ticks()); }

} // namespace

TEST(ChatHistoryItem, ANewHistoryIsSeenAndStampedWithTheLocalTime)
{
    wp::Runtime rt;
    rt.SetWallClockStart({ 2026, 3, 7, 14, 5, 9 });
    ChatHistoryItem item;
    EXPECT_EQ(item.CharacterIndex, 0);
    EXPECT_TRUE(item.LastSeen);
    EXPECT_TRUE(item.LatestChatContent.empty());
    EXPECT_EQ(item.LastMessageTimeAsLong, "639084891090000000");
}

TEST(ChatHistoryItem, AddingAMessageAppendsItAndRestampsTheHistory)
{
    wp::Runtime rt;
    rt.SetWallClockStart({ 2026, 3, 7, 14, 5, 9 });
    ChatHistoryItem item;
    item.AddNewMessage("hello", true, true);
    // Three steps of 0.5 s move the clock by 1.5 s, or 15,000,000 ticks at 10,000,000 a second.
    // That is the difference between the expected stamp below and the one a new history gets in
    // the test above.
    for (int i = 0; i < 3; ++i)
        rt.Step(0.5);
    item.AddNewMessage("hi there", false, false);
    EXPECT_EQ(item.LatestChatContent, (std::vector<std::string> { "hello", "hi there" }));
    EXPECT_EQ(item.IsUser, (std::vector<bool> { true, false }));
    EXPECT_FALSE(item.LastSeen);
    EXPECT_EQ(item.LastMessageTimeAsLong, Ticks(rt.Now()));
    EXPECT_EQ(item.LastMessageTimeAsLong, "639084891105000000");
}

TEST(ChatHistoryItem, TheTwentyFirstMessageDropsTheOldestTogetherWithItsSender)
{
    wp::Runtime rt;
    ChatHistoryItem item;
    for (int i = 0; i < ChatHistoryItem::MAX_MESSAGE; ++i)
        item.AddNewMessage("m" + std::to_string(i), true, i == 0); // only the oldest is the user's
    ASSERT_EQ(item.LatestChatContent.size(), 20u);
    EXPECT_TRUE(item.IsUser.front());

    item.AddNewMessage("m20", true, false);
    ASSERT_EQ(item.LatestChatContent.size(), 20u);
    ASSERT_EQ(item.IsUser.size(), 20u);
    EXPECT_EQ(item.LatestChatContent.front(), "m1");
    EXPECT_EQ(item.LatestChatContent.back(), "m20");
    // Message m0 carried the only true flag, so a count of zero shows that its flag left with it.
    EXPECT_EQ(std::count(item.IsUser.begin(), item.IsUser.end(), true), 0);
}

TEST(ChatHistoryItem, ACopyHasItsOwnLists)
{
    wp::Runtime rt;
    ChatHistoryItem item;
    item.CharacterIndex = 4;
    item.AddNewMessage("a", false, true);
    ChatHistoryItem copy = item;
    copy.AddNewMessage("b", true, false);
    EXPECT_EQ(item.LatestChatContent.size(), 1u);
    EXPECT_EQ(copy.CharacterIndex, 4);
    EXPECT_EQ(copy.LatestChatContent.size(), 2u);
}

TEST(ChatHistoryItem, ReadingKeepsTheSenderListInStepWithTheMessages)
{
    wp::Runtime rt;
    auto json = nlohmann::json::parse(R"({"CharacterIndex":1,"LatestChatContent":["a","b","c"],"IsUser":[true],)"
                                      R"("LastSeen":false,"LastMessageTimeAsLong":"42"})");
    ChatHistoryItem item;
    // Three messages come with one sender flag. The two missing flags are filled with false, and
    // the stamp stays as stored.
    from_json(json, item);
    EXPECT_EQ(item.CharacterIndex, 1);
    EXPECT_EQ(item.IsUser, (std::vector<bool> { true, false, false }));
    EXPECT_FALSE(item.LastSeen);
    EXPECT_EQ(item.LastMessageTimeAsLong, "42");
}
