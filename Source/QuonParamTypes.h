// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace quon
{
// The text's leading decimal number as the framework's string-to-double conversion reads it, with
// two mends. The framework gathers an exponent's digits in an int, which overflows (undefined
// behaviour) for exponents of ten digits or more, as a host's or a user's text may hold; such an
// exponent is read as 999999, which gives the same infinity or zero that the number means. And
// the framework reads a zero with a large exponent ("0e400") as infinity; here it stays zero.
double readLeadingNumber (const juce::String& text);
} // namespace quon

// A host parameter that keeps its own internal value, which the audio thread reads directly,
// and that can notify the host of the program's own changes.
class QuonParam : public juce::AudioProcessorParameterWithID
{
public:
    QuonParam (const juce::String& parameterID, const juce::String& parameterName, const juce::String& parameterLabel,
               juce::AudioProcessorParameter::Category parameterCategory, bool isAutomatable, float initialValue,
               float defaultNormalisedValue);

    float getDefaultValue() const override;
    bool isAutomatable() const override;

    // Changes the internal value inside a gesture that the caller opens and closes.
    virtual void setAndNotify (float newValue) = 0;
    // Changes the internal value within a gesture of its own.
    virtual void setAndNotifyOnce (float newValue) = 0;

    // The internal value, one relaxed 32-bit load: safe from any thread, no lock.
    float get() const noexcept { return value.load (std::memory_order_relaxed); }

protected:
    void store (float newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

    const bool automatable;
    std::atomic<float> value;
    const float defaultValue;

    static_assert (std::atomic<float>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuonParam)
};

// A continuous parameter whose internal value is a linear map of the host's normalised value,
// shown to hosts as a percentage with two decimals.
class QuonParamFloat : public QuonParam
{
public:
    struct Options
    {
        juce::String parameterID, name, label;
        juce::AudioProcessorParameter::Category category = juce::AudioProcessorParameter::genericParameter;
        bool automatable = true;
        float initialValue = 0.0f;
        float defaultNormalisedValue = 0.0f;
        bool bipolar = false;
        float toValueScale = 1.0f, toValueOffset = 0.0f; // normalised -> internal
        float toNormScale = 1.0f, toNormOffset = 0.0f;   // internal -> normalised
    };

    explicit QuonParamFloat (const Options& options);
    ~QuonParamFloat() override = default;

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    void setAndNotify (float newValue) override;
    void setAndNotifyOnce (float newValue) override;

private:
    const bool bipolar;
    const float toValueScale, toNormScale, toValueOffset, toNormOffset;

    float toNormalised (float internalValue) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuonParamFloat)
};
