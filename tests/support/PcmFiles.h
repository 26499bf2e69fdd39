// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small PCM files (WAV, RF64, AIFF, AIFC) built byte by byte, so that a test or the fuzz seeds
// can say anything in a header: a data chunk longer than the file, 65535 channels, a rate of
// four billion hertz, a metadata chunk that claims gigabytes.

#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support
{

struct PcmLayout
{
    std::string container = "WAV"; // "WAV", "RF64", "AIFF" or "AIFC"
    std::uint32_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    std::uint16_t formatTag = 1;     // WAV: 1 PCM, 3 float
    std::string compression = "NONE"; // AIFC: "NONE", "sowt", "fl32", ...
    std::uint32_t frames = 64;        // written
    std::int64_t declaredFrames = -1; // in the header; -1: the frames written
    std::string extraChunk;           // a chunk before the audio, e.g. "bext"
    std::uint32_t extraChunkSize = 0; // what its header claims (it holds 4 bytes)
    std::uint32_t formSize = 0;       // AIFF's total as written; 0: worked out from the declared audio
};

class PcmFileBuilder
{
public:
    static juce::MemoryBlock build (const PcmLayout& s)
    {
        PcmFileBuilder b;
        const bool aiff = s.container == "AIFF" || s.container == "AIFC";
        b.bigEndian = aiff;
        const std::uint64_t frameBytes = static_cast<std::uint64_t> (s.channels) * s.bits / 8;
        const std::uint64_t declared = s.declaredFrames < 0 ? s.frames : static_cast<std::uint64_t> (s.declaredFrames);
        const std::uint64_t dataBytes = declared * frameBytes;
        const std::uint32_t realBytes = static_cast<std::uint32_t> (std::min<std::uint64_t> (s.frames * frameBytes, 1u << 24));

        if (aiff)
        {
            b.id ("FORM");
            b.u32 (0); // the total, filled in below
            b.id (s.container.c_str());
            if (s.container == "AIFC")
            {
                b.id ("FVER");
                b.u32 (4);
                b.u32 (0xa2805140u);
            }
            b.id ("COMM");
            b.u32 (s.container == "AIFC" ? 24 : 18);
            b.u16 (static_cast<std::uint16_t> (s.channels));
            b.u32 (static_cast<std::uint32_t> (declared));
            b.u16 (s.bits);
            b.extended (s.rate);
            if (s.container == "AIFC")
            {
                b.id (s.compression.c_str());
                b.u16 (0); // an empty name, padded
            }
            b.extra (s);
            b.id ("SSND");
            b.u32 (static_cast<std::uint32_t> (std::min<std::uint64_t> (dataBytes + 8, 0xffffffffu)));
            b.u32 (0);
            b.u32 (0);
            const auto total = s.formSize != 0 ? s.formSize
                                               : static_cast<std::uint32_t> (std::min<std::uint64_t> (b.data.size() - 8 + dataBytes, 0x7fffffffu));
            for (int i = 0; i < 4; ++i)
                b.data[static_cast<size_t> (4 + i)] = static_cast<char> (total >> (24 - 8 * i));
        }
        else
        {
            const bool rf64 = s.container == "RF64";
            b.id (rf64 ? "RF64" : "RIFF");
            b.u32 (rf64 ? 0xffffffffu : static_cast<std::uint32_t> (std::min<std::uint64_t> (dataBytes + 36, 0xffffffffu)));
            b.id ("WAVE");
            if (rf64)
            {
                b.id ("ds64");
                b.u32 (28);
                b.u64 (dataBytes + 64);
                b.u64 (dataBytes);
                b.u64 (declared);
                b.u32 (0);
            }
            b.id ("fmt ");
            b.u32 (16);
            b.u16 (s.formatTag);
            b.u16 (static_cast<std::uint16_t> (s.channels));
            b.u32 (s.rate);
            b.u32 (static_cast<std::uint32_t> (s.rate * frameBytes));
            b.u16 (static_cast<std::uint16_t> (frameBytes));
            b.u16 (s.bits);
            b.extra (s);
            b.id ("data");
            b.u32 (rf64 ? 0xffffffffu : static_cast<std::uint32_t> (std::min<std::uint64_t> (dataBytes, 0xffffffffu)));
        }

        // A quiet ramp of whole samples, the same every time.
        const bool floating = s.formatTag == 3 || s.compression == "fl32";
        const int sampleBytes = s.bits / 8;
        for (std::uint32_t i = 0; i < realBytes / static_cast<std::uint32_t> (std::max (1, sampleBytes)); ++i)
        {
            const double value = 0.25 * std::sin (static_cast<double> (i) * 0.05);
            if (floating)
            {
                const float f = static_cast<float> (value);
                std::uint32_t bits;
                std::memcpy (&bits, &f, 4);
                b.sample (bits, 4, s.compression != "sowt");
            }
            else
            {
                const auto whole = static_cast<std::int64_t> (std::lround (value * std::ldexp (1.0, s.bits - 1)));
                b.sample (static_cast<std::uint64_t> (s.bits == 8 && ! aiff ? whole + 128 : whole), sampleBytes, s.compression != "sowt");
            }
        }
        return juce::MemoryBlock (b.data.data(), b.data.size());
    }

private:
    // A vector grows by doubling: appending a byte at a time to a MemoryBlock reallocates on every
    // byte, which the sanitizers' allocator turns into minutes of copying.
    std::vector<char> data;
    bool bigEndian = false;

    void byte (std::uint8_t v) { data.push_back (static_cast<char> (v)); }
    void id (const char* four) { data.insert (data.end(), four, four + 4); }
    void word (std::uint64_t v, int count, bool big)
    {
        for (int i = 0; i < count; ++i)
            byte (static_cast<std::uint8_t> (v >> (8 * (big ? count - 1 - i : i))));
    }
    void u16 (std::uint64_t v) { word (v, 2, bigEndian); }
    void u32 (std::uint64_t v) { word (v, 4, bigEndian); }
    void u64 (std::uint64_t v) { word (v, 8, bigEndian); }
    void sample (std::uint64_t v, int count, bool honourOrder) { word (v, count, bigEndian && honourOrder); }

    void extended (std::uint32_t rate)
    {
        // 80-bit IEEE extended: sign and exponent, then the 64-bit mantissa with its integer bit.
        if (rate == 0)
        {
            for (int i = 0; i < 10; ++i)
                byte (0);
            return;
        }
        int exponent = 31;
        std::uint64_t mantissa = rate;
        while ((mantissa & 0x80000000u) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        word (static_cast<std::uint64_t> (16383 + exponent), 2, true);
        word (mantissa << 32, 8, true);
    }

    void extra (const PcmLayout& s)
    {
        if (s.extraChunk.size() != 4)
            return;
        id (s.extraChunk.c_str());
        u32 (s.extraChunkSize);
        u32 (0);
    }
};

} // namespace testing_support
