// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the built VST2 ABI plug-in tells our own host (tests/formats/hosts/Vst2Host.h), and how it plays.

#include "support/ReferenceWidener.h"

#include "formats/hosts/Vst2Host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using testing::ElementsAre;

using namespace vst2_host;

namespace
{
// Plays block `b` of `in` through processReplacing with the host's two input pointers (for a mono
// input both point at the same channel), the model playing along, and checks every sample.
void expectBlockLikeTheModel (Vst2Effect& fx, reference::Widener& model, const Channels& in, int b, int blockSize,
                              float amount)
{
    Channels slice;
    for (const auto& ch : in)
        slice.emplace_back (ch.begin() + b * blockSize, ch.begin() + (b + 1) * blockSize);

    std::vector<float> left = slice.front(), right = slice.back();
    std::vector<float> outL (static_cast<size_t> (blockSize), 12345.0f), outR (static_cast<size_t> (blockSize), 12345.0f);
    float* inputs[2] = { left.data(), right.data() };
    float* outputs[2] = { outL.data(), outR.data() };
    fx.effect->processReplacing (fx.effect, inputs, outputs, blockSize);

    Channels expected;
    model.block (slice, expected, blockSize, amount);
    int mismatches = 0;
    for (size_t i = 0; i < static_cast<size_t> (blockSize); ++i)
        mismatches += (sameBits (outL[i], expected[0][i]) && sameBits (outR[i], expected[1][i])) ? 0 : 1;
    ASSERT_EQ (mismatches, 0) << "block " << b;
}

// Runs `blocks` blocks and checks every sample against the reference model.
void expectProcessingLikeTheEngine (Vst2Effect& fx, const Channels& in, int blockSize, int blocks, float amount,
                                    double rate)
{
    reference::Widener model;
    model.prepare (rate);
    for (int b = 0; b < blocks && ! testing::Test::HasFatalFailure(); ++b)
        expectBlockLikeTheModel (fx, model, in, b, blockSize, amount);
}
} // namespace

TEST (Vst2Host, EffectStructure)
{
    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    const AEffect& e = *fx.effect;
    EXPECT_EQ (e.magic, fourChars ("VstP"));
    EXPECT_EQ (e.numPrograms, 1);
    EXPECT_EQ (e.numParams, 1);
    EXPECT_EQ (e.numInputs, 2);
    EXPECT_EQ (e.numOutputs, 2);
    EXPECT_EQ (e.initialDelay, 0);
    EXPECT_EQ (e.uniqueID, fourChars ("TsBv"));
    EXPECT_EQ (e.version, 0x10000);
    EXPECT_EQ (e.flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ (e.flags, 0x31);
    EXPECT_NE (e.processReplacing, nullptr);

    // After opening, the editor flag says whether the processor has an editor: it does.
    fx.open();
    EXPECT_EQ (e.flags, 0x31);
}

TEST (Vst2Host, NoEffectWhenTheHostGivesNoVersion)
{
    hostLog.versionAnswer = 0;
    Vst2Effect fx;
    hostLog.versionAnswer = 2400;
    EXPECT_EQ (fx.effect, nullptr);
}

TEST (Vst2Host, DispatcherAnswers)
{
    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();
    fx.start (48000.0f, 512);

    struct Case
    {
        const char* what;
        int opcode;
        int index;
        VstIntPtr value;
        VstIntPtr expected;
    };
    const Case cases[] = {
        { "plug-in category", effGetPlugCategory, 0, 0, 1 },
        { "VST version", effGetVstVersion, 0, 0, 2400 },
        { "vendor version", effGetVendorVersion, 0, 0, 0x10000 },
        { "tail size", effGetTailSize, 0, 0, 0 },
        { "identify", effIdentify, 0, 0, fourChars ("NvEf") },
        { "current MIDI program", effGetCurrentMidiProgram, 0, 0, -1 },
        { "set bypass on", effSetBypass, 0, 1, 1 },
        { "set bypass off", effSetBypass, 0, 0, 1 },
        { "parameter automatable", effCanBeAutomated, 0, 0, 1 },
        { "current program", effGetProgram, 0, 0, 0 },
        { "effect name", effGetEffectName, 0, 0, 1 },
        { "product string", effGetProductString, 0, 0, 1 },
        { "vendor string", effGetVendorString, 0, 0, 1 },
    };
    for (const auto& c : cases)
    {
        char scratch[256] = {};
        EXPECT_EQ (fx.call (c.opcode, c.index, c.value, scratch), c.expected) << c.what;
    }

    struct CanDo
    {
        const char* text;
        VstIntPtr expected;
    };
    const CanDo canDos[] = {
        { "receiveVstEvents", -1 },
        { "receiveVstMidiEvent", -1 },
        { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 },
        { "conformsToWindowRules", 1 },
        { "supportsViewDpiScaling", 1 },
        { "bypass", 1 },
        { "openCloseAnyThread", -1 },
        { "MPE", 0 },
        // a plain view on macOS only; elsewhere there is nothing to ask for
        { "hasCockosViewAsConfig",
#if defined(__APPLE__)
          static_cast<VstIntPtr> (static_cast<std::int32_t> (0xbeef0000))
#else
          0
#endif
        },
        { "hasCockosExtensions", static_cast<VstIntPtr> (static_cast<std::int32_t> (0xbeef0000)) },
        { "Bypass", 0 }, // exact comparison
        { "bypass ", 0 },
        { "", 0 },
        { "sendVstTimeInfo", 0 },
    };
    for (const auto& c : canDos)
    {
        std::string text = c.text;
        EXPECT_EQ (fx.call (effCanDo, 0, 0, text.data()), c.expected) << '"' << c.text << '"';
    }
}

// Names go into the host's buffer with a terminator and nothing after it, within 64 bytes plus
// the terminator; the program's name is empty.
TEST (Vst2Host, Strings)
{
    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();

    struct Case
    {
        const char* what;
        int opcode;
        const char* expected;
        size_t limit; // bytes, terminator included
    };
    const Case cases[] = {
        { "effect name", effGetEffectName, "Brevane", 65 },
        { "product string", effGetProductString, "Brevane", 65 },
        { "vendor string", effGetVendorString, "Tessarine", 65 },
        { "program name", effGetProgramName, "", 25 },
        { "parameter name", effGetParamName, "Amount", 33 },
        { "parameter label", effGetParamLabel, "Amount", 25 },
        { "parameter display", effGetParamDisplay, "0.00 %", 25 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (fx.text (c.opcode), c.expected) << c.what;
        EXPECT_LE (std::strlen (c.expected) + 1, c.limit) << c.what;
        EXPECT_EQ (fx.bytesWrittenPastTerminator(), 0u) << c.what;
    }

    char name[64] = "x";
    EXPECT_EQ (fx.call (effGetProgramNameIndexed, 0, 0, name), 1);
    EXPECT_STREQ (name, "");
    EXPECT_EQ (fx.call (effGetProgramNameIndexed, 1, 0, name), 0);

    fx.effect->setParameter (fx.effect, 0, 0.5f);
    EXPECT_EQ (fx.text (effGetParamDisplay), "50.00 %");
}

// The bank chunk (index 0) and the program chunk (index 1) are both the 4-byte state; setting
// one restores the value within one gesture that the host hears.
TEST (Vst2Host, ChunkRoundTrip)
{
    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();

    EXPECT_THAT (fx.chunk (0), ElementsAre (0x00, 0x00, 0x00, 0x00));
    EXPECT_THAT (fx.chunk (1), ElementsAre (0x00, 0x00, 0x00, 0x00));

    hostLog.take();
    std::uint8_t one[] = { 0x00, 0x00, 0x80, 0x3F };
    fx.call (effSetChunk, 0, sizeof one, one);
    EXPECT_EQ (fx.effect->getParameter (fx.effect, 0), 1.0f);
    EXPECT_THAT (hostLog.take(), ElementsAre ("begin 0", "automate 0 1.000000", "end 0"));

    EXPECT_THAT (fx.chunk (0), ElementsAre (0x00, 0x00, 0x80, 0x3F));
    EXPECT_THAT (fx.chunk (1), ElementsAre (0x00, 0x00, 0x80, 0x3F));

    std::uint8_t quarter[] = { 0x00, 0x00, 0x80, 0x3E, 0xAA, 0xBB };
    fx.call (effSetChunk, 1, sizeof quarter, quarter);
    EXPECT_EQ (fx.effect->getParameter (fx.effect, 0), 0.25f);
    EXPECT_THAT (fx.chunk (0), ElementsAre (0x00, 0x00, 0x80, 0x3E));

    // the same value again: nothing to tell the host
    hostLog.take();
    fx.call (effSetChunk, 0, 4, quarter);
    EXPECT_TRUE (hostLog.take().empty());
}

TEST (Vst2Host, ProcessesLikeTheEngine)
{
    constexpr int blockSize = 256, blocks = 12;
    const auto in = noise (2, blockSize * blocks, 7u);

    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();
    fx.start (48000.0f, blockSize);
    fx.effect->setParameter (fx.effect, 0, 0.7f);
    expectProcessingLikeTheEngine (fx, in, blockSize, blocks, 0.7f, 48000.0);
}

// Hosts that switch an effect on at a default rate and send the track's rate afterwards, while it
// is on (without switching it off and on again): from that point the output is what the engine
// gives when prepared at the new rate there, as if the host had switched off and on around it.
TEST (Vst2Host, FollowsARateSentWhileOn)
{
    struct Change
    {
        int beforeBlock; // the rate arrives after this many blocks
        float rate;
    };
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        { "before any audio", { { 0, 48000.0f } } },
        { "48k, 96k and back", { { 3, 48000.0f }, { 6, 96000.0f }, { 9, 44100.0f } } },
        { "every block", { { 1, 48000.0f }, { 2, 96000.0f }, { 3, 22050.0f }, { 4, 48000.0f } } },
        { "the rate it has", { { 2, 44100.0f } } },
    };
    constexpr int blockSize = 200, blocks = 12;
    const auto in = noise (2, blockSize * blocks, 11u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Vst2Effect fx;
        ASSERT_NE (fx.effect, nullptr);
        fx.open();
        fx.effect->setParameter (fx.effect, 0, 0.8f);
        fx.start (44100.0f, blockSize);

        reference::Widener model;
        model.prepare (44100.0);
        float modelRate = 44100.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (const auto& change : c.changes)
            {
                if (change.beforeBlock != b)
                    continue;
                fx.call (effSetSampleRate, 0, 0, nullptr, change.rate);
                // the rate it already has changes nothing (the ramp runs on undisturbed)
                if (change.rate != modelRate)
                    model.prepare (change.rate);
                modelRate = change.rate;
            }

            expectBlockLikeTheModel (fx, model, in, b, blockSize, 0.8f);
            if (HasFatalFailure())
                return;
        }
    }
}

// A rate sent while the effect is off is taken when it is switched on, as before: the first block
// after switching on plays at that rate.
TEST (Vst2Host, TakesARateSentWhileOffWhenSwitchedOn)
{
    constexpr int blockSize = 256, blocks = 6;
    const auto in = noise (2, blockSize * blocks, 5u);

    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();
    fx.effect->setParameter (fx.effect, 0, 0.6f);
    fx.call (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    fx.call (effSetSampleRate, 0, 0, nullptr, 96000.0f);
    fx.call (effSetBlockSize, 0, blockSize);
    fx.call (effMainsChanged, 0, 1);
    expectProcessingLikeTheEngine (fx, in, blockSize, blocks, 0.6f, 96000.0);
}

// The host sets and reads back the speaker arrangements of both channel configurations and
// processes a mono input. Run under AddressSanitizer too (make asan): the arrangements cross
// between host and plug-in memory.
TEST (Vst2Host, SpeakerArrangements)
{
    Vst2Effect fx;
    ASSERT_NE (fx.effect, nullptr);
    fx.open();

    auto arrangement = [] (int type, int channels) {
        auto a = std::make_unique<VstSpeakerArrangement>();
        std::memset (a.get(), 0, sizeof (VstSpeakerArrangement));
        a->type = type;
        a->numChannels = channels;
        return a;
    };

    struct Case
    {
        const char* what;
        int inType, inChannels, outType, outChannels;
        VstIntPtr accepted;
    };
    const Case cases[] = {
        { "mono to stereo", kSpeakerArrMono, 1, kSpeakerArrStereo, 2, 1 },
        { "stereo to stereo", kSpeakerArrStereo, 2, kSpeakerArrStereo, 2, 1 },
        { "mono to mono", kSpeakerArrMono, 1, kSpeakerArrMono, 1, 0 },
        { "stereo to mono", kSpeakerArrStereo, 2, kSpeakerArrMono, 1, 0 },
        { "six to six", kSpeakerArrUserDefined, 6, kSpeakerArrUserDefined, 6, 0 },
        { "mono to stereo again", kSpeakerArrMono, 1, kSpeakerArrStereo, 2, 1 },
    };
    int expectedIn = 2; // what the plug-in runs with until a set succeeds
    for (const auto& c : cases)
    {
        auto in = arrangement (c.inType, c.inChannels);
        auto out = arrangement (c.outType, c.outChannels);
        EXPECT_EQ (fx.call (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (in.get()), out.get()), c.accepted)
            << c.what;
        if (c.accepted == 1)
            expectedIn = c.inChannels;

        VstSpeakerArrangement* gotIn = nullptr;
        VstSpeakerArrangement* gotOut = nullptr;
        ASSERT_EQ (fx.call (effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&gotIn), &gotOut), 1) << c.what;
        ASSERT_NE (gotIn, nullptr);
        ASSERT_NE (gotOut, nullptr);
        EXPECT_EQ (gotIn->numChannels, expectedIn) << c.what;
        EXPECT_EQ (gotIn->type, expectedIn == 1 ? kSpeakerArrMono : kSpeakerArrStereo) << c.what;
        EXPECT_EQ (gotOut->numChannels, 2) << c.what;
        EXPECT_EQ (gotOut->type, kSpeakerArrStereo) << c.what;
        EXPECT_EQ (gotOut->speakers[0].type, kSpeakerL) << c.what;
        EXPECT_EQ (gotOut->speakers[1].type, kSpeakerR) << c.what;
    }

    // Mono in: the one input channel feeds both paths.
    constexpr int blockSize = 128, blocks = 4;
    const auto mono = noise (1, blockSize * blocks, 11u);
    fx.start (44100.0f, blockSize);
    fx.effect->setParameter (fx.effect, 0, 0.4f);
    expectProcessingLikeTheEngine (fx, mono, blockSize, blocks, 0.4f, 44100.0);
}
