#pragma once
// Locks the compiler checks. Fields name the mutex that guards them (GUARDED_BY), functions the mutex they expect
// held (REQUIRES) or must not hold (EXCLUDES); clang's -Wthread-safety then turns a forgotten lock into a compile
// error. On other compilers the macros expand to nothing.
//
// The standard library's mutexes carry no annotations, so guarded state uses TMutex / TRecursiveMutex and the
// scoped TLock below. A condition variable waits on a TLock through std::condition_variable_any; write the wait as
// a loop in the locked scope (`while (!ready) cv.wait(lock);`), since the analysis cannot see that a predicate
// lambda runs under the lock.

#include <mutex>

#if defined(__clang__)
#define MORVANEL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define MORVANEL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) MORVANEL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY MORVANEL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) MORVANEL_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) MORVANEL_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) MORVANEL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) MORVANEL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MORVANEL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) MORVANEL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) MORVANEL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS MORVANEL_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace morvanel {

// std::mutex with the capability the analysis tracks.
class CAPABILITY("mutex") TMutex
{
public:
    void lock() ACQUIRE() { FMutex.lock(); }
    void unlock() RELEASE() { FMutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return FMutex.try_lock(); }

private:
    std::mutex FMutex;
};

// std::recursive_mutex with the capability the analysis tracks (re-entry on one thread is allowed at run time; the
// analysis itself does not model it, so a function that re-enters says so with NO_THREAD_SAFETY_ANALYSIS).
class CAPABILITY("mutex") TRecursiveMutex
{
public:
    void lock() ACQUIRE() { FMutex.lock(); }
    void unlock() RELEASE() { FMutex.unlock(); }

private:
    std::recursive_mutex FMutex;
};

// Holds a mutex for its scope. unlock/lock let it be released early and serve std::condition_variable_any.
template <class TMutexType> class SCOPED_CAPABILITY TLock
{
public:
    explicit TLock(TMutexType& AMutex) ACQUIRE(AMutex) : FMutex(AMutex) { FMutex.lock(); }
    ~TLock() RELEASE()
    {
        if (FHeld) {
            FMutex.unlock();
        }
    }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    void lock() ACQUIRE()
    {
        FMutex.lock();
        FHeld = true;
    }
    void unlock() RELEASE()
    {
        FHeld = false;
        FMutex.unlock();
    }

private:
    TMutexType& FMutex;
    bool FHeld = true;
};

using TMutexLock = TLock<TMutex>;
using TRecursiveLock = TLock<TRecursiveMutex>;

} // namespace morvanel
