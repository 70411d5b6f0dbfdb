#include "engine/core/MainThreadDispatcher.h"

#include "engine/core/Guard.h"

namespace wp {

void MainThreadDispatcher::Post(std::function<void()> action)
{
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(action));
        ++_queued;
    }
    _changed.notify_all();
}

void MainThreadDispatcher::EndWork()
{
    {
        // Under the lock, so that a waiter cannot miss the change between its check and its wait.
        std::lock_guard lock(_mutex);
        --_pendingWork;
    }
    _changed.notify_all();
}

void MainThreadDispatcher::BeginJob()
{
    ++_jobs;
    BeginWork();
}

void MainThreadDispatcher::EndJob()
{
    {
        std::lock_guard lock(_mutex);
        --_jobs;
        --_pendingWork;
    }
    _changed.notify_all();
}

bool MainThreadDispatcher::WaitForJobs(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _jobs.load() <= 0; });
}

bool MainThreadDispatcher::WaitForPost(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return !_queue.empty() || _pendingWork.load() <= 0; });
}

void MainThreadDispatcher::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_queue);
    }
    for (auto& action : batch) {
        --_queued;
        RunGuarded("Dispatched action", action);
    }
}

int MainThreadDispatcher::PendingWork() const { return _pendingWork.load() + _queued.load(); }

} // namespace wp
