/*
 * Keeps a systemd user timer in step with the planned calls, and rings the due call when that
 * timer starts the program while the app is closed. A living object holds a shared lock on the
 * ".running" file; PostDue probes that lock and leaves the call to the app when it is held.
 * Otherwise PostDue takes the call out of the plan file, saves, rewrites the timer and only then
 * shows the call, so the plan is not locked while it rings. An unanswered, declined or unshowable
 * call is recorded by a second load and save.
 */
#include "engine/backends/sdl/DesktopCallAlarms.h"
#include "engine/backends/sdl/SystemdUserUnit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libnotify/notify.h>
#include <sys/file.h>
#include <unistd.h>


namespace wp {

namespace {

// Names the .timer and .service pair: systemd starts the service of the same name when the timer
// elapses. It has to differ from the reminders' unit name, or the two would overwrite each other
// in a common unit folder.
constexpr const char* kUnitName = "wobblepop-calls";

std::string RunningFile(const std::filesystem::path& planFile) { return planFile.string() + ".running"; }

// Runs systemctl --user with arguments, no shell; true when it exits 0.
bool RunSystemctl(const std::string& systemctl, const std::vector<std::string>& args)
{
    std::vector<std::string> argv { systemctl, "--user" };
    argv.insert(argv.end(), args.begin(), args.end());
    return SystemdUserUnit::Spawn(argv);
}

// Shared by ShowThroughLibnotify and its three callbacks through their data pointer. The answer
// stays empty until a callback decides it, which is how a later callback sees that the call is
// already settled.
struct Ringing {
    GMainLoop* loop { nullptr };
    std::optional<CallAnswer> answer {};
};

void OnAction(NotifyNotification*, char* action, gpointer data)
{
    auto* ringing = static_cast<Ringing*>(data);
    ringing->answer = std::strcmp(action, "answer") == 0 ? CallAnswer::Answer : CallAnswer::Decline;
    g_main_loop_quit(ringing->loop);
}

// Dismissing the notification counts as declining, but a close that follows a pressed button keeps
// that button's answer.
void OnClosed(NotifyNotification*, gpointer data)
{
    auto* ringing = static_cast<Ringing*>(data);
    if (!ringing->answer)
        ringing->answer = CallAnswer::Decline;
    g_main_loop_quit(ringing->loop);
}

// G_SOURCE_REMOVE destroys the timer source on return, so ShowThroughLibnotify removes the source
// itself only for the other outcomes.
gboolean OnRingTimeout(gpointer data)
{
    auto* ringing = static_cast<Ringing*>(data);
    if (!ringing->answer)
        ringing->answer = CallAnswer::NoAnswer;
    g_main_loop_quit(ringing->loop);
    return G_SOURCE_REMOVE;
}

// The call as a desktop notification, ringing for a minute; nothing when it cannot be shown.
std::optional<CallAnswer> ShowThroughLibnotify(const CallAlarm& alarm)
{
    if (!SystemdUserUnit::SessionBusReachable()) {
        Log::Warning("No user session bus: the call of {} rings at the next start of the app", alarm.name);
        return std::nullopt;
    }
    if (!notify_is_initted() && !notify_init("Wobblepop")) {
        Log::Warning("No notification service: the call of {} rings at the next start of the app", alarm.name);
        return std::nullopt;
    }
    NotifyNotification* note = notify_notification_new(alarm.title.c_str(), nullptr, "wobblepop");
    notify_notification_set_category(note, "call.incoming");
    notify_notification_set_urgency(note, NOTIFY_URGENCY_CRITICAL);
    // libnotify takes milliseconds, so a ring of 60 seconds would be passed as 60000.
    notify_notification_set_timeout(note, static_cast<int>(CallAlarmService::kRingSeconds * 1000));
    if (!alarm.picture.empty() && FileStore::IsFile(alarm.picture))
        notify_notification_set_hint(note, "image-path", g_variant_new_string(alarm.picture.c_str()));
    Ringing ringing;
    ringing.loop = g_main_loop_new(nullptr, FALSE);
    notify_notification_add_action(note, "answer", alarm.answer.c_str(), OnAction, &ringing, nullptr);
    notify_notification_add_action(note, "decline", alarm.decline.c_str(), OnAction, &ringing, nullptr);
    g_signal_connect(note, "closed", G_CALLBACK(OnClosed), &ringing);
    GError* error = nullptr;
    std::optional<CallAnswer> result;
    if (notify_notification_show(note, &error)) {
        Log::Info("Call notification shown: {}", alarm.title);
        // A limit of our own, since a notification server may ignore the requested expiry and the
        // poster would then wait on without end.
        guint timeout = g_timeout_add_seconds(static_cast<guint>(CallAlarmService::kRingSeconds), OnRingTimeout, &ringing);
        // Blocks while GLib dispatches the notification's signals and the timeout; whichever
        // callback comes first sets the answer and quits the loop.
        g_main_loop_run(ringing.loop);
        if (ringing.answer != CallAnswer::NoAnswer)
            g_source_remove(timeout);
        if (ringing.answer != CallAnswer::Answer)
            notify_notification_close(note, nullptr);
        result = ringing.answer;
    } else {
        Log::Warning("No notification service ({}): the call of {} rings at the next start of the app",
            error ? error->message : "unknown error", alarm.name);
        if (error)
            g_error_free(error);
    }
    // The handlers hold the address of the local ringing, so they must be gone before this
    // function returns, even if something else still references the notification.
    g_signal_handlers_disconnect_by_data(note, &ringing);
    g_object_unref(note);
    g_main_loop_unref(ringing.loop);
    return result;
}

} // namespace

// The base class is built from options before the move empties it; the body therefore reads
// _options.
DesktopCallAlarms::DesktopCallAlarms(DesktopCallAlarmOptions options)
    : StoredCallAlarms(options.planFile, options.answeredAtStart), _options(std::move(options))
{
    // A folder that cannot be made shows as the plan's saves failing, which are logged.
    (void)FileStore::CreateDirectories(_options.planFile.parent_path());
    const std::string running = RunningFile(_options.planFile);
    // The shared lock lasts as long as this descriptor is open, and several running instances can
    // hold it together. O_CLOEXEC keeps started programs from inheriting the descriptor, which
    // would leave the app looking alive after it had closed.
    _runningFd = ::open(running.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_runningFd >= 0)
        ::flock(_runningFd, LOCK_SH);
    // The units may be from an older plan (or the poster removed the call they were for).
    WriteTimer(_options, Plan());
}

DesktopCallAlarms::~DesktopCallAlarms()
{
    if (_runningFd >= 0)
        ::close(_runningFd);
}

bool DesktopCallAlarms::PlanChanged(const CallAlarmPlan& plan) { return WriteTimer(_options, plan); }

// Makes the units match the plan: an empty plan removes them, any other writes them anew. Static
// because PostDue calls it without an object. False means that a unit could not be written or that
// systemctl failed while enabling; having no unit folder counts as success.
bool DesktopCallAlarms::WriteTimer(const DesktopCallAlarmOptions& options, const CallAlarmPlan& plan)
{
    if (options.unitDir.empty())
        return true;
    const auto timer = options.unitDir / (std::string(kUnitName) + ".timer");
    const auto service = options.unitDir / (std::string(kUnitName) + ".service");
    const bool runSystemctl = !options.systemctl.empty() && SystemdUserUnit::SessionBusReachable();
    if (!options.systemctl.empty() && !SystemdUserUnit::SessionBusReachable())
        Log::Info("No user session bus: planned calls ring only while the app runs, or at its next start");

    if (plan.Entries().empty()) {
        // Without a timer file there is nothing to disable, so an empty plan runs no systemctl
        // here.
        if (!FileStore::Exists(timer))
            return true;
        // Disabling comes before the removal because systemctl needs the unit file to find what to
        // undo; the reload afterwards makes systemd forget the removed units.
        if (runSystemctl)
            RunSystemctl(options.systemctl, { "disable", "--now", std::string(kUnitName) + ".timer" });
        for (const auto& unit : { timer, service })
            if (auto removed = FileStore::RemoveAll(unit); !removed)
                Log::Error("The call timer unit {} cannot be removed: {}", unit.string(), removed.error());
        if (runSystemctl)
            RunSystemctl(options.systemctl, { "daemon-reload" });
        return true;
    }

    std::string timerText = "[Unit]\nDescription=Wobblepop planned calls\n\n[Timer]\n";
    for (auto& a : plan.Entries())
        timerText += "OnCalendar=" + SystemdUserUnit::CalendarTime(a.time) + "\n";
    // A call is due to the second; one missed while the machine slept is not caught up later.
    timerText += "AccuracySec=1s\nPersistent=false\n\n[Install]\nWantedBy=timers.target\n";
    // An answered call goes on into the app in the same process, so the run has no time limit.
    std::string serviceText = "[Unit]\nDescription=Ring the Wobblepop call that is due\n\n[Service]\nType=oneshot\n"
                              "TimeoutStartSec=infinity\nExecStart="
        + SystemdUserUnit::ExecWord(options.executable.string()) + " --post-due-reminders --data-dir "
        + SystemdUserUnit::ExecWord(options.dataDir.string()) + "\n";
    // The service goes first, so that a new timer is not left without a service to start if the
    // second write fails.
    auto written = FileStore::WriteAtomically(service, serviceText);
    if (written)
        written = FileStore::WriteAtomically(timer, timerText);
    if (!written) {
        Log::Error("The call timer cannot be written: {}", written.error());
        return false;
    }
    if (!runSystemctl)
        return true;
    // systemd has to reread the files before it can enable the timer they now describe.
    return RunSystemctl(options.systemctl, { "daemon-reload" })
        && RunSystemctl(options.systemctl, { "enable", "--now", std::string(kUnitName) + ".timer" });
}

std::optional<int> DesktopCallAlarms::PostDue(const DesktopCallAlarmOptions& options, const DateTime& now)
{
    {
        // The running app rings its calls itself.
        const std::string running = RunningFile(options.planFile);
        int fd = ::open(running.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Asking for an exclusive lock without waiting fails while an app instance holds its
        // shared one. A lock gained here is released at once by the close, so the app that may
        // start in this process can take its own.
        const bool appRuns = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (appRuns) {
            Log::Info("The app is running: it rings its planned calls itself");
            return std::nullopt;
        }
    }
    CallAlarm call;
    {
        // This scope ends before the call is shown: ringing can last the whole ring time, and the
        // plan must stay usable meanwhile.
        Lock lock(options.planFile);
        auto plan = CallAlarmPlan::Load(options.planFile);
        // Comparing counts also notices entries that left the plan without being returned as due;
        // those still need the save and the new timer below.
        const size_t before = plan.Entries().size();
        auto due = plan.TakeDue(now, CallAlarmService::kLateWindowSeconds);
        if (plan.Entries().size() == before)
            return std::nullopt;
        // One call rings; calls due at the same moment count as missed rather than ring in a row.
        for (size_t i = 0; i + 1 < due.size(); ++i)
            plan.AddMissed(due[i].caller);
        // With three due calls the loop marks the first two missed and the third rings. With none,
        // the test 0 + 1 < 0 fails at once and call stays blank.
        if (!due.empty())
            call = due.back();
        if (auto saved = plan.Save(options.planFile); !saved)
            Log::Error("The call plan cannot be written: {}", saved.error());
        WriteTimer(options, plan);
        if (due.empty())
            return std::nullopt;
    }
    // No value means the call could not be shown, which is different from CallAnswer::NoAnswer:
    // the first keeps the call for the next start, the second makes it missed.
    auto answer = options.show ? options.show(call) : ShowThroughLibnotify(call);
    if (answer == CallAnswer::Answer) {
        Log::Info("The call of {} was answered from its notification", call.name);
        return call.caller;
    }
    // Loaded again because the plan may have changed while the call rang; saving the earlier copy
    // would undo those changes.
    Lock lock(options.planFile);
    auto plan = CallAlarmPlan::Load(options.planFile);
    if (answer)
        plan.AddMissed(call.caller);
    else
        plan.atNextStart.push_back(call);
    if (auto saved = plan.Save(options.planFile); !saved)
        Log::Error("The call plan cannot be written: {}", saved.error());
    return std::nullopt;
}

} // namespace wp
