/*
 * Checks that links, settings pages and saved files reach the right desktop program or service.
 * DesktopOpener looks programs up in the FakeDesktop folder, where shell scripts record their
 * arguments; a test calls the opener, lets Wait see the program end, then reads Args, the log or
 * the recorded events. Args read before Wait may find nothing written yet. For files,
 * PrivateSessionBus adds a D-Bus daemon and, on request, a file manager on a thread of its own.
 */
#include "engine/backends/sdl/DesktopOpener.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace wp {
namespace {

// A folder of stand-in programs that write their arguments (one per line) to a file and exit
// with a chosen status; the opener looks programs up only there.
class FakeDesktop {
public:
    // name is the file name the opener looks for and status the exit code it gets back. A program
    // not created here counts as not installed.
    void Program(const std::string& name, int status = 0)
    {
        auto path = bin.path / name;
        // Each run overwrites the .args file, so it holds only the latest run. One line for each
        // argument shows whether a URL was split.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (bin.path / (name + ".args")).string()
                            << "'\nexit " << status << "\n";
        ::chmod(path.c_str(), 0755);
    }
    // A program that has not run has no .args file, which reads as an empty list.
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
        // The deadline keeps a hanging program from hanging the test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (opener.Running() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The outcome of an ended program is handled on the main thread, so one more frame is
        // needed before the log is checked.
        runtime.Step(1.0 / 60);
    }

    test::TempDir bin;
};

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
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
    // The second URL holds characters a shell would act on and must arrive unchanged. The third is
    // a store link, rewritten to the web page of the same app id.
    const std::vector<Case> cases = {
        { "https://example.org/a?b=1&c=2", "https://example.org/a?b=1&c=2" },
        { "https://example.org/$(touch%20pwned);rm", "https://example.org/$(touch%20pwned);rm" },
        { "market://details?id=com.wobblepop.app", "https://play.google.com/store/apps/details?id=com.wobblepop.app" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opener.OpenLink(c.url);
        desktop.Wait(runtime, opener);
        EXPECT_EQ(desktop.Args("xdg-open"), std::vector<std::string> { c.passed });
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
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
    // No program exists yet, so nothing is started and both messages are in the log when the calls
    // return; no Wait is needed.
    none.OpenLink("https://example.org");
    none.OpenPage(SystemPage::AppSettings);
    EXPECT_TRUE(Log::Contains("Cannot open https://example.org: xdg-open is not installed", mark));
    EXPECT_TRUE(Log::Contains("Cannot open app_settings: no settings tool is installed", mark));

    desktop.Program("xdg-open", 4);
    DesktopOpener failing(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());
    mark = Log::Next();
    failing.OpenLink("https://example.org/x");
    desktop.Wait(runtime, failing);
    EXPECT_TRUE(Log::Contains("Cannot open https://example.org/x: " + (desktop.bin.path / "xdg-open").string() + " exited with status 4", mark));
}

// A session bus of the test's own (dbus-daemon), which this process uses from now on, and on it,
// when asked, a file manager that answers org.freedesktop.FileManager1.ShowItems and keeps what
// it was asked to show.
class PrivateSessionBus {
public:
    // With --fork the daemon goes to the background, so pclose returns while the bus keeps
    // running. The address is read first and the pid second, one line each; if either is missing,
    // Running() stays false. The environment variable stays set after this object is gone.
    PrivateSessionBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null", "r");
        char line[512] {};
        if (out && std::fgets(line, sizeof line, out))
            address = std::string(line, std::strcspn(line, "\n"));
        if (out && std::fgets(line, sizeof line, out))
            pid = std::atoi(line);
        if (out)
            ::pclose(out);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // The file manager thread ends first, while the daemon it is connected to is still alive.
    ~PrivateSessionBus()
    {
        StopFileManager();
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    bool Running() const { return !address.empty() && pid > 0; }

    void StartFileManager()
    {
        _thread = std::thread([this] {
            GMainContext* context = g_main_context_new();
            // GDBus delivers the callbacks registered below to the thread-default context, so they
            // run on this thread, in the loop that iterates it.
            g_main_context_push_thread_default(context);
            GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml("<node><interface name='org.freedesktop.FileManager1'>"
                                                               "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
                                                               "</interface></node>",
                nullptr);
            static const GDBusInterfaceVTable table { &PrivateSessionBus::Call, nullptr, nullptr, {} };
            // The object is registered before the name is requested, so a caller that finds the
            // name also finds ShowItems behind it.
            g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &table, this, nullptr, nullptr);
            g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, gpointer self) { static_cast<PrivateSessionBus*>(self)->_owned = true; }, nullptr,
                this, nullptr);
            // Iterating without blocking lets the loop notice _stop; a blocking call could wait
            // for an event that does not come.
            while (!_stop) {
                if (!g_main_context_iteration(context, FALSE))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
            g_dbus_node_info_unref(node);
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
        });
        // Waits about 5 s at most for the name, since a call made before it is owned would find no
        // file manager.
        for (int i = 0; i < 5000 && !_owned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Works when no thread was started and when called twice. _stop is not reset, so one object
    // can run a file manager only once.
    void StopFileManager()
    {
        _stop = true;
        if (_thread.joinable())
            _thread.join();
    }
    std::vector<std::string> Shown()
    {
        std::lock_guard lock(_mutex);
        return _shown;
    }

    std::string address;
    int pid { 0 };

private:
    // Runs on the file manager thread. The format gives an iterator over the URIs, which is freed
    // here, and a pointer to the second string, which is borrowed from parameters.
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
        GDBusMethodInvocation* invocation, gpointer user)
    {
        auto* self = static_cast<PrivateSessionBus*>(user);
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const gchar* uri = nullptr;
        {
            std::lock_guard lock(self->_mutex);
            // Each borrowed URI is copied into a std::string, so it outlives the message. The lock
            // pairs with the one in Shown(), called from the test thread.
            while (g_variant_iter_next(uris, "&s", &uri))
                self->_shown.push_back(uri);
        }
        g_variant_iter_free(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::thread _thread;
    std::atomic<bool> _stop { false };
    std::atomic<bool> _owned { false };
    std::mutex _mutex;
    std::vector<std::string> _shown;
};

// A saved clip is shown by the file manager on the session bus, picked out in its folder; with
// no file manager there, xdg-open gets the folder as one argument (no shell, whatever the name).
TEST_F(DesktopOpenerTest, AFileIsShownByTheFileManagerElseItsFolderOpens)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
    test::TempDir gallery;
    // If a shell saw this name, the spaces and the semicolon would split it and the command
    // substitution would create a file named pwned.
    const auto folder = gallery.path / "Zu $(touch pwned); x";
    std::filesystem::create_directories(folder);
    const auto clip = folder / "my clip.mp4";
    std::ofstream(clip) << "clip";
    desktop.Program("xdg-open");
    DesktopOpener opener(runtime.Events(), runtime.Dispatcher(), desktop.bin.path.string());

    opener.ShowFile(clip);
    desktop.Wait(runtime, opener);
    EXPECT_EQ(desktop.Args("xdg-open"), std::vector<std::string> { folder.string() });

    // Clears the record of the first run, so that an empty Args below proves xdg-open was not
    // started again.
    std::filesystem::remove(desktop.bin.path / "xdg-open.args");
    bus.StartFileManager();
    opener.ShowFile(clip);
    desktop.Wait(runtime, opener);
    gchar* uri = g_filename_to_uri(clip.c_str(), nullptr, nullptr);
    EXPECT_EQ(bus.Shown(), std::vector<std::string> { uri });
    g_free(uri);
    EXPECT_TRUE(desktop.Args("xdg-open").empty()) << "the file manager answered: nothing else runs";

    const auto opens = runtime.Events().OfKind("open");
    // One event for each ShowFile call; the first names the clip itself although only its folder
    // was opened.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0]["target"], clip.string());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

} // namespace
} // namespace wp
