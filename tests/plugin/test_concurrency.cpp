// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The threads of a host at work together for a few seconds: an audio thread playing blocks, a
// host thread automating Amount through setValue, and the message thread running the editor (its
// timer and its controls) and saving and restoring the state. Built with the thread sanitizer
// (make tsan) this is the check that the one shared value is the only thing they share.

#include "support/EditorFixture.h"
#include "support/Harness.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace testing_support;

TEST_F (EditorTest, AudioAutomationAndMessageThreadRunTogether)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& slider = static_cast<BrevaneAudioProcessorEditor&> (*editor).getWideSlider();
    editor->setVisible (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, automations { 0 }, nonFinite { 0 }, outOfRange { 0 };

    std::thread audio ([&] {
        const auto in = noise (2, 512, 3u);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::mt19937 rng (4u);
        while (! stop.load())
        {
            const int n = 1 + static_cast<int> (rng() % 512u);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, in[static_cast<size_t> (ch)].data(), n);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            processor.processBlock (view, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    nonFinite += std::isfinite (view.getSample (ch, i)) ? 0 : 1;
            const double target = processor.getEngine().ramp.target;
            outOfRange += (target >= 0.0 && target <= 1.0) ? 0 : 1;
            ++blocks;
        }
    });

    // A host's automation: anything a host may send, now and then outside the range.
    std::thread automation ([&] {
        std::mt19937 rng (5u);
        auto& param = *processor.getParameters()[0];
        while (! stop.load())
        {
            const auto r = rng() % 1000u;
            param.setValue (r == 0 ? 1.5f : (r == 1 ? -0.5f : static_cast<float> (r) / 999.0f));
            ++automations;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The message thread: timer ticks (the control follows the value), drags on the control,
    // state saves and restores.
    std::mt19937 rng (6u);
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    int round = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages (10);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        EXPECT_EQ (state.getSize(), 4u);
        const float restored = static_cast<float> (rng() % 1001u) / 1000.0f;
        processor.setStateInformation (&restored, 4); // little-endian machine
        if (round++ % 10 == 0)
        {
            const juce::Point<float> press (150.0f, 90.0f);
            slider.mouseEnter (mouseEvent (slider, press, press));
            slider.mouseDown (mouseEvent (slider, press, press));
            slider.mouseDrag (mouseEvent (slider, press - juce::Point<float> (40.0f, 0.0f), press, 1, true));
            slider.mouseUp (mouseEvent (slider, press - juce::Point<float> (40.0f, 0.0f), press, 1, true));
        }
    }
    stop = true;
    audio.join();
    automation.join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (outOfRange.load(), 0);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (automations.load(), 100);
    EXPECT_GT (round, 100);
    // the control still follows the value once the others have stopped
    processor.amountParam->setValue (0.3f);
    pumpMessages (80);
    EXPECT_EQ (slider.getShownValue(), 0.3f);
}
