// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RealtimeCounters.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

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

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTryLock { nullptr };
std::atomic<RwLockFunction> realReadLock { nullptr }, realWriteLock { nullptr };
} // namespace

namespace realtime
{
CountingScope::CountingScope() : start (counts) { ++countingDepth; }
CountingScope::~CountingScope() { --countingDepth; }

Counts CountingScope::take() const
{
    return { counts.allocations - start.allocations, counts.releases - start.releases, counts.locks - start.locks };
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
