// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A minimal VST2 host of our own: it loads the built plug-in binary with dlopen, creates effects
// through VSTPluginMain and talks to them only through the effect structure, the way a host
// does. It links no part of the plug-in, so it also runs under the sanitizers with the plug-in
// built the same way.

#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vst2_host
{
constexpr int fourChars (const char (&c)[5])
{
    return (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
}

// What the plug-in tells its host, recorded; the plug-in may call from its own message thread.
struct HostLog
{
    std::mutex lock;
    std::vector<std::string> events;
    intptr_t versionAnswer = 2400;

    void add (std::string e)
    {
        std::lock_guard<std::mutex> g (lock);
        events.push_back (std::move (e));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> g (lock);
        return std::exchange (events, {});
    }
};

inline HostLog hostLog;

inline VstIntPtr hostCallback (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    switch (opcode)
    {
        case audioMasterVersion:
            return hostLog.versionAnswer;
        case audioMasterAutomate:
            hostLog.add ("automate " + std::to_string (index) + " " + std::to_string (opt));
            return 0;
        case audioMasterBeginEdit:
            hostLog.add ("begin " + std::to_string (index));
            return 0;
        case audioMasterEndEdit:
            hostLog.add ("end " + std::to_string (index));
            return 0;
        default:
            return 0;
    }
}

using EntryPoint = AEffect* (*) (audioMasterCallback);

// The plug-in stays loaded for the whole run, as a host keeps a library it has scanned.
inline EntryPoint entryPoint()
{
    static EntryPoint entry = [] {
        void* library = dlopen (BREVANE_VST2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return EntryPoint {};
        }
        return reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    }();
    return entry;
}

// One effect instance, opened and closed as a host does.
class Vst2Effect
{
public:
    Vst2Effect()
    {
        if (auto entry = entryPoint())
            effect = entry (hostCallback);
    }

    ~Vst2Effect()
    {
        if (effect != nullptr)
            call (effClose);
    }

    Vst2Effect (const Vst2Effect&) = delete;
    Vst2Effect& operator= (const Vst2Effect&) = delete;

    VstIntPtr call (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void open() { call (effOpen); }

    void start (float rate, int blockSize)
    {
        call (effSetSampleRate, 0, 0, nullptr, rate);
        call (effSetBlockSize, 0, blockSize);
        call (effMainsChanged, 0, 1);
    }

    std::string text (int opcode, int index = 0)
    {
        buffer.assign (256, '\x7f');
        call (opcode, index, 0, buffer.data());
        return buffer.data();
    }

    // Bytes of the buffer written beyond the string's terminator.
    size_t bytesWrittenPastTerminator() const
    {
        const auto end = std::strlen (buffer.data()) + 1;
        size_t n = 0;
        for (size_t i = end; i < buffer.size(); ++i)
            n += buffer[i] != '\x7f' ? 1u : 0u;
        return n;
    }

    std::vector<std::uint8_t> chunk (int index)
    {
        void* data = nullptr;
        const auto size = call (effGetChunk, index, 0, &data);
        if (data == nullptr || size <= 0)
            return {};
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        return { bytes, bytes + size };
    }

    AEffect* effect = nullptr;

private:
    std::vector<char> buffer;
};

using testing_support::Channels;
using testing_support::noise;
using testing_support::sameBits;

} // namespace vst2_host
