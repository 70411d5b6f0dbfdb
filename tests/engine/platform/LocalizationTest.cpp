/*
 * Loads small translation tables into Localization and checks lookups, language changes and
 * reloads. Load decides which keys and languages exist, SetCurrentLanguage picks one of those
 * languages and tells the listeners, and Translate answers for the current one. Bad entries are
 * dropped with a log message and do not make the whole load fail, so the tests read the log from a
 * mark taken beforehand.
 */
#include "engine/platform/Localization.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace wp {
namespace {

// The ordered type keeps keys as written, which matters because the first language is the starting
// one. The last two entries are faulty on purpose: one is not an object, the other has a number
// for a text.
const nlohmann::ordered_json kTable = nlohmann::ordered_json::parse(R"({
    "close": { "English": "Close", "Vietnamese": "Đóng" },
    "only_english": { "English": "Only" },
    "broken": "not an object",
    "half": { "English": "Half", "Vietnamese": 3 }
})");

TEST(Localization, TranslatesIntoTheCurrentLanguageWithFallbacks)
{
    Log::SetConsoleEnabled(false);
    Localization loc;
    const int64_t mark = Log::Next();
    ASSERT_TRUE(loc.Load(kTable));
    EXPECT_TRUE(Log::Contains("Localisation key \"broken\" is not an object of texts; left out.", mark));
    EXPECT_TRUE(Log::Contains("Localisation key \"half\" has no text for Vietnamese; left out.", mark));
    EXPECT_EQ(loc.Languages(), (std::vector<std::string> { "English", "Vietnamese" }));
    EXPECT_EQ(loc.CurrentLanguage(), "English") << "the table's first language until one is chosen";

    struct Case {
        std::string language;
        std::string key;
        std::string text;
    };
    // A missing text falls back to English, and a key without any text comes back as itself.
    // "half" lost only its Vietnamese entry, so it still gives "Half", while "broken" was dropped
    // whole and gives its own name.
    const std::vector<Case> cases = {
        { "English", "close", "Close" },
        { "Vietnamese", "close", "Đóng" },
        { "Vietnamese", "only_english", "Only" },
        { "Vietnamese", "half", "Half" },
        { "Vietnamese", "broken", "broken" },
        { "English", "missing", "missing" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + " " + c.key);
        ASSERT_TRUE(loc.SetCurrentLanguage(c.language));
        EXPECT_EQ(loc.Translate(c.key), c.text);
    }
}

TEST(Localization, LanguageChangesReachListenersOnlyWhenTheLanguageChanges)
{
    Log::SetConsoleEnabled(false);
    Localization loc;
    ASSERT_TRUE(loc.Load(kTable));
    std::vector<std::string> heard;
    // Declared ahead of both listeners because the first one captures it by reference, while its
    // value is known only after the second has subscribed.
    Localization::ListenerId second = 0;
    loc.SubscribeLanguageChanged([&] {
        heard.push_back("first:" + loc.CurrentLanguage());
        loc.UnsubscribeLanguageChanged(second); // takes effect from the next change
    });
    second = loc.SubscribeLanguageChanged([&] { heard.push_back("second:" + loc.CurrentLanguage()); });

    EXPECT_TRUE(loc.SetCurrentLanguage("Vietnamese"));
    // Choosing the current language again succeeds but adds nothing to heard.
    EXPECT_TRUE(loc.SetCurrentLanguage("Vietnamese"));
    const int64_t mark = Log::Next();
    EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
    EXPECT_TRUE(Log::Contains("Unknown language \"Klingon\"; the language stays Vietnamese.", mark));
    EXPECT_TRUE(loc.SetCurrentLanguage("English"));

    // The second listener still hears Vietnamese although the first removed it during that same
    // change. For English only the first is left, and it unsubscribes an id that is already gone.
    EXPECT_EQ(heard, (std::vector<std::string> { "first:Vietnamese", "second:Vietnamese", "first:English" }));
    EXPECT_EQ(loc.CurrentLanguage(), "English");
}

TEST(Localization, ReloadingKeepsTheChosenLanguageWhenItIsStillThere)
{
    Log::SetConsoleEnabled(false);
    Localization loc;
    ASSERT_TRUE(loc.Load(kTable));
    ASSERT_TRUE(loc.SetCurrentLanguage("Vietnamese"));
    ASSERT_TRUE(loc.Load(nlohmann::ordered_json::parse(R"({"close": {"Vietnamese": "Đóng", "English": "Close"}})")));
    EXPECT_EQ(loc.CurrentLanguage(), "Vietnamese");
    // The chosen language has disappeared from this table, so the current one returns to the
    // table's first.
    ASSERT_TRUE(loc.Load(nlohmann::ordered_json::parse(R"({"close": {"English": "Close"}})")));
    EXPECT_EQ(loc.CurrentLanguage(), "English");

    // An array is valid JSON but no table, so Load reports an error instead of dropping entries.
    auto notATable = loc.Load(nlohmann::ordered_json::array());
    ASSERT_FALSE(notATable);
    EXPECT_EQ(notATable.error(), "the localisation table is not a JSON object");
    auto missing = loc.LoadFile("/nonexistent/localization.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "cannot read /nonexistent/localization.json");
}

} // namespace
} // namespace wp
