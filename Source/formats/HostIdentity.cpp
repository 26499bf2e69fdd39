// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostIdentity.h"

#include <juce_core/juce_core.h>

namespace brevane
{

namespace
{
// Turns the build's preferred configurations, written as {inputs, outputs} pairs, into the list in
// the same order: {1, 2}, {2, 2} gives two entries, mono to stereo first.
std::vector<ChannelConfiguration> buildChannelConfigurations()
{
    const short configurations[][2] = { JucePlugin_PreferredChannelConfigurations };
    std::vector<ChannelConfiguration> result;
    for (const auto& c : configurations)
        result.push_back ({ c[0], c[1] });
    return result;
}
} // namespace

const HostIdentity& hostIdentity()
{
    // Built once, on the first call, and returned by reference afterwards. The flags flip the
    // build's Disable switches, and AudioSuite counts as enabled when the build leaves its switch
    // undefined.
    static const HostIdentity identity {
        JucePlugin_Name,
        JucePlugin_Desc,
        JucePlugin_Manufacturer,
        static_cast<std::uint32_t> (JucePlugin_ManufacturerCode),
        static_cast<std::uint32_t> (JucePlugin_PluginCode),
        JucePlugin_VersionString,
        static_cast<std::uint32_t> (JucePlugin_VersionCode),
        buildChannelConfigurations(),
        JUCE_STRINGIFY (JucePlugin_AAXIdentifier),
        static_cast<std::uint32_t> (JucePlugin_AAXCategory),
        ! JucePlugin_AAXDisableBypass,
        ! JucePlugin_AAXDisableMultiMono,
       #ifdef JucePlugin_AAXDisableAudioSuite
        ! JucePlugin_AAXDisableAudioSuite,
       #else
        true,
       #endif
        JucePlugin_LV2URI,
    };
    return identity;
}

} // namespace brevane
