// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Flush-to-zero for the engine tests built without the framework: the mode the plug-in's
// processBlock sets (the framework's ScopedNoDenormals), set the same way. x86-64: MXCSR's
// flush-to-zero and denormals-are-zero bits; AArch64: FPCR.FZ, which covers both, for scalar
// and vector instructions alike.

#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
    #include <xmmintrin.h>
#endif

namespace testing_support
{
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : saved (get()) { set (saved | mask); }
    ~ScopedFlushDenormals() { set (saved); }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__)
    static constexpr std::uint64_t mask = 0x8040;
    static std::uint64_t get() noexcept { return _mm_getcsr(); }
    static void set (std::uint64_t v) noexcept { _mm_setcsr (static_cast<unsigned int> (v)); }
#elif defined(__aarch64__)
    static constexpr std::uint64_t mask = std::uint64_t { 1 } << 24;
    static std::uint64_t get() noexcept
    {
        std::uint64_t v;
        asm volatile ("mrs %0, fpcr" : "=r"(v));
        return v;
    }
    static void set (std::uint64_t v) noexcept { asm volatile ("msr fpcr, %0" : : "r"(v)); }
#else
    #error "no flush-to-zero control known for this architecture"
#endif

    std::uint64_t saved;
};
} // namespace testing_support
