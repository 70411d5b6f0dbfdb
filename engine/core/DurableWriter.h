#pragma once
#include "engine/core/Mutex.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace wp {

// Atomic replacement of whole files (temp file in the same folder, fsync, rename, fsync of the
// folder), so a crash leaves the old file or the new one, never a torn one.
//
// The slow half (the two fsyncs, milliseconds each) may run on one background thread instead of
// the frame: WriteInBackground writes the new bytes into a fresh temp file and renames it over the
// target at once, so errors of the write (no space, no permission) are reported to the caller and
// what the caller then shows as saved survives the process being killed; the thread then makes
// the file and its folder durable (against a power cut). Renames happen in submission order, on
// the caller's thread; the fsync of a version that a newer one replaced before it started is
// skipped. Anything that reads or changes those files waits for their fsyncs first (WaitFor);
// FileStore and Preferences do that. Pause, quit and the runtime's end wait for all.
class DurableWriter {
public:
    static DurableWriter& Shared();

    // The whole replace on the calling thread. On failure errno tells why.
    static bool WriteNow(const std::filesystem::path& path, std::string_view contents);

    bool WriteInBackground(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr);
    // Waits until every submitted replace is done; false when one failed since the last Flush
    // (each failure is also logged).
    bool Flush();
    // Waits like Flush, leaving a failure for the next Flush to report.
    void Wait();
    // Waits only for the replaces of path itself or of files inside it (a folder).
    void WaitFor(const std::filesystem::path& path);
    bool Idle() const;

    // "<path><suffix>", or "<path><suffix>.2", ".3", … when that is taken: where a damaged file is
    // kept aside without overwriting an older copy.
    static std::filesystem::path FreeAsideName(const std::filesystem::path& path, const std::string& suffix);

    // Temp files of replaces of path that a killed process left ("<path>.tmp" and
    // "<path>.tmp.<pid>.<n>" of processes no longer running): the newest one that complete() accepts
    // and that is newer than path is renamed onto it (true), every other one is removed. Each is
    // logged. For stores to call when they open.
    static bool AdoptLeftovers(const std::filesystem::path& path, const std::function<bool(const std::string&)>& complete);

    DurableWriter() = default;
    ~DurableWriter();
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

private:
    struct Job {
        std::filesystem::path target;
        int fd { -1 };
    };
    void Run() WP_EXCLUDES(_mutex);
    static bool Finish(const Job& job, std::string& error);

    mutable Mutex _mutex;
    ConditionVariable _wake;
    ConditionVariable _drained;
    std::deque<Job> _queue WP_GUARDED_BY(_mutex);
    std::filesystem::path _current WP_GUARDED_BY(_mutex); // target of the replace in progress
    bool _busy WP_GUARDED_BY(_mutex) { false };
    bool _stop WP_GUARDED_BY(_mutex) { false };
    bool _failed WP_GUARDED_BY(_mutex) { false };
    uint64_t _sequence WP_GUARDED_BY(_mutex) { 0 };
    // Started under the lock by the first background write, joined by the destructor.
    std::thread _thread WP_GUARDED_BY(_mutex);
};

} // namespace wp
