// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RealtimeCounters.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

#if defined(__linux__) && defined(__x86_64__)
    #include <signal.h>
    #include <sys/prctl.h>
    #include <ucontext.h>
    #include <unistd.h>
    #define BREVANE_TRAP_SYSCALLS 1
    #ifndef PR_SET_SYSCALL_USER_DISPATCH
        #define PR_SET_SYSCALL_USER_DISPATCH 59
        #define PR_SYS_DISPATCH_OFF 0
        #define PR_SYS_DISPATCH_ON 1
    #endif
    #ifndef SYSCALL_DISPATCH_FILTER_ALLOW
        #define SYSCALL_DISPATCH_FILTER_ALLOW 0
        #define SYSCALL_DISPATCH_FILTER_BLOCK 1
    #endif
#endif

#include <atomic>
#include <cstddef>

namespace
{
// Constant-initialised, so reading them needs no allocation and no lazy set-up.
thread_local int countingDepth = 0;
thread_local realtime::Counts counts;

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++counts.allocations;
}

inline void noteLock() noexcept
{
    if (countingDepth > 0)
        ++counts.locks;
}

// The C library's own function behind a replaced one, looked up on first use. No function-local
// static: its guard could itself take a lock.
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name) noexcept
{
    auto f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (f, std::memory_order_release);
    }
    return f;
}

#if BREVANE_TRAP_SYSCALLS
// The kernel reads this byte on every system call of a thread with dispatch on: BLOCK sends it a
// SIGSYS instead of making the call.
thread_local char syscallSelector = SYSCALL_DISPATCH_FILTER_ALLOW;

void onTrappedSyscall (int, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // Back to ALLOW first: the call made here, and the signal return after it, must go through.
    syscallSelector = SYSCALL_DISPATCH_FILTER_ALLOW;
    ++counts.syscalls;
    counts.firstSyscall = info->si_syscall;

    // Carry the call out, so the program goes on as if nothing had been trapped.
    auto& r = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
    const long result = syscall (info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]);
    r[REG_RAX] = result == -1 ? -errno : result;
    errno = savedErrno;
}

bool installTrapHandler()
{
    struct sigaction action {};
    action.sa_sigaction = onTrappedSyscall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset (&action.sa_mask);
    return sigaction (SIGSYS, &action, nullptr) == 0;
}

// Dispatch is switched on for the scope only, and off again before the scope ends: the kernel
// must never read the selector of a thread whose storage is gone.
bool armSyscallTrap()
{
    static const bool handlerInstalled = installTrapHandler();
    if (! handlerInstalled || prctl (PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0UL, 0UL, &syscallSelector) != 0)
        return false;
    syscallSelector = SYSCALL_DISPATCH_FILTER_BLOCK;
    return true;
}

void disarmSyscallTrap()
{
    syscallSelector = SYSCALL_DISPATCH_FILTER_ALLOW;
    prctl (PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_OFF, 0UL, 0UL, 0UL);
}
#else
bool armSyscallTrap() { return false; }
void disarmSyscallTrap() {}
#endif

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTryLock { nullptr };
std::atomic<RwLockFunction> realReadLock { nullptr }, realWriteLock { nullptr };
} // namespace

namespace realtime
{
bool canTrapSyscalls()
{
    static const bool can = [] {
        const bool armed = armSyscallTrap();
        disarmSyscallTrap();
        return armed;
    }();
    return can;
}

CountingScope::CountingScope()
{
    if (countingDepth == 0)
        armSyscallTrap();
    start = counts; // after arming, whose own calls are not the scope's
    ++countingDepth;
}

CountingScope::~CountingScope()
{
    if (--countingDepth == 0)
        disarmSyscallTrap();
}

Counts CountingScope::take() const
{
    return { counts.allocations - start.allocations, counts.releases - start.releases, counts.locks - start.locks,
             counts.syscalls - start.syscalls, counts.syscalls > start.syscalls ? counts.firstSyscall : -1 };
}
} // namespace realtime

extern "C"
{
// The C library's own entry points, which these replacements hand over to.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = __libc_memalign (alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

void free (void* pointer)
{
    if (countingDepth > 0 && pointer != nullptr)
        ++counts.releases;
    __libc_free (pointer);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock();
    return next (realMutexLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return next (realMutexTryLock, "pthread_mutex_trylock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    noteLock();
    return next (realReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock();
    return next (realWriteLock, "pthread_rwlock_wrlock") (lock);
}
}
