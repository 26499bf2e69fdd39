// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Harness.h"
#include "support/ParameterRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing_support::ParameterRecorder;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes saved (BrevaneAudioProcessor& p, juce::MemoryBlock block = {})
{
    p.getStateInformation (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}
} // namespace

TEST (SavedState, IsTheValueAsFourLittleEndianBytes)
{
    const std::pair<float, Bytes> cases[] = {
        { 0.0f, { 0x00, 0x00, 0x00, 0x00 } },
        { 0.25f, { 0x00, 0x00, 0x80, 0x3E } },
        { 0.5f, { 0x00, 0x00, 0x00, 0x3F } },
        { 1.0f, { 0x00, 0x00, 0x80, 0x3F } },
    };
    for (const auto& [value, bytes] : cases)
    {
        BrevaneAudioProcessor p;
        p.amountParam->setValue (value);
        EXPECT_THAT (saved (p), ElementsAreArray (bytes)) << value;

        // the block's former content goes, whether it was longer or shorter
        juce::MemoryBlock longer (10, false);
        longer.fillWith (0xAA);
        EXPECT_THAT (saved (p, longer), ElementsAreArray (bytes)) << value;
        EXPECT_THAT (saved (p, juce::MemoryBlock (1, true)), ElementsAreArray (bytes)) << value;
    }
}

// Saving then restoring hands the parameter exactly the value it held, for every value the
// parameter runs with.
TEST (SavedState, RoundTripIsExact)
{
    for (float value : { 0.0f, 1.0e-40f, 0.1f, 1.0f / 3.0f, 0.5f, 0.99999994f, 1.0f })
    {
        BrevaneAudioProcessor source, target;
        source.amountParam->setValue (value);
        const auto bytes = saved (source);
        target.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
        EXPECT_TRUE (testing_support::sameBits (target.amountParam->get(), value)) << value;
    }
}

// Each restore either changes the value inside one complete gesture, or, when the value is what
// the parameter already holds, says nothing at all. Values the engine cannot use are kept out of
// the parameter: NaN becomes 0, everything else is pulled into 0..1.
TEST (SavedState, RestoreSetsTheValueWithOneGesture)
{
    struct Case
    {
        const char* what;
        float before;
        Bytes bytes;
        int size; // handed to setStateInformation; -1: the bytes' own size
        float after;
        std::vector<std::string> events;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        { "one", 0.0f, { 0x00, 0x00, 0x80, 0x3F }, -1, 1.0f, { "begin", "1.00000", "end" } },
        { "same value", 1.0f, { 0x00, 0x00, 0x80, 0x3F }, -1, 1.0f, none },
        { "a quarter", 0.5f, { 0x00, 0x00, 0x80, 0x3E }, -1, 0.25f, { "begin", "0.25000", "end" } },
        { "empty", 0.5f, {}, -1, 0.0f, { "begin", "0.00000", "end" } },
        { "empty at 0", 0.0f, {}, -1, 0.0f, none },
        { "three bytes", 0.5f, { 0x00, 0x00, 0x80 }, -1, 0.0f, { "begin", "0.00000", "end" } },
        { "six bytes", 0.0f, { 0x00, 0x00, 0x80, 0x3E, 0xFF, 0xFF }, -1, 0.25f, { "begin", "0.25000", "end" } },
        { "negative size", 0.5f, { 0x00, 0x00, 0x80, 0x3F }, -4, 0.0f, { "begin", "0.00000", "end" } },
        { "size below the bytes", 0.5f, { 0x00, 0x00, 0x80, 0x3F }, 3, 0.0f, { "begin", "0.00000", "end" } },
        { "NaN", 0.5f, { 0x00, 0x00, 0xC0, 0x7F }, -1, 0.0f, { "begin", "0.00000", "end" } },
        { "negative NaN", 0.5f, { 0x01, 0x00, 0xC0, 0xFF }, -1, 0.0f, { "begin", "0.00000", "end" } },
        { "infinity", 0.0f, { 0x00, 0x00, 0x80, 0x7F }, -1, 1.0f, { "begin", "1.00000", "end" } },
        { "minus infinity", 0.5f, { 0x00, 0x00, 0x80, 0xFF }, -1, 0.0f, { "begin", "0.00000", "end" } },
        { "one and a half", 0.0f, { 0x00, 0x00, 0xC0, 0x3F }, -1, 1.0f, { "begin", "1.00000", "end" } },
        { "above 1 at 1", 1.0f, { 0x00, 0x00, 0xC0, 0x3F }, -1, 1.0f, none },
        { "minus a quarter", 0.5f, { 0x00, 0x00, 0x80, 0xBE }, -1, 0.0f, { "begin", "0.00000", "end" } },
    };
    for (const auto& c : cases)
    {
        BrevaneAudioProcessor p;
        p.amountParam->setValue (c.before);
        ParameterRecorder recorder (*p.amountParam);

        p.setStateInformation (c.bytes.empty() ? nullptr : c.bytes.data(),
                               c.size == -1 ? static_cast<int> (c.bytes.size()) : c.size);

        EXPECT_TRUE (testing_support::sameBits (p.amountParam->get(), c.after))
            << c.what << ": " << p.amountParam->get();
        EXPECT_EQ (recorder.events, c.events) << c.what;
    }
}

// The processor's listeners (the host wrappers) hear the restore as one gesture on index 0.
TEST (SavedState, RestoreReachesTheHostAsOneGesture)
{
    struct HostSide : juce::AudioProcessorListener
    {
        std::vector<std::string> events;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
        {
            events.push_back (std::to_string (index) + "=" + juce::String (v, 2).toStdString());
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + std::to_string (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + std::to_string (index));
        }
    } host;

    BrevaneAudioProcessor p;
    p.addListener (&host);
    const Bytes one { 0x00, 0x00, 0x80, 0x3F };
    p.setStateInformation (one.data(), 4);
    p.removeListener (&host);
    EXPECT_THAT (host.events, ElementsAre ("begin 0", "0=1.00", "end 0"));
}

// The engine sees a restored value at its next block and ramps to it from where it was.
TEST (SavedState, RestoreBeforeTheFirstBlockRampsFromZero)
{
    testing_support::ProcessorHarness harness (2, 48000.0);
    const Bytes half { 0x00, 0x00, 0x00, 0x3F };
    harness.processor.setStateInformation (half.data(), 4);
    EXPECT_EQ (harness.processor.getEngine().ramp.target, 0.0);

    const auto in = testing_support::noise (2, 64, 3u);
    harness.run (in, 0, 64);
    const auto& ramp = harness.processor.getEngine().ramp;
    EXPECT_EQ (ramp.target, 0.5);
    EXPECT_EQ (ramp.samplesLeft, 2400 - 64);
    EXPECT_GT (ramp.current, 0.0);
    EXPECT_LT (ramp.current, 0.5);
}
