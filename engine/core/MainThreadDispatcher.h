#pragma once
#include "engine/core/Mutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace wp {

// Thread-safe queue of actions drained at the start of each frame on the main thread. Every result
// of a worker thread reaches app code through it. Background jobs also count themselves here
// (BeginWork/EndWork) so that the automation `settle` command knows when the app is idle.
//
// A job (BeginJob/EndJob) is background work of a kind the headless demo tour waits for before
// each frame: a short task on a worker whose result the app waits for (an HTTP request or file
// copy, a thumbnail, a sound decode, a recorder's start and finish). Timers counted as work and
// long-lived work (a player, a recording) are no jobs: they end only as frames pass, so waiting
// for them without running frames would never end.
class MainThreadDispatcher {
public:
    void Post(std::function<void()> action);
    // Runs the actions posted before this call; actions posted while draining run next frame.
    // Each action runs guarded: one that throws is logged and the others still run.
    void Drain();

    void BeginWork() { ++_pendingWork; }
    void EndWork();
    int PendingWork() const;

    // A job counts as pending work too. The worker ends it right after posting its result (or when
    // the job is dropped), so that whoever waits for jobs can count on the next Drain delivering it.
    void BeginJob();
    void EndJob();
    // Blocks until no job is running on a worker any more, or timeout has passed (false only then).
    bool WaitForJobs(std::chrono::milliseconds timeout);

    // Blocks until an action waits for the next Drain, no background work is pending any more,
    // or timeout has passed (false only then). For a thread with nothing to do until a worker
    // reports, such as a test settling background work: it wakes at the post, not at the end of a
    // guessed sleep.
    bool WaitForPost(std::chrono::milliseconds timeout);

private:
    Mutex _mutex;
    ConditionVariable _changed;
    std::vector<std::function<void()>> _queue WP_GUARDED_BY(_mutex);
    std::atomic<int> _pendingWork { 0 };
    std::atomic<int> _queued { 0 };
    std::atomic<int> _jobs { 0 };
};

} // namespace wp
