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
//
// They also put a guard in front of the wrapper's dispatcher and process functions. The wrapper
// frees its table of channel pointers when the host switches the effect off (effMainsChanged 0)
// and writes through it in the next process call; only the very first process call of an effect
// switches it on by itself. A host that processes a switched-off effect would crash the plug-in
// there, so the guard does what the wrapper does for that first call: it switches the effect on
// before processing.
//
// And the guard follows a sample rate that arrives while the effect is switched on. The wrapper
// takes the rate only when it is switched on, and some hosts switch on at a default rate and send
// the track's rate afterwards without switching off and on again, so the engine would run at the
// wrong rate. The guard switches the wrapper off and on again around the new rate, on the
// dispatcher's thread; process calls that arrive meanwhile play silence rather than wait.

// The build maps these names onto the framework's entry points; here they are our own.
#undef VSTPluginMain
#undef main_macho

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#define BREVANE_VST2_EXPORT extern "C" __attribute__ ((visibility ("default")))

extern "C" Vst2::AEffect* brevaneFrameworkVSTPluginMain (Vst2::audioMasterCallback);

namespace
{
// Whether the host has each effect switched on, found without a lock from the audio thread: a
// fixed open-addressing table keyed by the effect's address. An effect that finds no room (more
// than 4096 alive at once) is left to the wrapper as it is.
class SwitchStates
{
public:
    struct Slot
    {
        std::atomic<const void*> key { nullptr };
        std::atomic<bool> on { false };
        std::atomic<float> lastRate { 0.0f };   // the last rate the host sent
        std::atomic<float> activeRate { 0.0f }; // the rate the wrapper was last switched on with
        std::atomic<int> busy { 0 };            // processing / reconfiguring bits

        static constexpr int processing = 1, reconfiguring = 2;

        // False while a rate change is being applied: the bit is set only if that is not.
        bool enterProcess() noexcept
        {
            auto b = busy.load();
            do
            {
                if ((b & reconfiguring) != 0)
                    return false;
            } while (! busy.compare_exchange_weak (b, b | processing));
            return true;
        }

        void leaveProcess() noexcept { busy.fetch_and (~processing); }
    };

    void add (const void* effect) noexcept
    {
        for (size_t i = 0, start = home (effect); i < size; ++i)
        {
            auto& slot = slots[(start + i) % size];
            for (auto* key = slot.key.load(); key == nullptr || key == removed();)
            {
                if (slot.key.compare_exchange_weak (key, effect))
                {
                    // no one knows the new effect yet
                    slot.on.store (false);
                    slot.lastRate.store (0.0f);
                    slot.activeRate.store (0.0f);
                    slot.busy.store (0);
                    return;
                }
            }
        }
    }

    Slot* find (const void* effect) noexcept
    {
        for (size_t i = 0, start = home (effect); i < size; ++i)
        {
            auto& slot = slots[(start + i) % size];
            const auto* key = slot.key.load (std::memory_order_acquire);
            if (key == effect)
                return &slot;
            if (key == nullptr)
                return nullptr;
        }
        return nullptr;
    }

    void remove (const void* effect) noexcept
    {
        if (auto* slot = find (effect))
            slot->key.store (removed());
    }

private:
    static constexpr size_t size = 4096;

    static size_t home (const void* effect) noexcept { return (reinterpret_cast<std::uintptr_t> (effect) >> 4) % size; }

    // A key that marks a slot whose effect has gone, so that searches go on past it.
    static const void* removed() noexcept { return &slots; }

    static Slot slots[size];
};

SwitchStates::Slot SwitchStates::slots[SwitchStates::size];
SwitchStates switchStates;

// The wrapper's own functions, the same for every effect.
std::atomic<Vst2::AEffectDispatcherProc> frameworkDispatcher { nullptr };
std::atomic<Vst2::AEffectProcessProc> frameworkProcess { nullptr };
std::atomic<Vst2::AEffectProcessDoubleProc> frameworkProcessDouble { nullptr };

// The wrapper switched off, given the new rate and switched on again, with process calls kept out.
Vst2::VstIntPtr followRate (SwitchStates::Slot& slot, Vst2::AEffect* effect, int index, Vst2::VstIntPtr value,
                            void* ptr, float rate)
{
    slot.busy.fetch_or (SwitchStates::Slot::reconfiguring);
    while ((slot.busy.load() & SwitchStates::Slot::processing) != 0)
        std::this_thread::yield();

    const auto dispatch = frameworkDispatcher.load();
    dispatch (effect, Vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    const auto result = dispatch (effect, Vst2::effSetSampleRate, index, value, ptr, rate);
    dispatch (effect, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    slot.activeRate.store (rate);

    slot.busy.fetch_and (~SwitchStates::Slot::reconfiguring);
    return result;
}

Vst2::VstIntPtr guardedDispatcher (Vst2::AEffect* effect, int opcode, int index, Vst2::VstIntPtr value,
                                     void* const ptr, float opt)
{
    if (opcode == Vst2::effClose)
        switchStates.remove (effect); // the wrapper deletes the effect

    if (opcode == Vst2::effSetSampleRate)
    {
        if (auto* slot = switchStates.find (effect))
        {
            slot->lastRate.store (opt);
            if (slot->on.load() && opt > 0.0f && opt != slot->activeRate.load())
                return followRate (*slot, effect, index, value, ptr, opt);
        }
    }

    // Marked on before the wrapper switches on, and off only after it has switched off: a process
    // call that races with either (a careless host) never makes the guard switch on a second time.
    auto* slot = opcode == Vst2::effMainsChanged ? switchStates.find (effect) : nullptr;
    if (slot != nullptr && value != 0)
    {
        slot->activeRate.store (slot->lastRate.load());
        slot->on.store (true);
    }

    const auto result = frameworkDispatcher.load() (effect, opcode, index, value, ptr, opt);

    if (slot != nullptr && value == 0)
        slot->on.store (false);
    return result;
}

void switchOnIfOff (Vst2::AEffect* effect, SwitchStates::Slot* slot)
{
    if (slot != nullptr && ! slot->on.load())
    {
        slot->activeRate.store (slot->lastRate.load());
        frameworkDispatcher.load() (effect, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
        slot->on.store (true);
    }
}

template <typename Sample>
void silence (const Vst2::AEffect* effect, Sample** outputs, int numSamples)
{
    if (outputs == nullptr || numSamples <= 0)
        return;
    for (int ch = 0; ch < effect->numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            std::memset (outputs[ch], 0, sizeof (Sample) * static_cast<size_t> (numSamples));
}

template <typename Sample, typename Process>
void guarded (Vst2::AEffect* effect, Sample** inputs, Sample** outputs, int numSamples, Process process)
{
    auto* slot = switchStates.find (effect);
    if (slot != nullptr && ! slot->enterProcess())
    {
        silence (effect, outputs, numSamples); // a rate change is being applied on another thread
        return;
    }
    switchOnIfOff (effect, slot);
    process (effect, inputs, outputs, numSamples);
    if (slot != nullptr)
        slot->leaveProcess();
}

void guardedProcess (Vst2::AEffect* effect, float** inputs, float** outputs, int numSamples)
{
    guarded (effect, inputs, outputs, numSamples, frameworkProcess.load());
}

void guardedProcessDouble (Vst2::AEffect* effect, double** inputs, double** outputs, int numSamples)
{
    guarded (effect, inputs, outputs, numSamples, frameworkProcessDouble.load());
}

Vst2::AEffect* withOwnFlags (Vst2::AEffect* effect)
{
    if (effect == nullptr)
        return effect;

    effect->flags &= ~static_cast<decltype (effect->flags)> (Vst2::effFlagsNoSoundInStop);

    frameworkDispatcher.store (effect->dispatcher);
    frameworkProcess.store (effect->processReplacing);
    frameworkProcessDouble.store (effect->processDoubleReplacing);
    switchStates.add (effect);
    effect->dispatcher = guardedDispatcher;
    if (effect->processReplacing != nullptr)
        effect->processReplacing = guardedProcess;
    if (effect->processDoubleReplacing != nullptr)
        effect->processDoubleReplacing = guardedProcessDouble;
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
