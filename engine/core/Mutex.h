#pragma once
#include "engine/core/ThreadSafety.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wp {

// std::mutex with the thread-safety annotations, so members can say `WP_GUARDED_BY(_mutex)` and
// functions `WP_REQUIRES(_mutex)` and Clang checks them (engine/core/ThreadSafety.h).
class WP_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() WP_ACQUIRE() { _mutex.lock(); }
    void Unlock() WP_RELEASE() { _mutex.unlock(); }
    bool TryLock() WP_TRY_ACQUIRE(true) { return _mutex.try_lock(); }

private:
    friend class MutexLock;
    std::mutex _mutex;
};

// Holds a Mutex from construction to destruction; Unlock/Lock let go of it for a stretch (a slow
// call that must not run under the lock) and take it again.
class WP_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) WP_ACQUIRE(mutex) : _lock(mutex._mutex) { }
    ~MutexLock() WP_RELEASE() { }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock() WP_RELEASE() { _lock.unlock(); }
    void Lock() WP_ACQUIRE() { _lock.lock(); }

private:
    friend class ConditionVariable;
    std::unique_lock<std::mutex> _lock;
};

// A condition variable waited on with a MutexLock held. Waits return with the lock held again;
// callers check their condition in a loop around Wait (which the analysis can follow, unlike a
// predicate lambda).
class ConditionVariable {
public:
    void NotifyOne() { _cv.notify_one(); }
    void NotifyAll() { _cv.notify_all(); }

    void Wait(MutexLock& lock) { _cv.wait(lock._lock); }
    // False when the time ran out before a notification.
    template <class Rep, class Period>
    bool WaitFor(MutexLock& lock, std::chrono::duration<Rep, Period> timeout)
    {
        return _cv.wait_for(lock._lock, timeout) == std::cv_status::no_timeout;
    }
    template <class Clock, class Duration>
    bool WaitUntil(MutexLock& lock, std::chrono::time_point<Clock, Duration> deadline)
    {
        return _cv.wait_until(lock._lock, deadline) == std::cv_status::no_timeout;
    }

private:
    std::condition_variable _cv;
};

} // namespace wp
