/*
 * Tests how links and settings pages are handed to desktop programs, using small shell scripts in
 * place of the real ones. A test installs a script, asks the opener to start it, waits for it to
 * end, and then compares the arguments the script recorded or the lines the opener logged. The
 * opener receives the runtime's event log and dispatcher, so a frame has to be stepped before an
 * outcome is checked.
 */
#include "engine/backends/sdl/DesktopOpener.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace wp {
namespace {

// A folder of stand-in programs that write their arguments (one per line) to a file and exit
// with a chosen status; the opener looks programs up only there.
class FakeDesktop {
public:
    void Program(const std::string& name, int status = 0)
    {
        auto path = bin.path / name;
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before it is made executable and started. Each run truncates the arguments file,
        // which therefore holds the latest call alone.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (bin.path / (name + ".args")).string()
                            << "'\nexit " << status << "\n";
        ::chmod(path.c_str(), 0755);
    }
    // A program that never ran has no arguments file; the result is then an empty list, not an
    // error.
    std::vector<std::string> Args(const std::string& name)
    {
        std::vector<std::string> lines;
        std::ifstream in(bin.path / (name + ".args"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Frames until every started program has ended and its outcome is logged.
    void Wait(Runtime& runtime, DesktopOpener& opener)
    {
        // The deadline keeps a program that hangs from blocking the whole test run; the checks
        // after Wait then fail instead.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (opener.Running() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The opener holds the runtime's dispatcher, and this frame lets it deliver on the main
        // thread what the ended programs left there.
        runtime.Step(1.0 / 60);
    }

    test::TempDir bin;
};

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    // Openers are locals of the test bodies, so they are destroyed before the runtime whose event
    // log and dispatcher they were given.
    Runtime runtime;
    FakeDesktop desktop;
};

TEST_F(DesktopOpenerTest, LinksGoToXdgOpenAsOneArgumentNeverThroughAShell)
{
    desktop.Program("xdg-open");
    DesktopOpener opener(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());
    struct Case {
        std::string url;
        std::string passed;
    };
    // The characters & ; and $( ) mean something to a shell, so these links arrive unchanged only
    // if none is involved. The market link is the one that is rewritten, to the store's web page
    // with the same id.
    const std::vector<Case> cases = {
        { "https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2" },
        { "https://example.org/$(touch%20pwned);rm", "https://example.org/$(touch%20pwned);rm" },
        { "market://details?id=com.wobblepop.app", "https://play.google.com/store/apps/details?id=com.wobblepop.app" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opener.OpenLink(c.url);
        // Waiting inside the loop matters: the next link overwrites the same arguments file.
        desktop.Wait(runtime, opener);
        EXPECT_EQ(desktop.Args("xdg-open"), std::vector<std::string> { c.passed });
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    // One event is recorded per opened link, the rewritten one included.
    EXPECT_EQ(runtime.Events().OfKind("open").size(), cases.size());
}

TEST_F(DesktopOpenerTest, SettingsPagesUseTheInstalledSettingsTool)
{
    desktop.Program("gnome-control-center");
    DesktopOpener opener(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());
    opener.OpenPage(SystemPage::WifiSettings);
    desktop.Wait(runtime, opener);
    EXPECT_EQ(desktop.Args("gnome-control-center"), std::vector<std::string> { "wifi" });
    opener.OpenPage(SystemPage::AppSettings);
    desktop.Wait(runtime, opener);
    EXPECT_EQ(desktop.Args("gnome-control-center"), std::vector<std::string> { "applications" });
}

TEST_F(DesktopOpenerTest, MissingOrFailingProgramsAreLogged)
{
    DesktopOpener none(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());
    auto mark = Log::Next();
    none.OpenLink("https://example.org");
    none.OpenPage(SystemPage::AppSettings);
    // No Wait is needed here: nothing was started, and the message is written during the call
    // itself.
    EXPECT_TRUE(Log::Contains("Cannot open https://example.org: xdg-open is not installed", mark));
    EXPECT_TRUE(Log::Contains("Cannot open app_settings: no settings tool is installed", mark));

    desktop.Program("xdg-open", 4);
    DesktopOpener failing(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());
    // A fresh mark, together with a different link, keeps the earlier messages from satisfying the
    // check below.
    mark = Log::Next();
    failing.OpenLink("https://example.org/x");
    desktop.Wait(runtime, failing);
    // The program did start, so the failure is known only after it has ended; the message names
    // its full path and exit status.
    EXPECT_TRUE(Log::Contains("Cannot open https://example.org/x: " + (desktop.bin.path / "xdg-open").string() + " exited with status 4", mark));
}

} // namespace
} // namespace wp
