#pragma once

// Clang's thread-safety analysis (-Wthread-safety): which mutex guards a member, which functions
// must be called with it held, which take or give it back. The compiler then checks the rules
// that used to live in comments. Other compilers see nothing.
#if defined(__clang__)
#define WP_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define WP_THREAD_ANNOTATION(x)
#endif

// A type that works as a lock (wp::Mutex).
#define WP_CAPABILITY(name) WP_THREAD_ANNOTATION(capability(name))
// An RAII type that holds a capability for its lifetime (wp::MutexLock).
#define WP_SCOPED_CAPABILITY WP_THREAD_ANNOTATION(scoped_lockable)
// The member is read and written only with the mutex held.
#define WP_GUARDED_BY(m) WP_THREAD_ANNOTATION(guarded_by(m))
// What the pointer points to is guarded by the mutex (the pointer itself is not).
#define WP_PT_GUARDED_BY(m) WP_THREAD_ANNOTATION(pt_guarded_by(m))
// The caller holds the mutex.
#define WP_REQUIRES(...) WP_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The caller must not hold the mutex (the function takes it itself).
#define WP_EXCLUDES(...) WP_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define WP_ACQUIRE(...) WP_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define WP_RELEASE(...) WP_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define WP_TRY_ACQUIRE(...) WP_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// The function returns a reference to the given mutex (lets the analysis see through accessors).
#define WP_RETURN_CAPABILITY(m) WP_THREAD_ANNOTATION(lock_returned(m))
// For the rare function whose locking the analysis cannot follow; say why next to it.
#define WP_NO_THREAD_SAFETY_ANALYSIS WP_THREAD_ANNOTATION(no_thread_safety_analysis)
