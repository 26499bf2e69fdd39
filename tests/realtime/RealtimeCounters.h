// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Counts what a real-time thread must not do: this program replaces the C library's allocation
// functions (and so every operator new, which calls them) and its mutex and read-write lock
// functions with counting ones, which count only while a scope on the calling thread asks them
// to; and, on x86-64 Linux, it traps the thread's system calls while such a scope is open (the
// kernel's syscall user dispatch). Built only without sanitizers, which own these functions
// themselves.

#pragma once

#include <cstdint>
#include <vector>

namespace realtime
{

struct Counts
{
    std::int64_t allocations = 0; // malloc, calloc, realloc, the aligned ones, and so operator new
    std::int64_t releases = 0;    // free, and so operator delete
    std::int64_t locks = 0;       // pthread mutex and read-write lock acquisitions, tries included
    // The first system call a scope makes is trapped, counted and then carried out; the rest of
    // that scope runs untrapped, so this is 0 or 1 per scope. firstSyscall is its number.
    std::int64_t syscalls = 0;
    long firstSyscall = -1;
};

// What many counted scopes made together, and the first system call of each scope that made one.
struct CountsTotal
{
    Counts sum;
    std::vector<long> syscallNumbers;

    void add (const Counts& c)
    {
        sum.allocations += c.allocations;
        sum.releases += c.releases;
        sum.locks += c.locks;
        sum.syscalls += c.syscalls;
        if (c.syscalls > 0)
            syscallNumbers.push_back (c.firstSyscall);
    }
};

// Whether this machine can trap system calls (x86-64 Linux 5.11 or later).
bool canTrapSyscalls();

// Counts on this thread from construction to destruction (or to take()).
class CountingScope
{
public:
    CountingScope();
    ~CountingScope();
    CountingScope (const CountingScope&) = delete;
    CountingScope& operator= (const CountingScope&) = delete;

    Counts take() const;

private:
    Counts start;
};

} // namespace realtime
