// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuonParamTypes.h"

#include <cmath>
#include <string>

QuonParam::QuonParam (const juce::String& parameterID, const juce::String& parameterName,
                      const juce::String& parameterLabel, juce::AudioProcessorParameter::Category parameterCategory,
                      bool isAutomatable, float initialValue, float defaultNormalisedValue)
    : juce::AudioProcessorParameterWithID (
          parameterID, parameterName,
          juce::AudioProcessorParameterWithIDAttributes().withLabel (parameterLabel).withCategory (parameterCategory)),
      automatable (isAutomatable),
      value (initialValue),
      defaultValue (defaultNormalisedValue)
{
}

float QuonParam::getDefaultValue() const { return defaultValue; }

bool QuonParam::isAutomatable() const { return automatable; }

//==============================================================================
QuonParamFloat::QuonParamFloat (const Options& o)
    : QuonParam (o.parameterID, o.name, o.label, o.category, o.automatable, o.initialValue,
                 o.defaultNormalisedValue),
      bipolar (o.bipolar),
      toValueScale (o.toValueScale),
      toNormScale (o.toNormScale),
      toValueOffset (o.toValueOffset),
      toNormOffset (o.toNormOffset)
{
}

// Single precision throughout: one rounded multiplication, then one rounded addition.
float QuonParamFloat::toNormalised (float internalValue) const noexcept
{
    const float scaled = internalValue * toNormScale;
    return scaled + toNormOffset;
}

float QuonParamFloat::getValue() const { return toNormalised (get()); }

void QuonParamFloat::setValue (float newNormalisedValue)
{
    // No clamping here: hosts may hand anything, and the engine guards what it uses.
    const float scaled = newNormalisedValue * toValueScale;
    store (scaled + toValueOffset);
}

namespace
{
// Two decimals with halves rounded up in magnitude ("0.125" gives "0.13"), as hosts have always
// been shown this parameter; the framework's own stream formatting rounds halves to even.
juce::String twoDecimals (float number)
{
    const double magnitude = std::abs (static_cast<double> (number));
    if (! (magnitude < 1.0e15)) // NaN, infinities, and numbers the integer path cannot hold
        return juce::String (number, 2);

    const auto hundredths = static_cast<juce::int64> (100.0 * magnitude + 0.5);
    const auto fraction = static_cast<int> (hundredths % 100);
    return (number < 0.0f ? "-" : "") + juce::String (hundredths / 100) + (fraction < 10 ? ".0" : ".")
           + juce::String (fraction);
}
} // namespace

juce::String QuonParamFloat::getText (float normalisedValue, int maximumStringLength) const
{
    const float percent = bipolar ? normalisedValue * 200.0f - 100.0f : normalisedValue * 100.0f;
    auto text = twoDecimals (percent) + " %";
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

double quon::readLeadingNumber (const juce::String& text)
{
    // Walk the leading number as the framework's reader does: white space, a sign, digits with at
    // most one point, then 'e' or 'E', a sign, the exponent's digits. Only a too-long exponent
    // needs a copy, and the copy holds nothing but the number's own characters.
    std::string number;
    auto p = text.getCharPointer().findEndOfWhitespace();
    auto take = [&] { number += static_cast<char> (p.getAndAdvance()); };

    if (*p == '-' || *p == '+')
        take();
    bool digits = false, nonZero = false, point = false;
    for (;;)
    {
        if (p.isDigit())
        {
            digits = true;
            nonZero = nonZero || *p != '0';
        }
        else if (*p == '.' && ! point)
            point = true;
        else
            break;
        take();
    }
    if (! digits || (*p != 'e' && *p != 'E'))
        return text.getDoubleValue();
    if (! nonZero)
        return number[0] == '-' ? -0.0 : 0.0; // zero times any power of ten

    take();
    if (*p == '-' || *p == '+')
        take();
    while (*p == '0')
        ++p;
    int count = 0;
    for (; p.isDigit(); ++p)
        ++count;
    if (count <= 6)
        return text.getDoubleValue();

    return juce::String (number + "999999").getDoubleValue();
}

float QuonParamFloat::getValueForText (const juce::String& text) const
{
    const auto number = static_cast<float> (quon::readLeadingNumber (text));
    return bipolar ? number * 0.005f + 0.5f : number * 0.01f;
}

void QuonParamFloat::setAndNotify (float newValue)
{
    if (newValue == get())
        return;

    const float normalised = toNormalised (newValue);
    setValue (normalised);
    sendValueChangedMessageToListeners (normalised);
}

void QuonParamFloat::setAndNotifyOnce (float newValue)
{
    if (newValue == get())
        return;

    beginChangeGesture();
    const float normalised = toNormalised (newValue);
    setValue (normalised);
    sendValueChangedMessageToListeners (normalised);
    endChangeGesture();
}
