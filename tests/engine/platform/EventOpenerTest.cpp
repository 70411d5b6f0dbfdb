/*
 * Checks which links, system pages and files an opener lets through, and when a torch reports
 * being switched, by reading the events that the two classes write to an EventLog. In the tables
 * of cases each opener gets a fresh log, so the number of "open" events is the verdict: one for an
 * accepted target, none for a refused one. The event's target must then repeat what was asked for.
 */
#include "engine/platform/EventOpener.h"
#include "engine/platform/EventTorch.h"

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace wp {
namespace {

TEST(EventOpener, PagesAndSafeLinksAreOpenedOthersRefused)
{
    Log::SetConsoleEnabled(false);
    struct Case {
        const char* url;
        bool opened;
    };
    // The refused rows differ in kind: other schemes, an option-like word, a scheme with no host,
    // and https links holding a space or a line break.
    const std::vector<Case> cases = {
        { "https://example.org/page?x=1", true },
        { "http://example.org", true },
        { "market://details?id=com.wobblepop.app", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "https://", false },
        { "https://example.org/a b", false },
        { "https://example.org/\n--x", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EventLog events;
        EventOpener opener(events);
        opener.OpenLink(c.url);
        auto opens = events.OfKind("open");
        // This has to be an ASSERT: on a refusal opens is empty, and opens[0] below would read
        // past its end.
        ASSERT_EQ(opens.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(opens[0]["target"], c.url);
        }
    }
    EventLog events;
    EventOpener opener(events);
    opener.OpenPage(SystemPage::AppSettings);
    opener.OpenPage(SystemPage::WifiSettings);
    auto opens = events.OfKind("open");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0]["target"], "app_settings");
    EXPECT_EQ(opens[1]["target"], "wifi_settings");
}

// Only a file that is there, named by its absolute path, is shown; the event names it.
TEST(EventOpener, AShownFileMustBeAnExistingFileByItsFullPath)
{
    Log::SetConsoleEnabled(false);
    test::TempDir dir;
    std::ofstream(dir.path / "clip.mp4") << "clip";
    struct Case {
        std::filesystem::path file;
        bool shown;
    };
    // The folder row exists but is no file, and the bare "clip.mp4" has the name of a real file
    // but is relative.
    const std::vector<Case> cases = {
        { dir.path / "clip.mp4", true },
        { dir.path / "gone.mp4", false },
        { dir.path, false },
        { "clip.mp4", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        EventLog events;
        EventOpener opener(events);
        opener.ShowFile(c.file);
        auto opens = events.OfKind("open");
        ASSERT_EQ(opens.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(opens[0]["target"], c.file.string());
        }
    }
}

TEST(EventTorch, ReportsSwitchesOnlyWithATorch)
{
    EventLog events;
    EventTorch torch(events);
    EXPECT_TRUE(torch.Switch(true));
    EXPECT_TRUE(torch.IsOn());
    EXPECT_TRUE(torch.Switch(false));
    auto switches = events.OfKind("torch");
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0]["on"], true);
    EXPECT_EQ(switches[1]["on"], false);

    // A second log keeps the two events of the working torch out of the final check, which expects
    // none.
    EventLog none;
    EventTorch missing(none, /*hasTorch*/ false);
    auto switched = missing.Switch(true);
    ASSERT_FALSE(switched);
    EXPECT_FALSE(switched.error().empty());
    EXPECT_TRUE(none.OfKind("torch").empty());
}

} // namespace
} // namespace wp
