// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PluginProcessor.h"
#include "support/ParameterRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::ParameterRecorder;

namespace
{
// Builds options with every name field set to "Amount" and everything else left at its defaults.
// With bipolar set, normalised 0.5 reads as 0.00 % in the cases below.
QuonParamFloat::Options amountLike (bool bipolar = false)
{
    QuonParamFloat::Options o;
    o.parameterID = "Amount";
    o.name = "Amount";
    o.label = "Amount";
    o.bipolar = bipolar;
    return o;
}
} // namespace

// Unipolar text is the normalised value x 100 with two decimals and " %". Bipolar text is (2n - 1)
// x 100, so 0.75 gives 50.00 %. Values outside 0 to 1 are not clamped: 1.5 gives 150.00 %. A
// positive maxLength cuts the text, so 3 gives "50.". A maxLength of 0 or less, or one longer than
// the text, leaves it whole.
TEST (QuonParamFloat, TextForHosts)
{
    struct Case
    {
        bool bipolar;
        float normalised;
        int maxLength;
        const char* expected;
    };
    const Case cases[] = {
        { false, 0.5f, 0, "50.00 %" },   { false, 1.0f, 0, "100.00 %" },   { false, 0.0f, 0, "0.00 %" },
        { false, 0.5f, 3, "50." },       { false, 0.5f, -1, "50.00 %" },   { false, 0.12345f, 0, "12.35 %" },
        { false, 0.00125f, 0, "0.13 %" }, // halves round up, not to even
        { false, 0.00375f, 0, "0.38 %" },  { false, -0.00125f, 0, "-0.13 %" }, { false, 0.0000001f, 0, "0.00 %" },
        { false, 1.0e30f, 0, "100000003318135351409612647563264.00 %" },
        { false, 1.5f, 0, "150.00 %" },  { false, -0.25f, 0, "-25.00 %" }, { false, 0.5f, 100, "50.00 %" },
        { true, 0.5f, 0, "0.00 %" },     { true, 0.0f, 0, "-100.00 %" },   { true, 1.0f, 0, "100.00 %" },
        { true, 0.75f, 0, "50.00 %" },
    };
    // Each case gets a fresh parameter, so no value carries over between cases.
    for (const auto& c : cases)
    {
        QuonParamFloat p (amountLike (c.bipolar));
        EXPECT_EQ (p.getText (c.normalised, c.maxLength), juce::String (c.expected))
            << (c.bipolar ? "bipolar " : "") << c.normalised << " / " << c.maxLength;
    }
}

// This is the reverse of the text conversion. The leading number is divided by 100 for unipolar,
// or mapped by (x / 100 + 1) / 2 for bipolar, so "50" gives 0.75. Text with no number reads as 0,
// which becomes 0.5 when bipolar. "1e2" reads as 100 and gives 1.0.
TEST (QuonParamFloat, ValueForHostText)
{
    struct Case
    {
        bool bipolar;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { false, "50 %", 0.5f },  { false, "150", 1.5f },     { false, "abc", 0.0f },  { false, "  25.5 %", 0.255f },
        { false, "-10", -0.1f },  { false, "", 0.0f },        { false, "1e2", 1.0f },  { true, "0 %", 0.5f },
        { true, "-100", 0.0f },   { true, "abc", 0.5f },      { true, "50", 0.75f },
    };
    for (const auto& c : cases)
    {
        QuonParamFloat p (amountLike (c.bipolar));
        EXPECT_FLOAT_EQ (p.getValueForText (c.text), c.expected) << c.text;
    }
}

// The leading number is read exactly as the framework reads it, except where the framework is
// wrong: an exponent too long for its int arithmetic (which then overflows) gives the infinity or
// zero it means, and a zero stays zero whatever its exponent (the framework makes "0e400" infinite).
TEST (QuonParamFloat, LeadingNumberOfAnyText)
{
    // Every text here must give exactly what juce::String::getDoubleValue gives.
    for (const char* text : { "1e2", "  -2.5e-3 %", "+7", "1e308", "1e309", "4.9e-324", ".e5", "e5", "1.2.3", "000e5",
                              "1e0000000000000002", "12345678901234567890123e-5", "0.000001e+6", "1e999999 %", "0e300", "-0e-5", "%" })
        EXPECT_EQ (quon::readLeadingNumber (text), juce::String (text).getDoubleValue()) << text;
    EXPECT_TRUE (std::isnan (quon::readLeadingNumber ("nan")));
    EXPECT_EQ (quon::readLeadingNumber ("-inf %"), -std::numeric_limits<double>::infinity());

    // Each exponent here is beyond int range. Too large means infinity, too small means 0, and a
    // zero mantissa stays zero whatever the exponent.
    const std::pair<const char*, double> longExponents[] = {
        { "1e3000000000000", std::numeric_limits<double>::infinity() },
        { "-1e3000000000000", -std::numeric_limits<double>::infinity() },
        { "5e+99999999999 %", std::numeric_limits<double>::infinity() },
        { "1e-3000000000000", 0.0 },
        { "7.5E4294967297", std::numeric_limits<double>::infinity() }, // wraps to 1 in an int
        { "0e99999999999", 0.0 },
        { "0e400", 0.0 },
        { "00.000e+310 %", 0.0 },
        { "-0e400", -0.0 },
    };
    // The sign is checked separately because EXPECT_EQ counts -0.0 and 0.0 as equal.
    for (const auto& [text, expected] : longExponents)
    {
        const double read = quon::readLeadingNumber (text);
        EXPECT_EQ (read, expected) << text;
        EXPECT_EQ (std::signbit (read), std::signbit (expected)) << text;
    }

    // A host's text with malformed UTF-8 after the number (which the framework's own copy of such
    // a text overruns): only the number is ever copied.
    EXPECT_EQ (quon::readLeadingNumber (juce::String::fromUTF8 ("10e0385477500000 \xc0\x80 %")),
               std::numeric_limits<double>::infinity());
    // A zero mantissa with the same huge exponent stays zero, even with the malformed bytes after
    // it.
    EXPECT_EQ (quon::readLeadingNumber (juce::String::fromUTF8 ("00e0385477500000 \xc0\x80 %")), 0.0);

    // Infinity passes through the divide by 100 unchanged and is returned as a float.
    QuonParamFloat p (amountLike());
    EXPECT_EQ (p.getValueForText ("1e4294967297"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (p.getValueForText ("0e400 %"), 0.0f);
}

// setValue neither clamps nor rounds, and get() returns the same value under the default map. NaN
// is checked with isnan because NaN never compares equal to itself.
TEST (QuonParamFloat, StoresWhatItIsGivenUnchanged)
{
    QuonParamFloat p (amountLike());
    const float values[] = { 0.0f, 0.25f, 1.0f, 0.1f, -3.0f, 7.5f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::denorm_min(), 0.333333343f };
    for (float v : values)
    {
        p.setValue (v);
        EXPECT_EQ (p.getValue(), v);
        EXPECT_EQ (p.get(), v);
    }
    p.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (p.getValue()));
}

// The processor exposes exactly this one parameter, at index 0. getName cuts the name to the
// length asked for, so 4 gives "Amou". The int maximum as the number of steps marks the parameter
// as continuous.
TEST (QuonParamFloat, HostFacingProperties)
{
    BrevaneAudioProcessor processor;
    auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 1);
    auto* p = params[0];
    EXPECT_EQ (p, processor.amountParam);
    EXPECT_EQ (p->getParameterIndex(), 0);
    EXPECT_EQ (p->getName (31), "Amount");
    EXPECT_EQ (p->getName (4), "Amou");
    EXPECT_EQ (p->getLabel(), "Amount");
    EXPECT_EQ (processor.amountParam->paramID, "Amount");
    EXPECT_EQ (p->getDefaultValue(), 0.0f);
    EXPECT_EQ (p->getValue(), 0.0f);
    EXPECT_TRUE (p->isAutomatable());
    EXPECT_FALSE (p->isDiscrete());
    EXPECT_FALSE (p->isBoolean());
    EXPECT_FALSE (p->isMetaParameter());
    EXPECT_FALSE (p->isOrientationInverted());
    EXPECT_EQ (p->getNumSteps(), std::numeric_limits<int>::max());
    EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_EQ (p->getCurrentValueAsText(), "0.00 %");
}

// ParameterRecorder logs what the host would receive: values with five decimals, and "begin" and
// "end" for gestures. setAndNotify sends only the value, and nothing when the value is unchanged.
TEST (QuonParamFloat, SetAndNotifySendsOneChangeAndNoGesture)
{
    QuonParamFloat p (amountLike());
    ParameterRecorder host (p);
    p.setAndNotify (0.25f);
    EXPECT_THAT (host.events, ElementsAre ("0.25000"));
    p.setAndNotify (0.25f); // unchanged: nothing
    EXPECT_THAT (host.events, ElementsAre ("0.25000"));
    EXPECT_EQ (p.get(), 0.25f);
}

// setAndNotifyOnce wraps its single change in its own begin and end, and sends nothing at all when
// the value is already equal.
TEST (QuonParamFloat, SetAndNotifyOnceBringsItsOwnGesture)
{
    QuonParamFloat p (amountLike());
    ParameterRecorder host (p);
    p.setAndNotifyOnce (0.0f); // already 0: no gesture, no message
    EXPECT_THAT (host.events, IsEmpty());
    p.setAndNotifyOnce (1.0f);
    EXPECT_THAT (host.events, ElementsAre ("begin", "1.00000", "end"));
    EXPECT_EQ (p.get(), 1.0f);
}

// NaN never compares equal, so each call counts as a change and the host receives two messages.
TEST (QuonParamFloat, NaNAlwaysCountsAsAChange)
{
    QuonParamFloat p (amountLike());
    ParameterRecorder host (p);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p.setAndNotify (nan);
    p.setAndNotify (nan);
    EXPECT_EQ (host.events.size(), 2u);
}

// A map with scale and offset converts in single precision both ways.
TEST (QuonParamFloat, LinearMapBetweenNormalisedAndInternal)
{
    // The map gives internal = 2 x normalised - 1 and normalised = 0.5 x internal + 0.5. Setting
    // normalised 0.75 therefore gives internal 0.5, and internal -1 gives normalised 0.
    auto o = amountLike();
    o.toValueScale = 2.0f;
    o.toValueOffset = -1.0f;
    o.toNormScale = 0.5f;
    o.toNormOffset = 0.5f;
    QuonParamFloat p (o);
    p.setValue (0.75f);
    EXPECT_EQ (p.get(), 0.5f);
    EXPECT_EQ (p.getValue(), 0.75f);

    ParameterRecorder host (p);
    p.setAndNotifyOnce (-1.0f); // internal -1 is normalised 0
    EXPECT_THAT (host.events, ElementsAre ("begin", "0.00000", "end"));
    EXPECT_EQ (p.getValue(), 0.0f);
}
