// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AaxDescription.h"

#include <algorithm>

namespace brevane::aax
{

// Table of every stem format the descriptor loop tries, built once on first call; entries without
// a host code are offered as layouts but never described.
const std::array<StemFormat, 18>& stemFormats()
{
    using Set = juce::AudioChannelSet;
    // Host numbers only for the two stems this plug-in is ever described with.
    static const std::array<StemFormat, 18> formats { {
        { "Mono", Set::mono(), 0x00000001 },
        { "Stereo", Set::stereo(), 0x00010002 },
        { "LCR", Set::createLCR(), std::nullopt },
        { "LCRS", Set::createLCRS(), std::nullopt },
        { "Quad", Set::quadraphonic(), std::nullopt },
        { "5.0", Set::create5point0(), std::nullopt },
        { "5.1", Set::create5point1(), std::nullopt },
        { "6.0", Set::create6point0(), std::nullopt },
        { "6.1", Set::create6point1(), std::nullopt },
        { "7.0 SDDS", Set::create7point0SDDS(), std::nullopt },
        { "7.1 SDDS", Set::create7point1SDDS(), std::nullopt },
        { "7.0 DTS", Set::create7point0(), std::nullopt },
        { "7.1 DTS", Set::create7point1(), std::nullopt },
        { "7.0.2", Set::create7point0point2(), std::nullopt },
        { "7.1.2", Set::create7point1point2(), std::nullopt },
        { "Ambisonics 1", Set::ambisonic (1), std::nullopt },
        { "Ambisonics 2", Set::ambisonic (2), std::nullopt },
        { "Ambisonics 3", Set::ambisonic (3), std::nullopt },
    } };
    return formats;
}

// Two tests must both pass: the channel-count pair must be listed in the identity, then the
// processor itself must accept the layout; for example a stereo-in, stereo-out request needs {2,
// 2} in channelConfigurations.
bool acceptsMainLayout (const juce::AudioProcessor& processor, const HostIdentity& identity,
                        const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    const ChannelConfiguration pair { input.size(), output.size() };
    const auto& configurations = identity.channelConfigurations;
    // Relies on ChannelConfiguration comparing by value, so the pair must match an entry in both
    // counts.
    if (std::find (configurations.begin(), configurations.end(), pair) == configurations.end())
        return false;

    // The main buses take the offered formats; any further bus stays off.
    auto layout = processor.getBusesLayout();
    for (auto* buses : { &layout.inputBuses, &layout.outputBuses })
        for (auto& set : *buses)
            set = juce::AudioChannelSet::disabled();

    // A processor without an input bus can only accept a disabled input set; any real input layout
    // is refused.
    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = input;
    else if (! input.isDisabled())
        return false;

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = output;
    else if (! output.isDisabled())
        return false;

    // layout is a copy, so this check never changes the processor's current buses.
    return processor.checkBusesLayoutSupported (layout);
}

namespace
{
// Adds the fixed ports first, then the property map; if the map cannot be created the component
// keeps only its ports and the caller still adds it.
void describeComponent (ComponentDescriptor& component, const HostIdentity& identity,
                        const juce::AudioProcessor& processor, const StemFormat& input, const StemFormat& output)
{
    component.addAudioIn();
    component.addAudioOut();
    component.addBufferLength();
    component.addBypassPort (sizeof (std::int32_t));
    component.addPrivateData (sizeof (void*)); // the instance the process procedure works on

    auto* properties = component.newPropertyMap();
    if (properties == nullptr)
        return;

    // Casts each unsigned four-character code to the signed 32-bit property type, so a code with
    // its top bit set becomes negative.
    const auto code = [] (std::uint32_t fourChars) { return static_cast<std::int32_t> (fourChars); };
    properties->addProperty (Property::manufacturerId, code (identity.manufacturerCode));
    properties->addProperty (Property::productId, code (identity.pluginCode));
    properties->addProperty (Property::canBypass, identity.aaxCanBypass ? 1 : 0);
    // Dereferences hostCode without a check; describeEffects skips any pair lacking one before
    // calling here.
    properties->addProperty (Property::inputStemFormat, *input.hostCode);
    properties->addProperty (Property::outputStemFormat, *output.hostCode);
    // The same main-bus pair yields one native ID and, with the last argument true, a separate
    // AudioSuite ID.
    properties->addProperty (Property::nativePluginId,
                             processor.getAAXPluginIDForMainBusConfig (input.layout, output.layout, false));
    if (identity.aaxAudioSuite)
        properties->addProperty (Property::audioSuitePluginId,
                                 processor.getAAXPluginIDForMainBusConfig (input.layout, output.layout, true));
    properties->addProperty (Property::multiMonoSupport, identity.aaxMultiMono ? 1 : 0);

    // Registered after every property is set, so the process procedure is added with the full map.
    component.addNativeProcessProc (*properties);
}
} // namespace

// Returns resultNoDescriptor if the collection gives no descriptor; otherwise tries all 18 by 18
// format pairs and adds one component for each accepted pair.
std::int32_t describeEffects (Collection& collection, const HostIdentity& identity, juce::AudioProcessor& processor)
{
    auto* descriptor = collection.newDescriptor();
    if (descriptor == nullptr)
        return resultNoDescriptor;

    juce::StringArray names { identity.description, identity.name };
    // Case-sensitive removal, so a description equal to the name is added once, but one differing
    // only in letter case is kept too.
    names.removeDuplicates (false);
    for (const auto& name : names)
        descriptor->addName (name.toRawUTF8());

    descriptor->addCategory (identity.aaxCategory);
    descriptor->addFactory (Factory::editor);
    descriptor->addFactory (Factory::processingObject);

    for (const auto& input : stemFormats())
    {
        for (const auto& output : stemFormats())
        {
            if (! acceptsMainLayout (processor, identity, input.layout, output.layout))
                continue;

            // A format the host has no number for here cannot be described.
            if (! input.hostCode.has_value() || ! output.hostCode.has_value())
            {
                // Debug builds stop here; other builds drop the pair and go on.
                jassertfalse;
                continue;
            }

            // If no component descriptor is returned, the pair is skipped with no error.
            if (auto* component = descriptor->newComponentDescriptor())
            {
                describeComponent (*component, identity, processor, input, output);
                descriptor->addComponent (*component);
            }
        }
    }

    collection.addEffect (identity.aaxIdentifier, *descriptor);
    collection.setManufacturerName (identity.manufacturer);
    collection.addPackageName (identity.description);
    // Both package names are added, even when equal, unlike the deduplicated descriptor names.
    collection.addPackageName (identity.name);
    collection.setPackageVersion (identity.versionCode);
    return resultOk;
}

std::int32_t describeEffects (Collection& collection)
{
    // Marks the next processor as an AAX instance, then resets the mark so later creations are not
    // tagged; the unique_ptr deletes the processor once described.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return describeEffects (collection, hostIdentity(), *processor);
}

void registerParameters (ParameterRegistry& registry, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        ParameterRegistration r;
        // Parameters without a string ID fall back to their index as text, so parameter 3 gets
        // identifier "3".
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            r.identifier = withID->paramID.toStdString();
        else
            r.identifier = juce::String (parameter->getParameterIndex()).toStdString();
        // Names are capped at 31 characters, short names at 4.
        r.name = parameter->getName (31).toStdString();
        r.shortName = parameter->getName (4).toStdString();
        r.defaultValue = parameter->getDefaultValue();
        r.automatable = parameter->isAutomatable();
        // Continuous parameters report zero states; discrete ones report their step count.
        r.numStates = parameter->isDiscrete() ? parameter->getNumSteps() : 0;
        registry.addParameter (r);
    }

    // A master bypass is added only when the processor has no bypass parameter of its own.
    if (processor.getBypassParameter() == nullptr)
    {
        ParameterRegistration bypass;
        bypass.identifier = masterBypassIdentifier;
        bypass.name = "Master Bypass";
        // Takes the first four characters, giving "Mast".
        bypass.shortName = juce::String (bypass.name).substring (0, 4).toStdString();
        bypass.defaultValue = 0.0f;
        bypass.automatable = true;
        bypass.numStates = 2;
        registry.addParameter (bypass);
    }
}

} // namespace brevane::aax
