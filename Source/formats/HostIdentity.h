// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plug-in's identity as hosts see it, from the build (cmake/BrevaneIdentity.cmake, through the
// framework's generated definitions). The AAX description (AaxDescription.h) and the tests read it
// here; the framework's format wrappers take the same definitions directly.

#pragma once

#include <cstdint>
#include <vector>

namespace brevane
{

// One (inputs, outputs) pair that the plug-in offers hosts.
struct ChannelConfiguration
{
    int inputs = 0;
    int outputs = 0;

    bool operator== (const ChannelConfiguration& other) const noexcept
    {
        return inputs == other.inputs && outputs == other.outputs;
    }
};

struct HostIdentity
{
    const char* name;
    const char* description;
    const char* manufacturer;
    std::uint32_t manufacturerCode; // four characters, the first in the most significant byte
    std::uint32_t pluginCode;
    const char* versionString;
    std::uint32_t versionCode; // major << 16 | minor << 8 | release
    std::vector<ChannelConfiguration> channelConfigurations; // in the order hosts are offered them
    const char* aaxIdentifier;
    std::uint32_t aaxCategory;
    bool aaxCanBypass;
    bool aaxMultiMono;
    bool aaxAudioSuite;
    const char* lv2Uri;
};

// The identity this build was configured with.
const HostIdentity& hostIdentity();

// "TsBv" -> 0x54734276
constexpr std::uint32_t fourCharCode (const char (&code)[5]) noexcept
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (code[0])) << 24)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (code[1])) << 16)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (code[2])) << 8)
         | static_cast<std::uint32_t> (static_cast<unsigned char> (code[3]));
}

} // namespace brevane
