// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Flushes denormals on this thread for the scope's life, as the processor does around its block
// (the same bits of the same control register), so that every format gives the same output: the
// LV2 plug-in, and the engine's own test program built without the framework.
// Plain register reads and writes: no system call. Writing the control register is a slow,
// microcoded instruction that the floating-point work around it is ordered against, where reading
// it is cheap; so it is only written when a bit is missing. A host's audio thread usually has both
// set already, and then a block pays one read.

#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace brevane
{

class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : saved (read())
    {
        if ((saved & flushBits) != flushBits)
            write (saved | flushBits);
    }

    ~ScopedFlushDenormals()
    {
        if ((saved & flushBits) != flushBits)
            write (saved);
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    using Register = unsigned int;
    static constexpr Register flushBits = 0x8040u; // flush to zero, denormals are zero
    static Register read() noexcept { return _mm_getcsr(); }
    static void write (Register r) noexcept { _mm_setcsr (r); }
#elif defined(__aarch64__)
    using Register = std::uint64_t;
    static constexpr Register flushBits = Register { 1 } << 24; // FZ
    static Register read() noexcept
    {
        Register r;
        asm volatile("mrs %0, fpcr" : "=r"(r));
        return r;
    }
    static void write (Register r) noexcept { asm volatile("msr fpcr, %0" : : "r"(r)); }
#else
    using Register = int;
    static constexpr Register flushBits = 0;
    static Register read() noexcept { return 0; }
    static void write (Register) noexcept {}
#endif

    Register saved;
};

} // namespace brevane
