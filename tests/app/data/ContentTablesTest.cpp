/*
 * Checks the config tables: lookup by index, random picks, text per language, and the merging of
 * character groups into one renumbered list. Each test fills a table by hand, calls the method and
 * reads the records back. A lookup gives a pointer, null when no record carries that index. In the
 * merged tables GetFullData has to run before GetData, since it builds the list that GetData
 * searches. The tests that draw at random hold a Runtime while they draw; the lookup and merge
 * tests need none.
 */
#include "app/data/CallVideoConfigSO.h"
#include "app/data/ChatConfigSO.h"
#include "app/data/ChatDataConfigSO.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/ZezIzaVideoConfigSO.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The suffixes keep the four texts of a line distinct, so a mix-up of language or direction shows
// in the comparison.
ChatConfigItem Line(int index, std::string en)
{
    ChatConfigItem item;
    item.Index = index;
    item.EN_S = en + " (sent)";
    item.EN_R = en + " (received)";
    item.VN_S = en + " (gửi)";
    item.VN_R = en + " (nhận)";
    return item;
}

// The default 99 matches no position in these short lists, so an index that was not renumbered
// stands out.
CallVideoConfigItem Caller(std::string name, int index = 99)
{
    CallVideoConfigItem c;
    c.Index = index;
    c.Name = std::move(name);
    return c;
}

} // namespace

TEST(ChatConfigSO, RandomLinesNeverPickTheLastOne)
{
    wp::Runtime rt;
    ChatConfigSO table;
    table.OnSynced({ Line(0, "a"), Line(1, "b"), Line(2, "c") });
    std::map<int, int> picks;
    for (int i = 0; i < 600; ++i)
        ++picks[table.GetRandomChatData()->Index];
    // The size is checked first because operator[] on the map would insert a missing key. With two
    // candidates each expects about 300 of the 600 draws, so the bound of 200 leaves wide room for
    // chance.
    EXPECT_EQ(picks.size(), 2u);
    EXPECT_GT(picks[0], 200);
    EXPECT_GT(picks[1], 200);
    EXPECT_EQ(picks.count(2), 0u);
}

TEST(ChatConfigSO, RandomLineOfASingleOrEmptyTable)
{
    wp::Runtime rt;
    ChatConfigSO table;
    EXPECT_EQ(table.GetRandomChatData(), nullptr);
    // With one record the exclusion of the last line does not apply, and that record is returned.
    table.OnSynced({ Line(7, "only") });
    EXPECT_EQ(table.GetRandomChatData()->Index, 7);
}

TEST(ChatConfigSO, LookupByIndexFindsTheFirstMatchOrNothing)
{
    ChatConfigSO table;
    table.OnSynced({ Line(5, "first"), Line(5, "second"), Line(1, "other") });
    EXPECT_EQ(table.GetChatData(5)->EN_S, "first (sent)");
    EXPECT_EQ(table.GetChatData(2), nullptr);
    EXPECT_EQ(table.GetAllChatData().size(), 3u);
}

TEST(ChatConfigItem, LocalisedLinePerLanguageAndDirection)
{
    const ChatConfigItem line = Line(0, "x");
    struct Case {
        LanguageEnum language;
        bool isSend;
        std::string expected;
    };
    // The last case casts 5, which is neither language tested above: the text falls back to
    // English while isSend still picks the direction.
    for (const Case& c : { Case { LanguageEnum::English, true, "x (sent)" }, Case { LanguageEnum::English, false, "x (received)" },
             Case { LanguageEnum::Vietnamese, true, "x (gửi)" }, Case { LanguageEnum::Vietnamese, false, "x (nhận)" },
             Case { static_cast<LanguageEnum>(5), false, "x (received)" } })
        EXPECT_EQ(line.GetLocalize(c.language, c.isSend), c.expected) << static_cast<int>(c.language) << c.isSend;
}

TEST(CallVideoConfigItem, RandomClipIsEveryClipWithEqualChance)
{
    wp::Runtime rt;
    CallVideoConfigItem c;
    EXPECT_EQ(c.GetRandomClipName(), "");
    c.ClipName = { "a.mp4", "b.mp4", "c.mp4" };
    std::map<std::string, int> picks;
    for (int i = 0; i < 900; ++i)
        ++picks[c.GetRandomClipName()];
    ASSERT_EQ(picks.size(), 3u);
    // Three clips share 900 draws, about 300 each; 220 tolerates chance but not a clip that is
    // clearly favoured.
    for (auto& [name, n] : picks)
        EXPECT_GT(n, 220) << name;
}

TEST(CallVideoConfigSO, FullDataIsTheFirstThreeGroupsInOrderRenumbered)
{
    CallVideoConfigSO table;
    // The stale record must vanish: GetFullData replaces the contents of DataList and does not
    // append to them.
    table.DataList = { Caller("stale") };
    table.WoodknockerGameDataList = { Caller("w1", 4), Caller("w2", 4) };
    table.RatDataList = { Caller("r1", 0) };
    table.QuillonDataList = { Caller("q1", 17) };
    table.ZembleDataList = { Caller("z1", 3) };
    table.GetFullData();
    ASSERT_EQ(table.DataList.size(), 4u);
    const char* names[] = { "w1", "w2", "r1", "q1" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.DataList[i].Name, names[i]);
        EXPECT_EQ(table.DataList[i].Index, i);
    }
    EXPECT_EQ(table.GetData(2)->Name, "r1");
    EXPECT_EQ(table.GetData(4), nullptr);
    EXPECT_EQ(table.ZembleDataList[0].Index, 3); // the groups keep their own records
}

TEST(ChatDataConfigSO, FullDataIsTheFirstThreeGroupsInOrderRenumbered)
{
    auto character = [](std::string name) {
        ChatDataConfigItem c;
        c.CharacterName = std::move(name);
        c.Index = 50;
        return c;
    };
    ChatDataConfigSO table;
    table.WoodknockerDatList = { character("w") };
    // An empty group leaves no gap in the numbering: w gets 0, q1 gets 1 and q2 gets 2.
    table.RatDataList = {};
    table.QuillonDataList = { character("q1"), character("q2") };
    table.ZembleDataList = { character("z") };
    table.GetFullData();
    ASSERT_EQ(table.GetAllData().size(), 3u);
    EXPECT_EQ(table.GetData(0)->CharacterName, "w");
    EXPECT_EQ(table.GetData(2)->CharacterName, "q2");
    EXPECT_EQ(table.GetData(0)->CallIndex, -1);
    EXPECT_EQ(table.GetData(3), nullptr);
}

TEST(ZezIzaVideoConfigSO, SetIndexNumbersByPosition)
{
    ZezIzaVideoConfigSO feed;
    feed.DataList.resize(3);
    feed.DataList[0].Index = 9;
    feed.DataList[2].Name = "third.mp4";
    feed.SetIndex();
    EXPECT_EQ(feed.GetData(2)->Name, "third.mp4");
    // The address is compared, so GetData must point into DataList itself and not at a copy.
    EXPECT_EQ(feed.GetData(0), &feed.DataList[0]);
    EXPECT_EQ(feed.GetData(9), nullptr);
}

TEST(LanguageConfigSO, LookupByIndex)
{
    LanguageConfigSO languages;
    languages.DataList.resize(2);
    // The indices run opposite to the positions, so a lookup that used the position would return
    // the wrong record.
    languages.DataList[0].Index = 1;
    languages.DataList[0].Type = LanguageEnum::Vietnamese;
    languages.DataList[1].Index = 0;
    EXPECT_EQ(languages.GetData(1)->Type, LanguageEnum::Vietnamese);
    EXPECT_EQ(languages.GetData(0), &languages.DataList[1]);
    EXPECT_EQ(languages.GetData(2), nullptr);
}
