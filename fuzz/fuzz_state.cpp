// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzzes the state restore with any bytes and any size a host might pass, the bogus ones
// included (a size shorter than the bytes, a negative size, no data at all), then plays a block.
//
// Input: byte 0 chooses how the rest is handed over and how long the block is; bytes 1.. are the
// chunk.

#include "FuzzHarness.h"

#include <climits>

using namespace brevane_fuzz;

namespace
{
Player& player()
{
    static Player p;
    return p;
}

// What a restore of these bytes must leave in the parameter: the little-endian float of the first
// four, kept within 0..1 (NaN as 0); 0 when there are fewer than four.
float expectedValue (const std::uint8_t* data, int size)
{
    if (data == nullptr || size < 4)
        return 0.0f;
    const std::uint32_t bits = static_cast<std::uint32_t> (data[0]) | (static_cast<std::uint32_t> (data[1]) << 8)
                             | (static_cast<std::uint32_t> (data[2]) << 16) | (static_cast<std::uint32_t> (data[3]) << 24);
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return static_cast<float> (brevane::WideningEngine::guardAmount (v));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, size_t length);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, size_t length)
{
    if (length == 0)
        return 0;

    auto& p = player();
    auto& processor = p.processor;
    const std::uint8_t control = input[0];
    const std::uint8_t* chunk = input + 1;
    const int available = static_cast<int> (std::min<size_t> (length - 1, INT_MAX));

    const std::uint8_t* data = chunk;
    int size = available;
    switch (control & 3)
    {
        case 0: break; // the bytes as given
        case 1: size = available > 0 ? (control >> 2) % (available + 1) : 0; break; // fewer than there are
        case 2: size = (control & 4) != 0 ? INT_MIN : -1 - available; break;       // a negative size
        default: data = nullptr; break;                                            // no data, any size
    }

    processor.setStateInformation (data, size);

    const float expected = expectedValue (data, size);
    const float held = processor.amountParam->get();
    if (! usable (held))
        fail ("restored value outside 0..1", static_cast<double> (held));
    if (held != expected)
        fail ("restored value differs from the chunk's", static_cast<double> (held));

    // The saved state is the value's four bytes, and restoring them again changes nothing.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (saved.getSize() != 4)
        fail ("saved state is not four bytes", static_cast<double> (saved.getSize()));
    const auto bits = bitsOf (held);
    const auto* bytes = static_cast<const std::uint8_t*> (saved.getData());
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != static_cast<std::uint8_t> (bits >> (8 * i)))
            fail ("saved state is not the value's bytes", static_cast<double> (held));
    processor.setStateInformation (saved.getData(), 4);
    if (bitsOf (processor.amountParam->get()) != bits)
        fail ("state did not survive a round trip", static_cast<double> (processor.amountParam->get()));

    p.playAndCheck (control >> 2);
    return 0;
}
