/*
 * Keeps reminders in a plan that lives both in memory and in a file, and posts them from a worker
 * thread or from a run started by a systemd timer. Schedule, Cancel and CancelAll change the copy
 * in memory and mark it dirty; Commit writes it to the file and the timer and wakes the worker.
 * Posting goes through PostDue, which works on the file alone under PlanLock. _mutex guards the
 * copy in memory. ClearTray takes the file lock first and then _mutex, so code holding _mutex must
 * not wait for the file lock.
 */
#include "engine/backends/sdl/DesktopNotifications.h"
#include "engine/backends/sdl/SystemdUserUnit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <libnotify/notify.h>
#include <sys/file.h>
#include <unistd.h>


namespace wp {

namespace {

constexpr const char* kUnitName = "wobblepop-reminders";

// Holds the plan's lock file while alive, so the running app and the timer's run never post the
// same reminder.
class PlanLock {
public:
    // Waits until the lock is free. flock belongs to the opened file, so two PlanLocks exclude
    // each other even within one process; taking a second one while holding the first on the same
    // thread would block forever.
    explicit PlanLock(const std::filesystem::path& planFile)
    {
        std::string path = planFile.string() + ".lock";
        _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_fd >= 0)
            ::flock(_fd, LOCK_EX);
    }
    ~PlanLock()
    {
        if (_fd >= 0)
            ::close(_fd); // releases the lock
    }
    PlanLock(const PlanLock&) = delete;
    PlanLock& operator=(const PlanLock&) = delete;

private:
    int _fd { -1 };
};

// Connects to libnotify on first use, so a process that posts nothing does not need the
// notification service.
bool EnsureNotify()
{
    if (notify_is_initted())
        return true;
    if (!notify_init("Wobblepop")) {
        Log::Warning("The desktop's notification service cannot be reached: reminders are not shown");
        return false;
    }
    return true;
}

// Posts one reminder; the desktop's id for it, or 0.
unsigned Post(const DesktopNotificationOptions& options, const ScheduledNotification& n)
{
    Log::Info("Reminder posted: {}: {}", n.title, n.body);
    if (!options.post || !EnsureNotify())
        return 0;
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.body.c_str(), options.iconName.c_str());
    if (!n.channel.empty())
        notify_notification_set_category(note, n.channel.c_str());
    GError* error = nullptr;
    unsigned id = 0;
    if (notify_notification_show(note, &error)) {
        // The server assigns the id while showing, so it can be read only after a successful show.
        // PostDue stores it in the plan so that ClearTray can close the notification later, even
        // from another process.
        g_object_get(note, "id", &id, nullptr);
    } else {
        Log::Error("Reminder not shown: {}", error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
    }
    g_object_unref(note);
    return id;
}

} // namespace

DesktopNotifications::DesktopNotifications(DesktopNotificationOptions options) : _options(std::move(options))
{
    {
        PlanLock lock(_options.planFile);
        _plan = ReminderPlan::Load(_options.planFile);
        // Whatever fell due while the app was closed and the timer did not run is dropped here.
        size_t before = _plan.Entries().size();
        _plan.TakeDue(LocalNow(), 0);
        if (_plan.Entries().size() != before)
            if (auto saved = _plan.Save(_options.planFile); !saved)
                Log::Error("The reminder plan cannot be written: {}", saved.error());
    }
    // Started last, when the plan is loaded and the file lock released, because RunPoster reads
    // _plan straight away.
    _poster = std::thread([this] { RunPoster(); });
}

DesktopNotifications::~DesktopNotifications()
{
    {
        // Setting the flag under the mutex means the worker either sees it before it waits or is
        // already waiting when the wake comes; otherwise the join could last until its wait runs
        // out.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_poster.joinable())
        _poster.join();
}

DateTime DesktopNotifications::LocalNow()
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm {};
    // The worker and other threads may ask for the time at once, so this uses localtime_r, which
    // fills our own tm instead of a shared one.
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 becomes year 2000,
    // month 1.
    return { tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0 };
}

void DesktopNotifications::Initialize(const std::vector<NotificationChannel>& channels)
{
    // The desktop has no channels; their ids travel as each notification's category.
    Log::Info("Notification channels: {}", channels.size());
}

int DesktopNotifications::Schedule(const ScheduledNotification& notification)
{
    std::lock_guard lock(_mutex);
    // While the plan is dirty the worker posts nothing, so a batch of changes takes effect as a
    // whole at Commit.
    _dirty = true;
    return _plan.Add(notification);
}

void DesktopNotifications::Cancel(int id)
{
    std::lock_guard lock(_mutex);
    _dirty = true;
    _plan.Remove(id);
}

void DesktopNotifications::CancelAll()
{
    std::lock_guard lock(_mutex);
    _dirty = true;
    _plan.Clear();
}

// Works on a copy, so _mutex is not held during file writes and systemctl runs. The result is
// false when the plan, the units or the timer's activation failed.
bool DesktopNotifications::Commit()
{
    ReminderPlan plan;
    {
        std::lock_guard lock(_mutex);
        plan = _plan;
    }
    bool ok = true;
    {
        PlanLock fileLock(_options.planFile);
        // The posted ids are taken from the file, because PostDue records them there and the copy
        // in memory may lack the latest; saving without them would leave notifications that
        // ClearTray cannot close.
        plan.shown = ReminderPlan::Load(_options.planFile).shown;
        if (auto saved = plan.Save(_options.planFile); !saved) {
            Log::Error("The reminder plan cannot be written: {}", saved.error());
            ok = false;
        }
    }
    if (ok)
        ok = WriteTimer(plan);
    {
        std::lock_guard lock(_mutex);
        _dirty = false;
    }
    // The worker may be asleep until a time from the old plan; waking it makes it work out the
    // wait again.
    _wake.notify_all();
    return ok;
}

// Makes the units match the plan: one OnCalendar line for each reminder, or no units at all when
// the plan is empty. No unit folder counts as success.
bool DesktopNotifications::WriteTimer(const ReminderPlan& plan)
{
    if (_options.unitDir.empty())
        return true;
    const auto timer = _options.unitDir / (std::string(kUnitName) + ".timer");
    const auto service = _options.unitDir / (std::string(kUnitName) + ".service");
    const bool runSystemctl = !_options.systemctl.empty() && SystemdUserUnit::SessionBusReachable();
    if (!_options.systemctl.empty() && !SystemdUserUnit::SessionBusReachable())
        Log::Info("No user session bus: reminders are posted only while the app runs");

    if (plan.Entries().empty()) {
        if (runSystemctl && FileStore::Exists(timer))
            SystemdUserUnit::Spawn({ _options.systemctl, "--user", "disable", "--now", std::string(kUnitName) + ".timer" });
        for (const auto& unit : { timer, service })
            if (auto removed = FileStore::RemoveAll(unit); !removed)
                Log::Error("The reminder timer unit {} cannot be removed: {}", unit.string(), removed.error());
        if (runSystemctl)
            SystemdUserUnit::Spawn({ _options.systemctl, "--user", "daemon-reload" });
        return true;
    }

    std::string timerText = "[Unit]\nDescription=Wobblepop reminders\n\n[Timer]\n";
    for (auto& e : plan.Entries())
        timerText += "OnCalendar=" + SystemdUserUnit::CalendarTime(e.notification.time) + "\n";
    // A missed time is not caught up later: a reminder that could not be posted is dropped.
    timerText += "AccuracySec=30s\nPersistent=false\n\n[Install]\nWantedBy=timers.target\n";
    std::string serviceText = "[Unit]\nDescription=Post the Wobblepop reminders that are due\n\n[Service]\nType=oneshot\n"
                              "ExecStart="
        + SystemdUserUnit::ExecWord(_options.executable.string()) + " --post-due-reminders --data-dir " + SystemdUserUnit::ExecWord(_options.dataDir.string())
        + "\n";
    // The service is written before the timer that starts it, so a failure between the two leaves
    // no new timer without its service.
    auto written = FileStore::WriteAtomically(service, serviceText);
    if (written)
        written = FileStore::WriteAtomically(timer, timerText);
    if (!written) {
        Log::Error("The reminder timer cannot be written: {}", written.error());
        return false;
    }
    if (!runSystemctl)
        return true;
    return SystemdUserUnit::Spawn({ _options.systemctl, "--user", "daemon-reload" })
        && SystemdUserUnit::Spawn({ _options.systemctl, "--user", "enable", "--now", std::string(kUnitName) + ".timer" });
}

void DesktopNotifications::ClearTray()
{
    PlanLock fileLock(_options.planFile);
    auto plan = ReminderPlan::Load(_options.planFile);
    if (plan.shown.empty())
        return;
    if (_options.post && EnsureNotify()) {
        for (unsigned id : plan.shown) {
            NotifyNotification* note = notify_notification_new("", nullptr, nullptr);
            // Giving a blank notification the stored id makes the close reach the one on screen,
            // which may have been posted by another process and has no object here.
            g_object_set(note, "id", static_cast<gint>(id), nullptr);
            notify_notification_close(note, nullptr);
            g_object_unref(note);
        }
    }
    plan.shown.clear();
    if (auto saved = plan.Save(_options.planFile); !saved)
        Log::Error("The reminder plan cannot be written: {}", saved.error());
    std::lock_guard lock(_mutex);
    _plan.shown.clear();
}

int DesktopNotifications::PostDue(const DesktopNotificationOptions& options, const DateTime& now)
{
    // Held until the plan is saved, so a second poster waits and then finds these reminders
    // already taken.
    PlanLock fileLock(options.planFile);
    auto plan = ReminderPlan::Load(options.planFile);
    auto due = plan.TakeDue(now, options.dueWindowSeconds);
    for (auto& e : due)
        if (unsigned id = Post(options, e.notification))
            plan.shown.push_back(id);
    if (auto saved = plan.Save(options.planFile); !saved)
        Log::Error("The reminder plan cannot be written: {}", saved.error());
    // Counts the reminders that were due, including those that were only logged or failed to show.
    return static_cast<int>(due.size());
}

void DesktopNotifications::RunPoster()
{
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // Wake at the next planned time, and at least every half minute to notice a changed clock.
        auto wait = std::chrono::seconds(30);
        // A reminder 12 seconds ahead gives a wait of 12, one 90 seconds ahead stays at 30, and
        // the lower bound of 0 prevents a negative wait.
        if (const auto* next = _plan.Next()) {
            int64_t ticks = next->notification.time.Ticks() - LocalNow().Ticks();
            wait = std::min(wait, std::chrono::seconds(std::max<int64_t>(0, ticks / DateTime::TicksPerSecond)));
        }
        _wake.wait_for(lock, wait);
        if (_stopping)
            break;
        // Looked up again because the plan may have changed during the wait. The checks that
        // follow also make an early or spurious wake harmless.
        const auto* next = _plan.Next();
        // A plan being changed in this frame is posted from once it is committed.
        if (_dirty || !next || LocalNow() < next->notification.time)
            continue;
        // Posting waits for the file lock and the notification service. Holding _mutex through
        // that would stall Schedule and could deadlock with ClearTray, which takes the two in the
        // opposite order.
        lock.unlock();
        PostDue(_options, LocalNow());
        ReminderPlan fresh;
        {
            // What the file holds now is the plan: the timer's run may have taken some too.
            PlanLock fileLock(_options.planFile);
            fresh = ReminderPlan::Load(_options.planFile);
        }
        lock.lock();
        // Changes made while posting are not in the file yet, and replacing a dirty plan with the
        // file's would lose them.
        if (!_dirty)
            _plan = std::move(fresh);
    }
}

} // namespace wp
