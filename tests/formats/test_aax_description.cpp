// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AaxDescription.h"
#include "PluginProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace brevane;
using testing::ElementsAre;
using testing::Pair;

namespace
{
// A host's side of the description, recording what it is told.
struct RecordingComponent : aax::ComponentDescriptor
{
    // Properties records each property as an integer key and value, and fails the test when one
    // key is given twice, so every map must carry each property once.
    struct Properties : aax::PropertyMap
    {
        std::map<std::int32_t, std::int32_t> values;
        void addProperty (aax::Property p, std::int32_t v) override
        {
            // emplace leaves the first value in place and returns false in .second when the key is
            // already present, which triggers the failure message.
            EXPECT_TRUE (values.emplace (static_cast<std::int32_t> (p), v).second) << "twice: " << static_cast<int> (p);
        }
    };

    std::vector<std::string> ports;
    // maps owns every map handed out, so the pointers given to the code under test stay valid for
    // the whole test; processProperties only points into it.
    std::vector<std::unique_ptr<Properties>> maps;
    Properties* processProperties = nullptr;

    void addAudioIn() override { ports.push_back ("audio in"); }
    void addAudioOut() override { ports.push_back ("audio out"); }
    void addBufferLength() override { ports.push_back ("buffer length"); }
    void addBypassPort (std::size_t bytes) override { ports.push_back ("bypass " + std::to_string (bytes)); }
    void addPrivateData (std::size_t) override { ports.push_back ("private data"); }
    aax::PropertyMap* newPropertyMap() override { return maps.emplace_back (std::make_unique<Properties>()).get(); }
    // Only the map passed here is kept; a map created but never passed leaves processProperties
    // null, which the test asserts against, and dynamic_cast also gives null for a map not made by
    // this recorder.
    void addNativeProcessProc (aax::PropertyMap& m) override { processProperties = dynamic_cast<Properties*> (&m); }
};

struct RecordingEffect : aax::EffectDescriptor
{
    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::vector<aax::Factory> factories;
    // made owns every component descriptor created, while components lists only those added, in
    // order, so a descriptor created but never added is not counted.
    std::vector<std::unique_ptr<RecordingComponent>> made;
    std::vector<RecordingComponent*> components;

    void addName (const char* n) override { names.emplace_back (n); }
    void addCategory (std::uint32_t c) override { categories.push_back (c); }
    void addFactory (aax::Factory f) override { factories.push_back (f); }
    aax::ComponentDescriptor* newComponentDescriptor() override
    {
        return made.emplace_back (std::make_unique<RecordingComponent>()).get();
    }
    void addComponent (aax::ComponentDescriptor& c) override { components.push_back (dynamic_cast<RecordingComponent*> (&c)); }
};

struct RecordingCollection : aax::Collection
{
    // Set to false to make newDescriptor return null, as a host that cannot provide a descriptor.
    bool handsOutDescriptors = true;
    std::unique_ptr<RecordingEffect> effect;
    std::vector<std::string> calls;

    aax::EffectDescriptor* newDescriptor() override
    {
        if (! handsOutDescriptors)
            return nullptr;
        // Each call replaces, and so destroys, the previous effect; addEffect compares against the
        // latest one.
        effect = std::make_unique<RecordingEffect>();
        return effect.get();
    }
    void addEffect (const char* id, aax::EffectDescriptor& e) override
    {
        // The id is recorded, with a note when the descriptor passed is not the one last handed
        // out.
        calls.push_back (std::string ("effect ") + id + (&e == effect.get() ? "" : " (another descriptor)"));
    }
    void setManufacturerName (const char* n) override { calls.push_back (std::string ("manufacturer ") + n); }
    void addPackageName (const char* n) override { calls.push_back (std::string ("package ") + n); }
    void setPackageVersion (std::uint32_t v) override { calls.push_back ("version " + std::to_string (v)); }
};

// Builds the property map expected for one component: only the input stem and the two ids vary,
// every other key has the same value in both components.
std::map<std::int32_t, std::int32_t> expectedProperties (std::int32_t inputStem, std::int32_t nativeId, std::int32_t suiteId)
{
    return { { 11, 0x5453524e }, // "TSRN"
             { 12, 0x54734276 }, // "TsBv"
             { 13, nativeId },   { 14, suiteId }, { 51, inputStem }, { 52, 0x00010002 }, { 60, 1 }, { 304, 1 } };
}
} // namespace

TEST (AaxDescription, DescribesTheTwoLayoutsOfTheChannelConfigurations)
{
    RecordingCollection collection;
    ASSERT_EQ (aax::describeEffects (collection), aax::resultOk);
    ASSERT_NE (collection.effect, nullptr);
    const auto& effect = *collection.effect;

    EXPECT_THAT (effect.names, ElementsAre ("Brevane"));
    EXPECT_THAT (effect.categories, ElementsAre (0x200u));
    EXPECT_THAT (effect.factories, ElementsAre (aax::Factory::editor, aax::Factory::processingObject));

    // Components come in this order: the first with input stem 0x00000001, the second with
    // 0x00010002, both with 0x00010002 under key 52.
    ASSERT_EQ (effect.components.size(), 2u);
    const std::map<std::int32_t, std::int32_t> expected[] = {
        expectedProperties (0x00000001, 0x6a636263 /* jcbc */, 0x6a796263 /* jybc */),
        expectedProperties (0x00010002, 0x6a636363 /* jccc */, 0x6a796363 /* jycc */),
    };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& component = *effect.components[i];
        // Each component must declare its ports in exactly this order; "bypass 4" means
        // addBypassPort received 4 bytes.
        EXPECT_THAT (component.ports,
                     ElementsAre ("audio in", "audio out", "buffer length", "bypass 4", "private data"));
        ASSERT_NE (component.processProperties, nullptr);
        EXPECT_EQ (component.processProperties->values, expected[i]) << i;
    }

    // The package name is given twice, and the version 65536 is 0x00010000.
    EXPECT_THAT (collection.calls, ElementsAre ("effect com.tessarine.brevane", "manufacturer Tessarine",
                                                "package Brevane", "package Brevane", "version 65536"));
}

TEST (AaxDescription, NoDescriptorIsAnError)
{
    RecordingCollection collection;
    collection.handsOutDescriptors = false;
    // With no descriptor, describeEffects returns -20004 and makes no call on the collection at
    // all.
    EXPECT_EQ (aax::describeEffects (collection), -20004);
    EXPECT_TRUE (collection.calls.empty());
}

// Acceptance comes from the processor and the channel configurations, not from a list of its
// own: a host offering mono to mono, or any surround format, finds nothing, and another set of
// configurations would describe other components.
TEST (AaxDescription, AcceptanceFollowsTheConfigurations)
{
    // acceptsMainLayout is asked of a real processor and identity, as acceptance depends on both.
    BrevaneAudioProcessor processor;
    const auto& identity = hostIdentity();
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },          { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },           { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::stereo(), Set::create5point1(), false },
        { Set::createLCR(), Set::stereo(), false },    { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (aax::acceptsMainLayout (processor, identity, c.in, c.out), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    // Every pair of the 18 stem formats, counted: only the two configurations pass.
    int accepted = 0;
    // 18 stem formats give 18 × 18 = 324 pairs, of which exactly two may pass.
    for (const auto& in : aax::stemFormats())
        for (const auto& out : aax::stemFormats())
            accepted += aax::acceptsMainLayout (processor, identity, in.layout, out.layout) ? 1 : 0;
    EXPECT_EQ (accepted, 2);

    auto monoOnly = identity;
    // Describing follows the identity passed in: with only {1, 1}, one component is described with
    // 0x00000001 under both 51 and 52, although mono to mono is rejected above under the default
    // identity.
    monoOnly.channelConfigurations = { { 1, 1 } };
    RecordingCollection collection;
    ASSERT_EQ (aax::describeEffects (collection, monoOnly, processor), aax::resultOk);
    ASSERT_EQ (collection.effect->components.size(), 1u);
    // at throws when a key is missing, which fails the test instead of reading a default.
    const auto& properties = collection.effect->components[0]->processProperties->values;
    EXPECT_EQ (properties.at (51), 0x00000001);
    EXPECT_EQ (properties.at (52), 0x00000001);
    EXPECT_EQ (properties.at (13), 0x6a636262); // "jcbb"
}

TEST (AaxDescription, RegistersAmountAndMasterBypass)
{
    // The registry keeps a copy of each registration in the order they arrive.
    struct Registry : aax::ParameterRegistry
    {
        std::vector<aax::ParameterRegistration> registered;
        void addParameter (const aax::ParameterRegistration& r) override { registered.push_back (r); }
    } registry;

    BrevaneAudioProcessor processor;
    aax::registerParameters (registry, processor);

    // Exactly two registrations, Amount first and the master bypass second.
    ASSERT_EQ (registry.registered.size(), 2u);
    const auto& amount = registry.registered[0];
    EXPECT_EQ (amount.identifier, "Amount");
    EXPECT_EQ (amount.name, "Amount");
    // The short name is the first four characters of the name.
    EXPECT_EQ (amount.shortName, "Amou");
    EXPECT_EQ (amount.defaultValue, 0.0f);
    EXPECT_TRUE (amount.automatable);
    // No states for the continuous Amount, against 2 for the bypass below.
    EXPECT_EQ (amount.numStates, 0);

    const auto& bypass = registry.registered[1];
    EXPECT_EQ (bypass.identifier, "MasterBypassID");
    EXPECT_EQ (bypass.name, "Master Bypass");
    EXPECT_EQ (bypass.numStates, 2);
    EXPECT_EQ (bypass.defaultValue, 0.0f);
}
