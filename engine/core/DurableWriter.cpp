/*
 * Replaces files by writing a temp file beside the target and renaming it over. WriteNow does all
 * of it on the caller's thread, while WriteInBackground renames at once and queues the still open
 * descriptor for Run, which syncs and closes it. The queue, _busy and _current together describe
 * the unfinished work, under _mutex, and the waiting calls sleep on _drained until it is gone.
 * AdoptLeftovers deals with temp files that never got renamed.
 */
#include "engine/core/DurableWriter.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <vector>
#include <unistd.h>

namespace wp {

namespace fs = std::filesystem;

namespace {

// One write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues with
// the other 5904. A call interrupted by a signal is repeated; any other error leaves errno for the
// caller.
bool WriteAll(int fd, std::string_view contents)
{
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

// A rename changes the folder, so the folder needs its own fsync to survive a power cut. This is
// best effort: failures are not reported.
void SyncFolder(const fs::path& folder)
{
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// An error from creating the folders is ignored because open then fails too and sets errno.
// Truncating drops the bytes of an earlier temp file of the same name.
int OpenTemp(const fs::path& target, const fs::path& temp)
{
    std::error_code ec;
    if (!target.parent_path().empty())
        fs::create_directories(target.parent_path(), ec);
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

} // namespace

DurableWriter& DurableWriter::Shared()
{
    static DurableWriter writer;
    return writer;
}

bool DurableWriter::WriteNow(const fs::path& path, std::string_view contents)
{
    fs::path temp = path;
    temp += ".tmp";
    int fd = OpenTemp(path, temp);
    if (fd < 0)
        return false;
    // The sync must come before the rename, or a power cut could leave the new name on incomplete
    // contents.
    if (!WriteAll(fd, contents) || ::fsync(fd) != 0) {
        // Saved because close and unlink may overwrite errno, which the caller reads.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

bool DurableWriter::WriteInBackground(const fs::path& path, std::string_view contents, std::string* error)
{
    uint64_t n;
    {
        // The lock covers only the numbering, so the file is written without holding up the thread
        // or other callers.
        MutexLock lock(_mutex);
        n = ++_sequence;
    }
    // Each submission has its own temp file (another process, such as the reminder timer's run,
    // may be saving too).
    fs::path temp = path;
    // For a.json, process 812 and the third submission this gives a.json.tmp.812.3, the form
    // AdoptLeftovers takes apart.
    temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n);
    int fd = OpenTemp(path, temp);
    auto fail = [&](const char* what) {
        int err = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
        }
        if (error)
            *error = std::string(what) + " " + path.string() + ": " + std::strerror(err);
        return false;
    };
    if (fd < 0 || !WriteAll(fd, contents))
        return fail("cannot write");
    // The rename happens now, in the frame: once the caller shows something as saved, a killed
    // process keeps it (the kernel has the bytes). Only the fsyncs, which guard against a power
    // cut, are left to the thread.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace");
    MutexLock lock(_mutex);
    // The descriptor now belongs to the queue. It still refers to this version of the file after
    // the rename, even if a later one replaces it.
    _queue.push_back({ path, fd });
    if (!_thread.joinable())
        _thread = std::thread([this] { Run(); });
    _wake.NotifyOne();
    return true;
}

bool DurableWriter::Finish(const Job& job, std::string& error)
{
    bool ok = ::fsync(job.fd) == 0;
    int err = errno;
    ok = ::close(job.fd) == 0 && ok;
    if (!ok) {
        error = std::strerror(err);
        return false;
    }
    SyncFolder(job.target.parent_path());
    return true;
}

void DurableWriter::Run()
{
    MutexLock lock(_mutex);
    for (;;) {
        // Stopping alone does not end the loop: an empty queue past this wait means _stop is set,
        // so remaining jobs are finished first.
        while (!_stop && _queue.empty())
            _wake.Wait(lock);
        if (_queue.empty())
            return;
        Job job = std::move(_queue.front());
        _queue.pop_front();
        // With A, B, A queued, the first A is only closed, while B and the second A are synced.
        // Targets are compared as given, not normalized.
        bool superseded = std::any_of(_queue.begin(), _queue.end(), [&](const Job& later) { return later.target == job.target; });
        // Set before unlocking: the job has left the queue, and without these the waiting calls
        // would take it as done.
        _busy = true;
        _current = job.target;
        lock.Unlock();
        std::string error;
        bool ok = true;
        if (superseded) {
            // A newer version has replaced this one already; making it durable is wasted work.
            ::close(job.fd);
        } else if (!(ok = Finish(job, error))) {
            Log::Error("{} could not be made durable: {}", job.target.string(), error);
        }
        lock.Lock();
        _busy = false;
        _current.clear();
        _failed = _failed || !ok;
        // Wakes all waiters, since each may be waiting for a different path.
        _drained.NotifyAll();
    }
}

bool DurableWriter::Flush()
{
    MutexLock lock(_mutex);
    while (!_queue.empty() || _busy)
        _drained.Wait(lock);
    bool ok = !_failed;
    // Cleared so that each failure is reported by one Flush only.
    _failed = false;
    return ok;
}

void DurableWriter::Wait()
{
    MutexLock lock(_mutex);
    while (!_queue.empty() || _busy)
        _drained.Wait(lock);
}

void DurableWriter::WaitFor(const fs::path& path)
{
    const fs::path p = path.lexically_normal();
    // True when p is the target or a leading run of its path components: /data/save matches
    // /data/save/a.json but not /data/save2/a.json.
    auto touches = [&](const fs::path& target) {
        auto [end, _] = std::mismatch(p.begin(), p.end(), target.begin(), target.end());
        return end == p.end();
    };
    MutexLock lock(_mutex);
    auto pending = [&]() WP_REQUIRES(_mutex) {
        return (_busy && touches(_current.lexically_normal()))
            || std::any_of(_queue.begin(), _queue.end(), [&](const Job& j) { return touches(j.target.lexically_normal()); });
    };
    while (pending())
        _drained.Wait(lock);
}

bool DurableWriter::Idle() const
{
    MutexLock lock(_mutex);
    return _queue.empty() && !_busy;
}

fs::path DurableWriter::FreeAsideName(const fs::path& path, const std::string& suffix)
{
    fs::path aside = path;
    aside += suffix;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = path;
        aside += suffix + "." + std::to_string(n);
    }
    return aside;
}

bool DurableWriter::AdoptLeftovers(const fs::path& path, const std::function<bool(const std::string&)>& complete)
{
    const std::string prefix = path.filename().string() + ".tmp";
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The dot is required, so a name that merely begins like the prefix is left alone.
        if (name != prefix && !name.starts_with(prefix + "."))
            continue;
        if (name != prefix) {
            // "<pid>.<n>": a process still running may be about to rename its own.
            const std::string rest = name.substr(prefix.size() + 1);
            // Parsing stops at the dot, so 812.3 gives 812. Signal 0 only tests whether the
            // process exists, and EPERM means it does but belongs to another user.
            const long pid = std::strtol(rest.c_str(), nullptr, 10);
            if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
                continue;
        }
        if (entry.is_regular_file(ec))
            leftovers.push_back(entry.path());
    }
    if (leftovers.empty())
        return false;
    auto modified = [](const fs::path& p) {
        std::error_code e;
        auto t = fs::last_write_time(p, e);
        // A file whose time cannot be read counts as the oldest.
        return e ? fs::file_time_type::min() : t;
    };
    // Newest first, so the first one accepted wins and the older ones are removed.
    std::sort(leftovers.begin(), leftovers.end(), [&](const fs::path& a, const fs::path& b) { return modified(a) > modified(b); });
    const bool hasFile = fs::exists(path, ec);
    const auto fileTime = hasFile ? modified(path) : fs::file_time_type::min();
    bool adopted = false;
    for (const auto& leftover : leftovers) {
        // With the file saved at 10:00, a leftover from 10:05 is tried and one from 09:50 is
        // removed unread. An equal time is not newer.
        if (!adopted && (!hasFile || modified(leftover) > fileTime)) {
            std::string contents;
            if (FILE* f = std::fopen(leftover.c_str(), "rb")) {
                char buffer[65536];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                    contents.append(buffer, n);
                std::fclose(f);
            }
            // A leftover that complete() refuses, or whose rename fails, falls through to the
            // removal below.
            if (complete(contents) && ::rename(leftover.c_str(), path.c_str()) == 0) {
                SyncFolder(folder);
                Log::Warning("{} was saved by a run that ended before it was in place; taken as {}", leftover.string(), path.string());
                adopted = true;
                continue;
            }
        }
        fs::remove(leftover, ec);
        Log::Info("Removed {}, left by a save that never finished or an older version", leftover.string());
    }
    return adopted;
}

DurableWriter::~DurableWriter()
{
    {
        MutexLock lock(_mutex);
        // Changed under the lock so the thread cannot miss it between testing _stop and going to
        // sleep.
        _stop = true;
    }
    _wake.NotifyOne();
    // The thread drains the queue before it stops: nothing submitted is lost at exit. Joined
    // without the lock, which the thread needs to finish; nothing starts a new one any more.
    std::thread thread;
    {
        MutexLock lock(_mutex);
        thread = std::move(_thread);
    }
    if (thread.joinable())
        thread.join();
}

} // namespace wp
