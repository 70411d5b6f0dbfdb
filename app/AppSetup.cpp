/*
 * Turns the parsed command-line options into one run of the app and an exit status. RunApp chooses
 * the data folder, sets the runtime's paths, clock, random seed and knobs, has ConfigureAppScenes
 * load the rest, and creates a headless or window host. The demo tour, the automation loop or the
 * window's own loop then drives that host. The order matters: knobs and preferences must be ready
 * before the services that read them, and the desktop services must come after the scripted ones
 * they replace. A reminder timer run leaves early, or calls RunApp again when a planned call was
 * answered.
 */
#include "app/AppSetup.h"

#include "app/AppCommands.h"
#include "app/AppServices.h"
#include "app/DemoTour.h"
#include "app/data/AppSettings.h"
#include "app/AppScenes.h"
#include "engine/automation/AutomationServer.h"
#include "engine/backends/headless/HeadlessHost.h"
#include "engine/backends/sdl/DesktopCallAlarms.h"
#include "engine/backends/sdl/DesktopNotifications.h"
#include "engine/backends/sdl/GioReachability.h"
#include "engine/backends/sdl/RumbleHaptics.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventCallAlarms.h"
#include "engine/platform/EventNotifications.h"
#include "engine/platform/FolderGallery.h"
#include "engine/platform/Knobs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// An environment variable that is set but empty counts as unset. The last choice depends on the
// working folder, so starts from different folders would not share their data.
fs::path DefaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "wobblepop";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "wobblepop";
    return fs::current_path() / "wobblepop-data";
}

// The content is found from where the binary is, so any install prefix and any working folder
// work: an installed binary (<prefix>/bin) has it in <prefix>/share/wobblepop, a build or a moved
// build beside itself. Programs in the build tree that are not the app (benchmarks) fall back to
// the build's own content; an installed copy never reads a build folder.
fs::path DefaultContentDir()
{
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // The presence of settings.json is what marks a content folder. For a binary in /opt/app/bin
    // the candidates are /opt/app/share/wobblepop and then /opt/app/bin/content.
    for (const fs::path& candidate : { exeDir.parent_path() / "share" / "wobblepop", exeDir / "content" })
        if (fs::is_regular_file(candidate / "settings.json", ec))
            return candidate;
    const fs::path built = WP_BUILT_CONTENT_DIR;
    const fs::path buildTree = built.parent_path();
    // Paths are compared by whole components, and reaching the end of buildTree means it is a
    // prefix of exeDir. With a build tree /src/build, a program in /src/build/bench matches but
    // one in /src/build2 does not.
    auto [end, _] = std::mismatch(buildTree.begin(), buildTree.end(), exeDir.begin(), exeDir.end());
    if (end == buildTree.end() && fs::is_directory(built, ec))
        return built;
    // Nothing matched, so the installed location is returned without a check, and loading from it
    // decides.
    return exeDir.parent_path() / "share" / "wobblepop";
}

wp::DateTime LocalNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    return { tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0 };
}

// Splits at the first equals sign, so a=b=c gives the key a and the value b=c, and a= gives an
// empty value. Text without a sign, or with nothing before it, is refused and leaves both outputs
// untouched.
bool SplitAssignment(const std::string& text, std::string& key, std::string& value)
{
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    key = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

// A knob value is JSON; a bare word is a string.
nlohmann::json KnobValue(const std::string& text)
{
    try {
        // The text 3 becomes a number and true a boolean, while auto does not parse and is
        // returned as the string auto.
        return nlohmann::json::parse(text);
    } catch (...) {
        return text;
    }
}

// Commands come from standard input. Headless: read and answer one line at a time (time moves only
// through commands). Window: a reader thread queues lines and frames run between them.
void RunAutomation(wp::AutomationServer& server, wp::Runtime& rt, wp::AppHost& host, bool headless)
{
    auto answer = [&](const std::string& line) {
        std::string reply = server.HandleLine(line);
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is buffered, so without the flush a program waiting for this reply
        // before sending its next command would hang.
        std::fflush(stdout);
    };
    if (headless) {
        std::string line;
        // The quit flags are tested before the read, so a quit command ends the loop without
        // waiting for another line.
        while (!server.QuitRequested() && !rt.QuitRequested() && std::getline(std::cin, line))
            answer(line);
        return;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    std::atomic<bool> ended { false };
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        }
        ended = true;
    });
    reader.detach();
    while (!server.QuitRequested() && !rt.QuitRequested()) {
        std::vector<std::string> batch;
        {
            std::lock_guard lock(mutex);
            // The whole queue is taken in one swap, which keeps the lock short: the reader can go
            // on adding lines while these are answered.
            batch.swap(lines);
        }
        for (auto& line : batch) {
            answer(line);
            // Lines queued behind a quit command are dropped.
            if (server.QuitRequested())
                break;
        }
        if (batch.empty()) {
            if (ended)
                break;
            // A frame runs only when no line was waiting, so commands that arrive together are
            // answered with no frame from this loop between them.
            host.RunFrames(1);
        }
    }
}

// Where the reminder timer's units go: the user's systemd folder, or none without a home.
fs::path SystemdUserUnitDir()
{
    // This override is used exactly as given, while the two choices below append systemd/user.
    if (const char* dir = std::getenv("WOBBLEPOP_SYSTEMD_UNIT_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "systemd" / "user";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "systemd" / "user";
    return {};
}

// The reminders and the planned calls each keep a plan file and a systemd user timer that starts
// this executable on the data folder: the options both desktop services share.
template <typename Options>
Options TimerUnitOptions(const fs::path& dataDir, const char* planFile)
{
    // Any Options type used here needs the fields planFile, unitDir, systemctl, executable and
    // dataDir.
    Options o;
    o.planFile = dataDir / planFile;
    o.unitDir = SystemdUserUnitDir();
    if (const char* systemctl = std::getenv("WOBBLEPOP_SYSTEMCTL"))
        o.systemctl = systemctl;
    std::error_code ec;
    o.executable = fs::read_symlink("/proc/self/exe", ec);
    // The timer starts the executable from a working folder of its own, so a relative data folder
    // has to be made absolute now.
    o.dataDir = fs::absolute(dataDir, ec);
    return o;
}

wp::DesktopNotificationOptions DesktopReminderOptions(const fs::path& dataDir, bool fromNotification)
{
    auto o = TimerUnitOptions<wp::DesktopNotificationOptions>(dataDir, "reminders.json");
    o.openedFromNotification = fromNotification;
    return o;
}

// The plan file has the same name and folder as the one given to EventCallAlarms, so headless and
// window runs work on the same planned calls.
wp::DesktopCallAlarmOptions DesktopCallOptions(const fs::path& dataDir, std::optional<int> answeredAtStart)
{
    auto o = TimerUnitOptions<wp::DesktopCallAlarmOptions>(dataDir, "scheduled_calls.json");
    o.answeredAtStart = answeredAtStart;
    return o;
}

// Caller 0 is valid, so a negative number such as the default -1 stands for no call.
std::optional<int> AnsweredCall(const AppOptions& options)
{
    return options.answerCall >= 0 ? std::optional<int>(options.answerCall) : std::nullopt;
}

// The demo tour shows what a first-time user meets, so without --data-dir it runs on a fresh
// folder of its own, removed at the end, and never reads or changes the user's real data.
struct TourDataFolder {
    // Stays empty when the folder could not be created. RunApp checks for that, and the destructor
    // then removes nothing.
    fs::path path;
    TourDataFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wobblepop-tour-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and it holds the real name afterwards.
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TourDataFolder()
    {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TourDataFolder(const TourDataFolder&) = delete;
    TourDataFolder& operator=(const TourDataFolder&) = delete;
};

// Hands the status back so that a caller can print and leave in one return statement.
int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "wobblepop: %s\n", message.c_str());
    return status;
}

} // namespace

int RunApp(const AppOptions& options, const std::function<void(wp::CommandRegistry&)>& extraCommands)
{
    int width = 540, height = 960;
    // Both sides must be from 64 to 8192: 540x960 passes, 40x960 does not, and 540 alone gives one
    // number instead of two. The check also runs when the size goes unused.
    if (std::sscanf(options.windowSize.c_str(), "%dx%d", &width, &height) != 2 || width < 64 || height < 64
        || width > 8192 || height > 8192)
        return Fail(2, "--size must be WxH (for example 540x960), not " + options.windowSize);

    // A headless run without automation has nothing else to drive it, so it counts as a tour even
    // with no tour folder given.
    const bool tour = !options.tourDir.empty() || (options.headless && !options.automation);
    // Declared before the runtime and so destroyed after it: the folder is removed once the
    // runtime is gone.
    std::optional<TourDataFolder> tourData;
    if (tour && options.dataDir.empty() && !options.postDueReminders) {
        tourData.emplace();
        if (tourData->path.empty())
            return Fail(2, "cannot create a data folder for the demo tour in " + fs::temp_directory_path().string());
    }
    const fs::path dataDir = tourData ? tourData->path
        : options.dataDir.empty()      ? DefaultDataDir()
                                       : fs::path(options.dataDir);
    // A timer run needs only the plan files, so it finishes before a runtime exists. It also never
    // gets a tour folder, because the plans are in the real data folder.
    if (options.postDueReminders) {
        int posted = wp::DesktopNotifications::PostDue(DesktopReminderOptions(dataDir, false),
            wp::DesktopNotifications::LocalNow());
        std::fprintf(stderr, "wobblepop: %d reminder(s) posted\n", posted);
        auto answered = wp::DesktopCallAlarms::PostDue(DesktopCallOptions(dataDir, std::nullopt), wp::DesktopNotifications::LocalNow());
        if (!answered)
            return 0;
        // The person answered a planned call: the app opens on it, in this same run.
        AppOptions call = options;
        // Without this the nested run would enter the same branch again.
        call.postDueReminders = false;
        call.fromNotification = true;
        call.answerCall = *answered;
        return RunApp(call);
    }

    wp::Runtime rt;
    auto& paths = rt.GetPaths();
    paths.persistentDataPath = dataDir;
    paths.contentPath = options.contentDir.empty() ? DefaultContentDir() : fs::path(options.contentDir);
    std::error_code ec;
    fs::create_directories(paths.persistentDataPath, ec);
    if (ec)
        return Fail(2, "cannot create the data folder " + paths.persistentDataPath.string() + ": " + ec.message());

    if (!options.now.empty()) {
        auto now = wp::DateTime::Parse(options.now);
        if (!now)
            return Fail(2, "--now must be YYYY-MM-DDTHH:MM:SS, not " + options.now);
        rt.SetWallClockStart(*now);
    } else {
        rt.SetWallClockStart(LocalNow());
    }
    // The demo tour takes the same pictures every time: its random choices have a fixed seed
    // unless one is given.
    constexpr unsigned long long TourSeed = 1;
    // A seed of 0 means none was given: a tour then uses 1 and other runs use the clock.
    const unsigned long long seed = options.seed ? options.seed
        : tour                                   ? TourSeed
                                                 : static_cast<unsigned long long>(std::time(nullptr));
    rt.Rng().Seed(seed);

    auto knobs = std::make_shared<wp::Knobs>();
    for (auto& k : options.knobs) {
        std::string key, value;
        if (!SplitAssignment(k, key, value))
            return Fail(2, "--knob must be KEY=VALUE, not " + k);
        if (auto error = knobs->Set(key, KnobValue(value)); !error.empty())
            return Fail(2, error);
    }
    rt.GetServices().Provide<wp::Knobs>(knobs);
    knobs->OnChange("time_scale", [&rt](const nlohmann::json& v) {
        if (v.is_number())
            rt.SetTimeScale(v.get<float>());
    });
    // The handler above is added after the command-line knobs were set, so a value given there has
    // to be applied by hand.
    if (knobs->Has("time_scale"))
        rt.SetTimeScale(static_cast<float>(knobs->GetNumber("time_scale", 1)));

    // The data folder exists by now, and the consent service created further down is given these
    // preferences.
    rt.Prefs().Open(paths.persistentDataPath / "prefs.json");

    for (auto& assignment : options.settings) {
        std::string name, value;
        if (!SplitAssignment(assignment, name, value))
            return Fail(2, "--set must be NAME=VALUE, not " + assignment);
        // Each assignment is tried on a throwaway object first, so a bad name or value ends with
        // status 2 for bad arguments. Left to ConfigureAppScenes, the same mistake would end with
        // status 3.
        AppSettings probe;
        if (auto error = probe.Set(name, value); !error.empty())
            return Fail(2, error);
    }
    std::string error = ConfigureAppScenes(rt, options.settings, [&] { ProvidePlatformServices(rt, *knobs); });
    if (!error.empty())
        return Fail(3, error);

    std::unique_ptr<wp::AppHost> host;
    if (options.headless) {
        // These replacements must follow ConfigureAppScenes, which provides plain versions under
        // the same types and would otherwise overwrite them.
        if (options.fromNotification)
            rt.GetServices().Provide<wp::NotificationService>(std::make_shared<wp::EventNotifications>(rt.Events(), true));
        if (options.answerCall >= 0)
            rt.GetServices().Provide<wp::CallAlarmService>(std::make_shared<wp::EventCallAlarms>(
                paths.persistentDataPath / "scheduled_calls.json", rt.Events(), *knobs, rt.Dispatcher(), AnsweredCall(options)));
        wp::HeadlessHostOptions headless;
        headless.fps = options.fps;
        // The tour's walk is fixed in frames: worker results must not land earlier or later on a
        // busier machine.
        headless.awaitJobs = tour;
        if (options.sizeGiven) {
            headless.width = width;
            headless.height = height;
        }
        host = std::make_unique<wp::HeadlessHost>(rt, headless);
    } else {
        wp::SdlHostOptions window_options;
        window_options.width = width;
        window_options.height = height;
        auto window = std::make_unique<wp::SdlHost>(rt, window_options);
        // The host reports a failed start through IsOpen. Status 4 is used for this case alone.
        if (!window->IsOpen())
            return Fail(4, "cannot open the window: " + window->Error());
        // The rumble service is built from the open window's haptics, so it cannot be created
        // before the check above.
        rt.GetServices().Provide<wp::Haptics>(std::make_shared<wp::RumbleHaptics>(rt.Events(), window->Haptics()));
        rt.GetServices().Provide<wp::Reachability>(std::make_shared<wp::GioReachability>());
        rt.GetServices().Provide<wp::NotificationService>(std::make_shared<wp::DesktopNotifications>(
            DesktopReminderOptions(paths.persistentDataPath, options.fromNotification)));
        rt.GetServices().Provide<wp::CallAlarmService>(
            std::make_shared<wp::DesktopCallAlarms>(DesktopCallOptions(paths.persistentDataPath, AnsweredCall(options))));
        // Unlike the headless gallery, this one is given no knobs.
        rt.GetServices().Provide<wp::Gallery>(std::make_shared<wp::FolderGallery>(
            wp::FolderGallery::UserVideosFolder(), rt.Dispatcher(), rt.Events()));
        ProvideWindowCameraServices(rt);
        host = std::move(window);
    }

    wp::CommandRegistry registry;
    // The app's commands are registered first so that extraCommands finds them there to wrap.
    RegisterAppCommands(registry);
    if (extraCommands)
        extraCommands(registry);
    wp::AutomationContext context { rt, *host, *knobs };
    wp::AutomationServer server(registry, context);

    // The last branch below casts to SdlHost without a check. That holds because a headless run is
    // either a tour or automation, so only a window host can reach it.
    int status = 0;
    if (tour)
        status = RunDemoTour(server, options.tourDir.empty() ? "out/tour" : options.tourDir,
            { options.version, seed, options.sizeGiven ? fmt::format("{}x{}", width, height) : "1080x1920" });
    else if (options.automation)
        RunAutomation(server, rt, *host, options.headless);
    else
        static_cast<wp::SdlHost&>(*host).RunUntilQuit();
    rt.Quit();
    return status;
}
