// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The player's audio callback, under counting allocation, lock and system-call functions: what
// the app's device thread runs must take none, whatever the user does meanwhile (play, seek,
// loop past the end, switch A/B and mono fold-down, a clip at another rate than the device's).

#include "Player.h"
#include "realtime/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (RealtimeSafety, PlayerProcessAllocatesNothingTakesNoLockAndMakesNoSystemCall)
{
    for (const double clipRate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (testing::Message() << "a clip at " << clipRate << " Hz on a 48000 Hz device");
        auto clip = std::make_shared<brevane::app::Clip>();
        clip->sampleRate = clipRate;
        clip->audio.setSize (1, 3000);
        for (int i = 0; i < 3000; ++i)
            clip->audio.setSample (0, i, 0.5f * static_cast<float> (std::sin (0.05 * i)));

        BrevaneAudioProcessor processor;
        brevane::app::Player player (processor);
        player.prepare (48000.0, 256);
        player.setClip (clip);
        player.play();

        std::vector<float> left (256), right (256);
        float* outputs[] = { left.data(), right.data() };
        const float* inputs[] = { left.data() };
        player.process (inputs, 1, outputs, 2, 256); // the first block may touch cold memory

        realtime::CountsTotal total;
        for (int block = 0; block < 64; ++block)
        {
            // What the message thread does meanwhile; these are plain stores.
            if (block % 8 == 3)
                player.setBypassed (!player.isBypassed());
            if (block % 8 == 5)
                player.setMonoFold (!player.isMonoFold());
            if (block == 20)
                player.seek (2900);
            if (block == 40)
                player.setLiveInput (true);
            if (block == 50)
                player.setLiveInput (false);

            realtime::CountingScope scope;
            player.process (inputs, 1, outputs, 2, 256);
            total.add (scope.take());
        }
        EXPECT_TRUE (player.isPlaying()) << "it looped";
        EXPECT_EQ (total.sum.allocations, 0);
        EXPECT_EQ (total.sum.releases, 0);
        EXPECT_EQ (total.sum.locks, 0);
        EXPECT_EQ (total.sum.syscalls, 0);
    }
}
