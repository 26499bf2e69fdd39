// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Harness.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (Processor, FreshInstanceDescribesItself)
{
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    EXPECT_EQ (p->getName(), "Brevane");
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "");
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_FALSE (p->supportsDoublePrecisionProcessing());
    EXPECT_EQ (p->getBypassParameter(), nullptr);
    ASSERT_EQ (p->getParameters().size(), 1);
    EXPECT_EQ (p->getParameters()[0]->getValue(), 0.0f);

    ASSERT_EQ (p->getBusCount (true), 1);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p->getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (p->getBus (false, 0)->isEnabledByDefault());
}

// The program's name is empty in every build but the VST3 one, whose hosts list the program by
// name; no program operation changes it.
TEST (Processor, ProgramOperationsChangeNothing)
{
    using P = juce::AudioProcessor;
    const std::pair<P::WrapperType, const char*> cases[] = {
        { P::wrapperType_Undefined, "" }, { P::wrapperType_VST, "" },        { P::wrapperType_AAX, "" },
        { P::wrapperType_LV2, "" },       { P::wrapperType_Standalone, "" }, { P::wrapperType_VST3, "Default" },
    };
    for (const auto& [type, name] : cases)
    {
        P::setTypeOfNextNewPlugin (type);
        std::unique_ptr<P> p (createPluginFilter());
        P::setTypeOfNextNewPlugin (P::wrapperType_Undefined);
        ASSERT_EQ (p->wrapperType, type);

        for (int index : { -1, 0, 1, 99 })
        {
            p->setCurrentProgram (index);
            p->changeProgramName (index, "Anything");
            EXPECT_EQ (p->getCurrentProgram(), 0);
            EXPECT_EQ (p->getProgramName (index), juce::String (name)) << p->getWrapperTypeDescription (type) << ", index " << index;
        }
        EXPECT_EQ (p->getNumPrograms(), 1);
    }
}

// A second prepareToPlay at another rate keeps the delay lines and the network, and ends a
// running ramp at its target from the next sample on.
TEST (Processor, PrepareToPlayKeepsTheStateAndEndsTheRamp)
{
    const auto in = noise (2, 1000, 17u);
    ProcessorHarness harness (2, 44100.0);
    harness.setAmount (0.9f);
    harness.run (in, 0, 1000);

    const auto& engine = harness.processor.getEngine();
    ASSERT_GT (engine.ramp.samplesLeft, 0);
    const auto chainBefore = engine.chain;
    const int writeBefore = engine.leftDelay.writeIndex;

    harness.processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (engine.ramp.samplesLeft, 0);
    EXPECT_EQ (engine.ramp.current, engine.ramp.target);
    EXPECT_EQ (engine.ramp.length, 4800);
    EXPECT_EQ (engine.leftDelay.writeIndex, writeBefore);
    EXPECT_EQ (engine.rightDelay.writeIndex, writeBefore);
    EXPECT_EQ (std::memcmp (&chainBefore, &engine.chain, sizeof chainBefore), 0);

    // the delay line still holds the old audio: the first output is already wet
    Channels silence (2, std::vector<float> (64, 0.0f));
    const auto out = harness.run (silence, 0, 64);
    EXPECT_NE (out[0][0], 0.0f);
}
