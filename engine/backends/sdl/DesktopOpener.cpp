/*
 * Opens settings pages, links and folders by starting the desktop's own programs, found by walking
 * a search path. Pages and links become a command line that Run starts without a shell, while a
 * detached thread waits for the program to end. Showing a file first asks the file manager over
 * the session bus on a thread of its own and falls back to opening the folder. The threads hold
 * only the Shared state, so they may outlive the opener; their errors reach the log through the
 * main thread's dispatcher while the opener lives.
 */
#include "engine/backends/sdl/DesktopOpener.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gio/gio.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so that started programs get this process's environment, including the
// display and session bus settings they need.
extern char** environ;

namespace wp {

// What the reaping threads share with the opener; the dispatcher is forgotten when the opener
// goes, so a settings tool that outlives the app logs nothing into a runtime that is gone.
struct DesktopOpener::Shared {
    // Counts the threads at work, each waiting for a program or for the file manager. It is atomic
    // because those threads lower it while Running reads it.
    std::atomic<int> running { 0 };
    // Guards dispatcher, so that it cannot be cleared while LogLater is posting to it.
    std::mutex mutex;
    MainThreadDispatcher* dispatcher { nullptr };
};

DesktopOpener::DesktopOpener(EventLog& events, MainThreadDispatcher& dispatcher, std::string searchPath)
    : EventOpener(events), _shared(std::make_shared<Shared>())
{
    _shared->dispatcher = &dispatcher;
    // An explicit search path wins over PATH, and the fixed folders serve when both are missing or
    // empty.
    if (searchPath.empty())
        if (const char* path = std::getenv("PATH"))
            searchPath = path;
    _searchPath = searchPath.empty() ? "/usr/local/bin:/usr/bin:/bin" : searchPath;
}

DesktopOpener::~DesktopOpener()
{
    // Waits for a LogLater in progress; once the pointer is cleared, threads that finish later
    // drop their lines.
    std::lock_guard lock(_shared->mutex);
    _shared->dispatcher = nullptr;
}

int DesktopOpener::Running() const { return _shared->running.load(); }

// Returns the full path of the first match, or an empty string. For "/usr/bin:/bin" the first pass
// takes characters 0 to 7 and moves start to 9; the second finds no colon, takes "/bin" up to the
// size of 13, and start becomes 14, which ends the loop. Empty entries are skipped rather than
// read as the current folder.
std::string DesktopOpener::Find(const std::string& program) const
{
    size_t start = 0;
    while (start <= _searchPath.size()) {
        size_t end = _searchPath.find(':', start);
        if (end == std::string::npos)
            end = _searchPath.size();
        std::string folder = _searchPath.substr(start, end - start);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

std::vector<std::string> DesktopOpener::CommandFor(SystemPage page) const
{
    // The desktop's settings tools and the panel of each page, in the order they are tried.
    struct Tool {
        const char* program;
        const char* appPanel;
        const char* wifiPanel;
    };
    static const Tool tools[] = {
        { "gnome-control-center", "applications", "wifi" },
        { "systemsettings", "kcm_app-permissions", "kcm_networkmanagement" },
        { "xfce4-settings-manager", nullptr, nullptr },
    };
    // The first installed tool decides, even if it has no panel for the page; its main window is
    // opened then.
    for (const Tool& tool : tools) {
        std::string program = Find(tool.program);
        if (program.empty())
            continue;
        const char* panel = page == SystemPage::AppSettings ? tool.appPanel : tool.wifiPanel;
        if (panel)
            return { program, panel };
        return { program };
    }
    // Reached only when none of the tools above is installed. This editor handles network
    // connections alone, so it cannot stand in for the app settings page.
    if (page == SystemPage::WifiSettings)
        if (std::string editor = Find("nm-connection-editor"); !editor.empty())
            return { editor };
    return {};
}

std::vector<std::string> DesktopOpener::CommandFor(const std::string& url) const
{
    std::string program = Find("xdg-open");
    if (program.empty())
        return {};
    static const std::string market = "market://details?id=";
    // Desktops usually have nothing registered for market links, so the store's web page is opened
    // instead: the text after the prefix, such as com.example.app, becomes its id parameter.
    // Searching from position 0 matches the prefix only at the start of the url.
    if (url.rfind(market, 0) == 0)
        return { program, "https://play.google.com/store/apps/details?id=" + url.substr(market.size()) };
    return { program, url };
}

void DesktopOpener::LaunchPage(SystemPage page)
{
    auto command = CommandFor(page);
    if (command.empty()) {
        Log::Error("Cannot open {}: no settings tool is installed", SystemPageName(page));
        return;
    }
    Spawn(SystemPageName(page), std::move(command));
}

void DesktopOpener::LaunchLink(const std::string& url)
{
    auto command = CommandFor(url);
    if (command.empty()) {
        Log::Error("Cannot open {}: xdg-open is not installed", url);
        return;
    }
    Spawn(url, std::move(command));
}

namespace {

    // A line for the log from any thread: through the main thread, while the opener lives.
    template <typename Shared>
    void LogLater(const std::shared_ptr<Shared>& shared, std::string line)
    {
        std::lock_guard lock(shared->mutex);
        if (shared->dispatcher)
            shared->dispatcher->Post([line = std::move(line)] { Log::Error("{}", line); });
    }

    // The freedesktop file manager call (Nautilus, Dolphin, Nemo, Thunar, ... offer it), which
    // opens the folder with the file picked out. False with the reason when nothing answers.
    bool ShowItemsOverSessionBus(const std::filesystem::path& file, std::string& why)
    {
        // GLib requires an empty error at each call. That holds here because each later call is
        // made only when the one before it succeeded.
        GError* error = nullptr;
        // A connection of its own, closed after the call: the shared one would stay open for
        // the whole run on a thread that only wanted one answer.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        // The flags make the new connection authenticate as a client and register with the message
        // bus, which it needs before it can call other programs.
        GDBusConnection* bus = address
            ? g_dbus_connection_new_for_address_sync(address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error)
            : nullptr;
        g_free(address);
        if (!bus) {
            why = error ? error->message : "no session bus";
            g_clear_error(&error);
            return false;
        }
        gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
        bool shown = false;
        if (uri) {
            const gchar* uris[] = { uri, nullptr };
            // The method takes a list of uris and a startup id, which is the "(^ass)" format. The
            // wait is limited to 5000 ms, so a silent file manager leads to the fallback rather
            // than a stuck thread.
            GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                5000, nullptr, &error);
            if (reply) {
                shown = true;
                g_variant_unref(reply);
            }
            g_free(uri);
        }
        if (!shown) {
            why = error ? error->message : "the call failed";
            g_clear_error(&error);
        }
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        return shown;
    }

} // namespace

// The fallback for LaunchShowFile. It is given the folder because xdg-open on the file itself
// would open the file in its application instead of showing where it lies.
std::vector<std::string> DesktopOpener::CommandForFolder(const std::filesystem::path& folder) const
{
    std::string program = Find("xdg-open");
    if (program.empty())
        return {};
    return { program, folder.string() };
}

void DesktopOpener::LaunchShowFile(const std::filesystem::path& file)
{
    // The bus call waits for the file manager's answer: never on the main thread.
    auto shared = _shared;
    // Raised before the thread starts, so Running counts the request as soon as this method
    // returns.
    ++shared->running;
    // Captures shared and a finished fallback command instead of this, since the opener may be
    // gone by the time the file manager answers.
    std::thread([shared, file, fallback = CommandForFolder(file.parent_path())] {
        std::string why;
        if (!ShowItemsOverSessionBus(file, why)) {
            if (fallback.empty())
                LogLater(shared, "Cannot show " + file.string() + ": no file manager on the session bus (" + why + ") and xdg-open is not installed");
            else if (std::string error = Run(shared, file.string(), fallback); !error.empty())
                LogLater(shared, error);
        }
        // A fallback started by Run has already raised the count for its own thread, so the total
        // does not touch zero between the two.
        --shared->running;
    }).detach();
}

void DesktopOpener::Spawn(const std::string& what, std::vector<std::string> command)
{
    if (std::string error = Run(_shared, what, std::move(command)); !error.empty())
        Log::Error("{}", error);
}

// Returns an empty string once the program has started, or else the reason it did not; a later
// failure of the program goes through LogLater. The command must not be empty, which the callers
// check, and its first part is a full path because posix_spawn does not search PATH.
std::string DesktopOpener::Run(const std::shared_ptr<Shared>& shared, const std::string& what, std::vector<std::string> command)
{
    // The pointers lead into command's own strings, so command must stay unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = posix_spawn(&child, command[0].c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns its error code instead of setting errno, so the message is built from
    // status.
    if (status != 0)
        return "Cannot open " + what + ": " + command[0] + " did not start (" + std::strerror(status) + ")";
    // Reaped off the main thread; the outcome is logged from the main thread.
    ++shared->running;
    std::thread([shared, child, what, program = command[0]] {
        int exit = 0;
        // A signal can interrupt the wait before the child has ended; trying again keeps the child
        // from staying behind as a zombie.
        while (::waitpid(child, &exit, 0) < 0 && errno == EINTR) { }
        // Only a normal exit with status 0 is a success. Exit status 3 is logged as "exited with
        // status 3", and an end by signal as "was killed".
        bool ok = WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
        if (!ok) {
            std::string how = WIFEXITED(exit) ? "exited with status " + std::to_string(WEXITSTATUS(exit)) : "was killed";
            LogLater(shared, "Cannot open " + what + ": " + program + " " + how);
        }
        --shared->running;
    }).detach();
    return {};
}

} // namespace wp
