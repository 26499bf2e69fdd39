// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The VST2 entry points. They hand over to the framework's VST2 wrapper, whose own entry points
// the build renames (cmake/BrevaneFormats.cmake), and then take back one flag the wrapper sets:
// "no sound in stop", which it claims for every effect that reports no tail. This one does sound
// on after its input stops (the delay lines and the phase network ring out), and a host that
// believed the flag would cut that off. The effect structure then carries exactly the editor,
// replacing and chunk flags.

// The build maps these names onto the framework's entry points; here they are our own.
#undef VSTPluginMain
#undef main_macho

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#define BREVANE_VST2_EXPORT extern "C" __attribute__ ((visibility ("default")))

extern "C" Vst2::AEffect* brevaneFrameworkVSTPluginMain (Vst2::audioMasterCallback);

namespace
{
Vst2::AEffect* withOwnFlags (Vst2::AEffect* effect)
{
    if (effect != nullptr)
        effect->flags &= ~static_cast<decltype (effect->flags)> (Vst2::effFlagsNoSoundInStop);
    return effect;
}
} // namespace

BREVANE_VST2_EXPORT Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback host);
BREVANE_VST2_EXPORT Vst2::AEffect* VSTPluginMain (Vst2::audioMasterCallback host)
{
    return withOwnFlags (brevaneFrameworkVSTPluginMain (host));
}

#if defined(__APPLE__)
extern "C" Vst2::AEffect* brevaneFrameworkMainMacho (Vst2::audioMasterCallback);

BREVANE_VST2_EXPORT Vst2::AEffect* main_macho (Vst2::audioMasterCallback host);
BREVANE_VST2_EXPORT Vst2::AEffect* main_macho (Vst2::audioMasterCallback host)
{
    return withOwnFlags (brevaneFrameworkMainMacho (host));
}
#endif
