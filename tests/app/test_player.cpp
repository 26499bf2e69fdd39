// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The app's player without a window: what it plays in A and B, with mono fold-down, across loops
// and seeks, and what it exports.

#include "Export.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using brevane::app::Clip;
using brevane::app::Player;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Something with a different signal on each side, or one side only.
std::shared_ptr<Clip> makeClip (int channels, double rate, int frames)
{
    // The left side is a 0.4 sine at 220 Hz with noise of at most ±0.05. The right side, when
    // there is one, is a 0.3 sine at 330 Hz, so the two sides differ.
    auto clip = std::make_shared<Clip>();
    clip->sampleRate = rate;
    clip->audio.setSize (channels, frames);
    // The fixed seed makes every call with the same arguments give the same samples. Tests
    // comparing two players, or a written file against the player, rely on that.
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
    {
        const float tone = 0.4f * static_cast<float> (std::sin (2.0 * pi * 220.0 * i / rate));
        clip->audio.setSample (0, i, tone + 0.1f * (random.nextFloat() - 0.5f));
        if (channels > 1)
            clip->audio.setSample (1, i, 0.3f * static_cast<float> (std::sin (2.0 * pi * 330.0 * i / rate)));
    }
    clip->title = "test";
    return clip;
}

struct Output
{
    std::vector<float> left, right;
};

// Plays numFrames through the player in device blocks of blockSize; `each` runs before each block.
template <typename Step> Output run (Player& player, int numFrames, int blockSize, Step each)
{
    // Whole blocks are always played and kept, so the output rounds numFrames up to a multiple of
    // blockSize. For example, 1000 frames in 256-frame blocks gives 1024 samples.
    Output out;
    std::vector<float> l (static_cast<size_t> (blockSize)), r (static_cast<size_t> (blockSize));
    for (int done = 0; done < numFrames; done += blockSize)
    {
        each (done);
        float* outputs[] = { l.data(), r.data() };
        // No input channels are given, so what is heard comes from the clip alone.
        player.process (nullptr, 0, outputs, 2, blockSize);
        out.left.insert (out.left.end(), l.begin(), l.end());
        out.right.insert (out.right.end(), r.begin(), r.end());
    }
    return out;
}

Output run (Player& player, int numFrames, int blockSize = 256)
{
    return run (player, numFrames, blockSize, [] (int) {});
}

struct Rig
{
    BrevaneAudioProcessor processor;
    Player player{ processor };

    Rig (std::shared_ptr<Clip> clip, double deviceRate, float amount, int blockSize = 256)
    {
        // The Amount is set before prepare and setClip, so the player starts at that setting.
        processor.amountParam->setValue (amount);
        player.prepare (deviceRate, blockSize);
        player.setClip (std::move (clip));
    }
};

// Largest absolute difference between neighbouring samples in [from, to); the first pair is (from,
// from + 1). It returns 0 when the range holds fewer than two samples.
float maxStep (const std::vector<float>& v, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        m = std::max (m, std::abs (v[i] - v[i - 1]));
    return m;
}
} // namespace

TEST (Player, PlaysStopsSeeksAndLoops)
{
    const auto clip = makeClip (2, 48000.0, 1000);
    Rig rig (clip, 48000.0, 0.5f, 256);
    auto& p = rig.player;
    p.setBypassed (true); // B plays the clip itself: what was read is what is heard
    // Preparing again after the switch starts the player already in B, so no fade blends A into
    // what is compared below.
    p.prepare (48000.0, 256);

    run (p, 512);
    EXPECT_EQ (p.position(), 0) << "nothing plays before Play";

    p.setLooping (false);
    p.play();
    auto out = run (p, 512);
    // Two 256-frame blocks played from 0 leave the position at 512.
    EXPECT_EQ (p.position(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out.right[static_cast<size_t> (i)], clip->audio.getSample (1, i)) << i;

    p.stop();
    out = run (p, 256);
    EXPECT_EQ (p.position(), 512) << "Stop keeps the place";
    EXPECT_EQ (out.right.back(), 0.0f);

    // The clip is 1000 frames long, so from 900 only 100 frames remain. Output index 99 is frame
    // 999, and from index 100 on there is silence.
    p.seek (900);
    EXPECT_EQ (p.position(), 900);
    p.play();
    out = run (p, 256);
    EXPECT_FALSE (p.isPlaying()) << "the end stops the clip when it does not loop";
    EXPECT_EQ (p.position(), 0) << "and rewinds it";
    EXPECT_EQ (out.right[99], clip->audio.getSample (1, 999));
    EXPECT_EQ (out.right[100], 0.0f);

    // Looping: the clip's start follows its end without a gap.
    p.setLooping (true);
    p.seek (900);
    p.play();
    out = run (p, 256);
    EXPECT_TRUE (p.isPlaying());
    // 900 + 256 = 1156, which wraps to 156 in a 1000-frame clip. So output index 100 is frame 0
    // and index 255 is frame 155.
    EXPECT_EQ (p.position(), 156);
    EXPECT_EQ (out.right[99], clip->audio.getSample (1, 999));
    EXPECT_EQ (out.right[100], clip->audio.getSample (1, 0));
    EXPECT_EQ (out.right[255], clip->audio.getSample (1, 155));
}

namespace
{
// The plug-in's processor alone, given `dry` block by block from `offset` on (earlier samples: silence).
Output processAlone (const Output& dry, double rate, float amount, int offset)
{
    // Runs its own processor at the given Amount, in 256-frame blocks over the buffers in place,
    // so the comparison does not depend on the Player's instance.
    BrevaneAudioProcessor processor;
    processor.amountParam->setValue (amount);
    processor.setPlayConfigDetails (2, 2, rate, 256);
    processor.prepareToPlay (rate, 256);
    juce::MidiBuffer midi;
    Output out{ dry.left, dry.right };
    // Inserting offset zeros at the front and then trimming back to the dry length delays the
    // input. With offset 1, out.left[i] starts as dry.left[i - 1] and out.left[0] is 0.
    out.left.insert (out.left.begin(), static_cast<size_t> (offset), 0.0f);
    out.right.insert (out.right.begin(), static_cast<size_t> (offset), 0.0f);
    out.left.resize (dry.left.size());
    out.right.resize (dry.right.size());
    for (size_t at = 0; at < out.left.size(); at += 256)
    {
        float* channels[] = { out.left.data() + at, out.right.data() + at };
        juce::AudioBuffer<float> block (channels, 2, 256);
        processor.processBlock (block, midi);
    }
    return out;
}

// Takes the worst absolute difference over both channels. b must have at least as many samples as
// a.
float maxDifference (const Output& a, const Output& b)
{
    float m = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
        m = std::max ({ m, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return m;
}
} // namespace

// A and B differ only by the widening, sample for sample: A is, to the bit, the plug-in's
// processor run on B, and not on B one sample late. At another device rate the clip is resampled
// once, before both.
TEST (Player, AandBAreSampleAligned)
{
    struct Case
    {
        int channels;
        double clipRate, deviceRate;
    };
    // The cases are equal rates mono and stereo, a 44100 Hz clip on a 48000 Hz device, and a mono
    // 96000 Hz clip on a 44100 Hz device.
    for (const auto c : { Case{ 1, 48000.0, 48000.0 }, Case{ 2, 48000.0, 48000.0 }, Case{ 2, 44100.0, 48000.0 },
                          Case{ 1, 96000.0, 44100.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels at " << c.clipRate << " Hz on a " << c.deviceRate
                                         << " Hz device");
        const auto clip = makeClip (c.channels, c.clipRate, 20000);
        Rig a (clip, c.deviceRate, 1.0f), b (clip, c.deviceRate, 1.0f);
        b.player.setBypassed (true);
        b.player.prepare (c.deviceRate, 256); // starts in B, no fade
        a.player.play();
        b.player.play();
        const auto wide = run (a.player, 8192);
        const auto dry = run (b.player, 8192);

        // Only at equal rates is B the clip's samples themselves; otherwise it is the resampled
        // clip, which is why A is then checked against B and not against the clip.
        if (c.clipRate == c.deviceRate)
        {
            for (int i = 0; i < 8192; ++i)
                ASSERT_EQ (dry.left[static_cast<size_t> (i)], clip->audio.getSample (0, i))
                    << "B is the clip itself, at " << i;
        }
        EXPECT_GT (maxDifference (wide, dry), 0.05f) << "A is widened";
        EXPECT_EQ (maxDifference (wide, processAlone (dry, c.deviceRate, 1.0f, 0)), 0.0f) << "A is B widened";
        // With the one-sample delay the difference must exceed 0.01. This shows that the exact
        // match just above would catch a misalignment.
        EXPECT_GT (maxDifference (wide, processAlone (dry, c.deviceRate, 1.0f, 1)), 0.01f)
            << "the check sees a one-sample shift";
    }
}

// (L + R) / 2 on both sides: for a mono source the widening cancels there.
TEST (Player, MonoFoldDownCancelsTheWidening)
{
    const auto clip = makeClip (1, 48000.0, 20000);
    Rig rig (clip, 48000.0, 1.0f);
    rig.player.setMonoFold (true);
    rig.player.prepare (48000.0, 256); // starts folded, no fade
    rig.player.play();
    const auto out = run (rig.player, 8192);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], out.right[i]) << i;
        // Folding a mono source must give back that source within 1e-6 on both sides, even at full
        // Amount.
        ASSERT_NEAR (out.left[i], clip->audio.getSample (0, static_cast<int> (i)), 1.0e-6f) << i;
    }
    float left[brevane::app::ScopeFeed::size], right[brevane::app::ScopeFeed::size];
    rig.player.scope.latest (left, right);
    EXPECT_NEAR (brevane::app::correlation (left, right, brevane::app::ScopeFeed::size), 1.0, 1.0e-9);
    // After unfolding, another 8192 frames play before the scope is read again.
    rig.player.setMonoFold (false);
    run (rig.player, 8192);
    rig.player.scope.latest (left, right);
    EXPECT_LT (brevane::app::correlation (left, right, brevane::app::ScopeFeed::size), 0.9)
        << "unfolded, the sides differ";
}

// Switching A/B or mono fold-down fades: no step larger than the music's own.
TEST (Player, SwitchingMakesNoClick)
{
    auto clip = std::make_shared<Clip>();
    clip->sampleRate = 48000.0;
    clip->audio.setSize (1, 48000);
    for (int i = 0; i < 48000; ++i)
        clip->audio.setSample (0, i, 0.5f * static_cast<float> (std::sin (2.0 * pi * 80.0 * i / 48000.0)));

    for (const bool fold : { false, true })
    {
        SCOPED_TRACE (fold ? "mono fold-down" : "A/B");
        Rig rig (clip, 48000.0, 1.0f);
        rig.player.play();
        const auto out = run (rig.player, 16384, 256,
                              [&] (int at)
                              {
                                  // The switch happens before the block that starts at frame 8192.
                                  // The check window runs from 16 frames before it to 2048 after
                                  // it, and the steady step is measured over 2048..8192.
                                  if (at == 8192)
                                      fold ? rig.player.setMonoFold (true) : rig.player.setBypassed (true);
                              });
        const float steady = maxStep (out.left, 2048, 8192);
        const float atSwitch = maxStep (out.left, 8192 - 16, 8192 + 2048);
        EXPECT_LT (atSwitch, 1.5f * steady) << "steady " << steady;
        // and then it has switched.
        if (fold)
            EXPECT_EQ (out.left[16000], out.right[16000]);
        else
            EXPECT_EQ (out.left[16000], clip->audio.getSample (0, 16000));
    }
}

TEST (Player, NotesWhenAmountMovesWhilePlaying)
{
    Rig rig (makeClip (2, 48000.0, 20000), 48000.0, 0.5f);
    rig.player.play();
    run (rig.player, 1024);
    EXPECT_FALSE (rig.player.amountMovedWhilePlaying());
    // Moving the Amount between played blocks is what must raise the flag.
    rig.processor.amountParam->setValue (0.8f);
    run (rig.player, 1024);
    EXPECT_TRUE (rig.player.amountMovedWhilePlaying());
    rig.player.play();
    EXPECT_FALSE (rig.player.amountMovedWhilePlaying()) << "each play starts afresh";
}

namespace
{
juce::File writeWav (const juce::File& file, int channels, double rate, int frames)
{
    // makeClip gets at most two channels; each extra output channel copies channel ch % count. For
    // example, four channels are left, right, left, right.
    const auto clip = makeClip (juce::jmin (channels, 2), rate, frames);
    juce::AudioBuffer<float> audio (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        audio.copyFrom (ch, 0, clip->audio, ch % clip->audio.getNumChannels(), 0, frames);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned> (channels), 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

void renderWithTool (const juce::StringArray& args)
{
    juce::ChildProcess tool;
    // Runs the built renderer quietly with the given arguments and expects exit code 0, showing
    // its output when it fails.
    juce::StringArray command{ BREVANE_RENDER_PATH, "--quiet" };
    command.addArray (args);
    EXPECT_TRUE (tool.start (command));
    const auto log = tool.readAllProcessOutput();
    EXPECT_EQ (tool.getExitCode(), 0u) << log;
}
} // namespace

// Export writes what brevane-render writes at the same Amount, byte for byte; the player opens
// and refuses what the renderer does, in its words.
TEST (Player, ExportsTheRenderersBytes)
{
    juce::TemporaryFile folder;
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto input = writeWav (dir.getChildFile ("in.wav"), 2, 44100.0, 30000);
    const float amount = 0.7f;

    juce::String error;
    const auto clip = brevane::app::readClip (input, error);
    ASSERT_NE (clip, nullptr) << error;
    EXPECT_EQ (clip->length(), 30000);
    EXPECT_EQ (clip->description, "WAV file, stereo, 44100 Hz");
    const auto demo = brevane::app::readDemoClip();

    // The same export and render comparison runs for the file clip and for the demo clip.
    for (const Clip* c : { clip.get(), demo.get() })
    {
        SCOPED_TRACE (c->title);
        const auto mine = dir.getChildFile ("app.wav"), theirs = dir.getChildFile ("tool.wav");
        const auto outcome = brevane::app::exportWidened (*c, mine, amount);
        ASSERT_TRUE (outcome.ok()) << outcome.error;
        juce::StringArray args;
        // The demo clip has no file, so the renderer gets no input path for it.
        if (!c->isDemo())
            args.add (c->file.getFullPathName());
        args.addArray ({ "--amount", brevane::app::amountArgument (amount), "-o", theirs.getFullPathName() });
        renderWithTool (args);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (mine.loadFileAsData (a));
        ASSERT_TRUE (theirs.loadFileAsData (b));
        EXPECT_GT (a.getSize(), 1000u);
        EXPECT_TRUE (a == b) << "the export differs from brevane-render's file";
        // 0.7f held as a float prints as 0.699999988, so the command must carry the float's value
        // and not the typed 0.7.
        EXPECT_TRUE (brevane::app::equivalentCommand (*c, mine, amount).contains ("--amount 0.699999988"));
    }
}

TEST (Player, RefusesWhatTheRendererRefuses)
{
    juce::TemporaryFile folder;
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto text = dir.getChildFile ("notes.wav");
    text.replaceWithText ("not audio at all, just some words in a file named like audio");
    struct Case
    {
        juce::File file;
        const char* says;
    };
    // Each case must give no clip and an error that has both the expected phrase and the file's
    // full path. The cases are four channels, a 4000 Hz rate, a text file named .wav, and a file
    // that does not exist.
    for (const auto& c :
         { Case{ writeWav (dir.getChildFile ("four.wav"), 4, 48000.0, 100),
                 "it has 4 channels; Brevane takes a mono or a stereo file" },
           Case{ writeWav (dir.getChildFile ("low.wav"), 2, 4000.0, 100), "its sample rate is 4000 Hz" },
           Case{ text, "cannot" }, Case{ dir.getChildFile ("missing.flac"), "cannot" } })
    {
        juce::String error;
        EXPECT_EQ (brevane::app::readClip (c.file, error), nullptr) << c.file.getFileName();
        EXPECT_TRUE (error.contains (c.says)) << error;
        EXPECT_TRUE (error.contains (c.file.getFullPathName())) << error;
    }
}
