// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Report.h"

#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brevane::render
{

juce::String formatDb (double db, int decimals)
{
    if (std::isnan (db))
        return "n/a";
    if (std::isinf (db))
        return db < 0.0 ? "-inf" : "+inf";
    // no "-0.0"; a plus sign where a level above full scale or a gain must stand out
    const double rounded = std::round (db * std::pow (10.0, decimals)) / std::pow (10.0, decimals);
    return (rounded > 0.0 ? "+" : "") + juce::String (rounded == 0.0 ? 0.0 : rounded, decimals);
}

juce::String formatLevelDbfs (double linear)
{
    // A zero or negative linear level maps to minus infinity, which formatDb prints as "-inf". For
    // example, 0.5 gives 20 x log10(0.5), about -6.02, shown as "-6.0 dBFS".
    return formatDb (linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity()) + " dBFS";
}

juce::String formatCorrelation (std::optional<double> c)
{
    if (! c)
        return "n/a";
    // Rounding to three decimals first turns -0.0004 into a zero, and the >= test then gives it a
    // plus sign, so it prints as "+0.000". Unlike formatDb, a zero here carries a sign.
    const double rounded = std::round (*c * 1000.0) / 1000.0;
    return (rounded >= 0.0 ? "+" : "") + juce::String (rounded == 0.0 ? 0.0 : rounded, 3);
}

juce::String hostPercent (float amount)
{
    // The plug-in's own text, exactly as a host shows it.
    BrevaneAudioProcessor processor;
    return processor.amountParam->getText (amount, 0);
}

// Amount 0.7 gives roundToInt(140.0), so the text is "140%".
juce::String editorPercent (float amount) { return juce::String (juce::roundToInt (amount * 200.0f)) + "%"; }

juce::String formatSeconds (double seconds)
{
    if (seconds < 60.0)
        return juce::String (seconds, 2) + " s";
    // Whole minutes are split off and the remainder gets a leading zero below ten seconds. For
    // example, 61.0 s prints as "1 min 01.0 s".
    const auto minutes = static_cast<int> (seconds / 60.0);
    const double rest = seconds - 60.0 * minutes;
    return juce::String (minutes) + " min " + (rest < 10.0 ? "0" : "") + juce::String (rest, 1) + " s";
}

namespace
{
// The loop tries 1 to 8 significant digits and returns the first text that strtof reads back as
// the same float.
juce::String formatAmount (float amount)
{
    // The shortest text that reads back as the same float: "0.7", not "0.699999988".
    for (int digits = 1; digits < 9; ++digits)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.*g", digits, static_cast<double> (amount));
        if (std::strtof (text, nullptr) == amount)
            return text;
    }
    // The loop can end without a match: NaN never compares equal to itself, so it always arrives
    // here.
    return juce::String (static_cast<double> (amount), 9);
}

// The two-space indent and the label padded to 17 characters make every row's text start in the
// same column as the cells that columns() produces.
juce::String row (const juce::String& label, const juce::String& text) { return "  " + label.paddedRight (' ', 17) + text + "\n"; }

juce::String columns (const juce::String& label, const juce::StringArray& cells)
{
    juce::String line = "  " + label.paddedRight (' ', 17);
    for (const auto& cell : cells)
        line << cell.paddedLeft (' ', 12) << "  ";
    // Each cell is right-aligned in 12 characters and followed by two spaces. trimEnd removes the
    // spaces after the last cell.
    return line.trimEnd() + "\n";
}
} // namespace

juce::String formatReport (const RenderOutcome& outcome, const RenderSettings& settings)
{
    // outcome.analysis is dereferenced without a check, so the caller must have set it.
    const auto& analysis = *outcome.analysis;
    const auto& s = analysis.summary();
    // A zero sample rate yields a duration of zero instead of a division by zero.
    const double duration = s.sampleRate > 0.0 ? static_cast<double> (s.frames) / s.sampleRate : 0.0;
    juce::String text;

    text << "Brevane render\n";
    // A demo render has no input file, so only its description is shown.
    text << row ("input", (settings.isDemo() ? juce::String() : settings.input.getFullPathName() + ": ") + outcome.inputDescription
                              + ", " + formatSeconds (duration));
    text << row ("output", settings.output.getFullPathName() + " (" + outcome.outputDescription + ", stereo)");
    if (settings.dryOutput != juce::File())
        text << row ("dry clip", settings.dryOutput.getFullPathName());
    if (settings.plot != juce::File())
        text << row ("plot", settings.plot.getFullPathName());

    text << row ("Amount", formatAmount (settings.amount) + " (\"" + hostPercent (settings.amount) + "\" in a host, \""
                               + editorPercent (settings.amount) + "\" on the editor); blocks of "
                               + juce::String (settings.blockSize) + " samples");
    if (! settings.automation.empty())
    {
        juce::StringArray points;
        for (const auto& p : settings.automation)
            points.add (juce::String (p.seconds, 3, false) + " s: " + formatAmount (p.amount));
        // At most six points are listed. With ten points, the first six appear followed by ", and
        // 4 more".
        const int shown = juce::jmin (6, points.size());
        auto list = juce::StringArray (points.begin(), shown).joinIntoString (", ");
        if (points.size() > shown)
            list << ", and " << (points.size() - shown) << " more";
        text << row ("automation", list);
        if (outcome.automationPointsAfterEnd > 0)
            text << row ("", juce::String (outcome.automationPointsAfterEnd) + " point(s) after the end of the file were not reached");
    }

    text << "\n" << columns ("", { "left", "right" });
    // A mono input has statistics only in channel 0, so that column is filled and the right one
    // reads "(mono)". The output rows always read two channels.
    if (s.inputChannels == 1)
    {
        text << columns ("input peak", { formatLevelDbfs (s.input[0].peak), "(mono)" });
        text << columns ("input RMS", { formatLevelDbfs (s.input[0].rms()), "(mono)" });
    }
    else
    {
        text << columns ("input peak", { formatLevelDbfs (s.input[0].peak), formatLevelDbfs (s.input[1].peak) });
        text << columns ("input RMS", { formatLevelDbfs (s.input[0].rms()), formatLevelDbfs (s.input[1].rms()) });
    }
    text << columns ("output peak", { formatLevelDbfs (s.output[0].peak), formatLevelDbfs (s.output[1].peak) });
    text << columns ("output RMS", { formatLevelDbfs (s.output[0].rms()), formatLevelDbfs (s.output[1].rms()) });
    text << "\n";

    text << row ("correlation", formatCorrelation (s.before.correlation()) + " before, "
                                    + formatCorrelation (s.after.correlation()) + " after");

    const double sideBefore = s.before.sideOverMidDb(), sideAfter = s.after.sideOverMidDb();
    auto inDb = [] (double v) { return std::isnan (v) ? juce::String ("n/a") : formatDb (v) + " dB"; };
    juce::String width = inDb (sideBefore) + " before, " + inDb (sideAfter) + " after";
    // The change in width is stated only when both values are finite. If the side energy goes from
    // minus infinity (none) to a finite level, the text says "from none". Any other case, such as
    // a NaN, adds nothing.
    if (std::isfinite (sideBefore) && std::isfinite (sideAfter))
    {
        const double gained = sideAfter - sideBefore;
        width << " (width " << (gained >= 0.0 ? "gained " : "lost ") << formatDb (gained) << " dB)";
    }
    else if (std::isinf (sideBefore) && sideBefore < 0.0 && std::isfinite (sideAfter))
        width << " (width gained: from none)";
    text << row ("side/mid energy", width);

    // The empty case is tested first, before the mono-source flag is consulted.
    if (s.frames == 0)
        text << row ("mono fold-down", "nothing to check: the file is empty");
    else if (s.monoSource)
        text << row ("mono fold-down", "max |L + R - 2 x in| = " + formatLevelDbfs (s.foldDownMaxError) + ": "
                                           + (s.foldDownWithinRounding ? "single-precision rounding level, as it must be"
                                                                       : "ABOVE single-precision rounding: the fold-down is not clean"));
    else
        text << row ("mono fold-down", "not applicable: the source is stereo (left and right differ)");

    // The warning is skipped at 32 bits, which the message itself says keeps such samples. Every
    // other depth reports the count.
    if (s.samplesAboveFullScale > 0 && settings.bitDepth != 32)
        text << row ("warning", juce::String (s.samplesAboveFullScale) + " output samples above full scale were clipped in the "
                                    + juce::String (settings.bitDepth) + "-bit file; --bits 32 keeps them");

    // Speed is a real-time factor: 10 s of audio processed in 0.5 s shows "20x real time". A zero
    // processing time leaves out the parenthesis.
    const double speed = outcome.processingSeconds > 0.0 ? duration / outcome.processingSeconds : 0.0;
    text << row ("rendered", formatSeconds (duration) + " of audio in " + juce::String (outcome.processingSeconds, 2) + " s"
                                 + (speed > 0.0 ? " (" + juce::String (juce::roundToInt (speed)) + "x real time)" : juce::String()));
    return text;
}

} // namespace brevane::render
