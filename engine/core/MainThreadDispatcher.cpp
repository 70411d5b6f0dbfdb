/*
 * Passes actions from the threads that post them to the thread that drains them, taking the whole
 * queue in one swap.
 */
#include "engine/core/MainThreadDispatcher.h"

#include "engine/core/Guard.h"

namespace wp {

void MainThreadDispatcher::Post(std::function<void()> action)
{
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(action));
    ++_queued;
}

void MainThreadDispatcher::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_queue);
    }
    // The lock is released by now, so an action may itself call Post.
    for (auto& action : batch) {
        --_queued;
        RunGuarded("Dispatched action", action);
    }
}

int MainThreadDispatcher::PendingWork() const { return _pendingWork.load() + _queued.load(); }

} // namespace wp
