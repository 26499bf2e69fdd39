// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// How the plug-in describes itself to an AAX host, written against an abstract description
// interface of our own: the routines below fill it from the identity and the processor, and the
// tests (tests/formats/test_aax_description.cpp) implement it to check what a host would read. No
// build here links an AAX host-side adapter: the AAX build (macOS, with the SDK) describes itself
// through the framework's wrapper. The numbers are the ones the host gives meaning to; the names
// are ours.

#pragma once

#include "HostIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace brevane::aax
{

// Component properties, by the host's property numbers.
enum class Property : std::int32_t
{
    manufacturerId = 11,
    productId = 12,
    nativePluginId = 13,
    audioSuitePluginId = 14,
    inputStemFormat = 51,
    outputStemFormat = 52,
    canBypass = 60,
    multiMonoSupport = 304,
};

// What describeEffects returns.
constexpr std::int32_t resultOk = 0;
constexpr std::int32_t resultNoDescriptor = -20004; // the collection handed out no descriptor

// The factories an effect registers with the host.
enum class Factory
{
    editor,           // hosts the editor window
    processingObject, // creates the processor when the host instantiates the plug-in
};

// A channel format a host may offer on a main bus.
struct StemFormat
{
    const char* name;
    juce::AudioChannelSet layout;
    std::optional<std::int32_t> hostCode; // the host's number for it, where this layer knows it
};

// The stem formats tried for every main input and output, in order.
const std::array<StemFormat, 18>& stemFormats();

class PropertyMap
{
public:
    virtual ~PropertyMap() = default;
    virtual void addProperty (Property, std::int32_t value) = 0;
};

class ComponentDescriptor
{
public:
    virtual ~ComponentDescriptor() = default;
    virtual void addAudioIn() = 0;
    virtual void addAudioOut() = 0;
    virtual void addBufferLength() = 0;
    virtual void addBypassPort (std::size_t bytes) = 0;
    virtual void addPrivateData (std::size_t bytes) = 0;
    virtual PropertyMap* newPropertyMap() = 0; // owned by the descriptor
    virtual void addNativeProcessProc (PropertyMap&) = 0;
};

class EffectDescriptor
{
public:
    virtual ~EffectDescriptor() = default;
    virtual void addName (const char* name) = 0;
    virtual void addCategory (std::uint32_t category) = 0;
    virtual void addFactory (Factory) = 0;
    virtual ComponentDescriptor* newComponentDescriptor() = 0; // owned by the descriptor
    virtual void addComponent (ComponentDescriptor&) = 0;
};

class Collection
{
public:
    virtual ~Collection() = default;
    virtual EffectDescriptor* newDescriptor() = 0; // owned by the collection; may be null
    virtual void addEffect (const char* identifier, EffectDescriptor&) = 0;
    virtual void setManufacturerName (const char* name) = 0;
    virtual void addPackageName (const char* name) = 0;
    virtual void setPackageVersion (std::uint32_t version) = 0;
};

// Whether the processor runs with this main input and output, and the pair of channel counts is
// one of the identity's channel configurations.
bool acceptsMainLayout (const juce::AudioProcessor&, const HostIdentity&, const juce::AudioChannelSet& input,
                        const juce::AudioChannelSet& output);

// Describes the plug-in: names, category, factories, one component for every pair of stem
// formats the processor accepts, then the effect, manufacturer, package names and version.
std::int32_t describeEffects (Collection&, const HostIdentity&, juce::AudioProcessor&);

// The same with a temporary processor from the plug-in's factory hook, deleted afterwards.
std::int32_t describeEffects (Collection&);

// A parameter as an instance registers it with the host.
struct ParameterRegistration
{
    std::string identifier;
    std::string name;      // up to 31 characters
    std::string shortName; // up to 4 characters
    float defaultValue = 0.0f;
    bool automatable = true;
    int numStates = 0; // 0: continuous
};

class ParameterRegistry
{
public:
    virtual ~ParameterRegistry() = default;
    virtual void addParameter (const ParameterRegistration&) = 0;
};

constexpr const char* masterBypassIdentifier = "MasterBypassID";

// Registers the processor's parameters, and a two-state "Master Bypass" when the processor has
// no bypass parameter of its own.
void registerParameters (ParameterRegistry&, juce::AudioProcessor&);

} // namespace brevane::aax
