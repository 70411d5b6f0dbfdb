/*
 * Workers append actions under the mutex and the main thread takes them out in batches, while
 * three counters track queued actions, pending work and jobs. Changes that could end a wait are
 * made under that mutex and followed by a notification. Begin calls must come before their
 * matching End calls.
 */
#include "engine/core/MainThreadDispatcher.h"

#include "engine/core/Guard.h"

namespace wp {

void MainThreadDispatcher::Post(std::function<void()> action)
{
    {
        MutexLock lock(_mutex);
        _queue.push_back(std::move(action));
        ++_queued;
    }
    _changed.NotifyAll();
}

void MainThreadDispatcher::EndWork()
{
    {
        // Under the lock, so that a waiter cannot miss the change between its check and its wait.
        MutexLock lock(_mutex);
        --_pendingWork;
    }
    _changed.NotifyAll();
}

void MainThreadDispatcher::BeginJob()
{
    ++_jobs;
    BeginWork();
}

void MainThreadDispatcher::EndJob()
{
    {
        MutexLock lock(_mutex);
        --_jobs;
        --_pendingWork;
    }
    _changed.NotifyAll();
}

bool MainThreadDispatcher::WaitForJobs(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MutexLock lock(_mutex);
    // A wake-up may come from a post or from other work ending, so the count is checked again each
    // time.
    while (_jobs.load() > 0)
        if (!_changed.WaitUntil(lock, deadline))
            return _jobs.load() <= 0;
    return true;
}

bool MainThreadDispatcher::WaitForPost(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MutexLock lock(_mutex);
    while (_queue.empty() && _pendingWork.load() > 0)
        if (!_changed.WaitUntil(lock, deadline))
            return !_queue.empty() || _pendingWork.load() <= 0;
    return true;
}

void MainThreadDispatcher::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        MutexLock lock(_mutex);
        // Swapping the queue out lets actions run without the lock, so an action may itself call
        // Post.
        batch.swap(_queue);
    }
    for (auto& action : batch) {
        --_queued;
        RunGuarded("Dispatched action", action);
    }
}

int MainThreadDispatcher::PendingWork() const { return _pendingWork.load() + _queued.load(); }

} // namespace wp
