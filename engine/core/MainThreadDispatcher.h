#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace wp {

// Thread-safe queue of actions drained at the start of each frame on the main thread. Every result
// of a worker thread reaches app code through it. Background jobs also count themselves here
// (BeginWork/EndWork) so that the automation `settle` command knows when the app is idle.
class MainThreadDispatcher {
public:
    void Post(std::function<void()> action);
    // Runs the actions posted before this call; actions posted while draining run next frame.
    // Each action runs guarded: one that throws is logged and the others still run.
    void Drain();

    void BeginWork() { ++_pendingWork; }
    void EndWork() { --_pendingWork; }
    int PendingWork() const;

private:
    std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
    std::atomic<int> _pendingWork { 0 };
    std::atomic<int> _queued { 0 };
};

} // namespace wp
