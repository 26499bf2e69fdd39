// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenderJob.h"
#include "OutputFile.h"

#include "DemoClip.h"
#include "Plot.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevane::render
{

// Each point's time becomes a frame index by rounding seconds times the rate. For example, 2.5 s
// at 48000 Hz is frame 120000. The order of the points is kept as given. amountForBlock only walks
// forward, so it relies on parseAutomation having sorted them.
AutomationCursor::AutomationCursor (const std::vector<AutomationPoint>& points, float initialAmount, double sampleRate)
    : amount (initialAmount)
{
    for (const auto& point : points)
    {
        frames.push_back (static_cast<juce::int64> (std::llround (point.seconds * sampleRate)));
        amounts.push_back (point.amount);
    }
}

// Takes every unused point whose frame lies before this block's end (start + numFrames), so the
// last one reached wins. With 512-frame blocks, a point at frame 600 takes effect for the block
// starting at 512. Points are consumed and never revisited, so calls must come in block order.
float AutomationCursor::amountForBlock (juce::int64 start, int numFrames)
{
    while (next < frames.size() && frames[next] < start + numFrames)
        amount = amounts[next++];
    return amount;
}

namespace
{
// A .flac output with bitDepth 24 gives "FLAC, 24-bit". A bitDepth of 32 is described as float,
// and any other extension counts as WAV.
juce::String describeOutput (const RenderSettings& settings)
{
    const auto format = settings.output.hasFileExtension ("flac") ? "FLAC" : "WAV";
    return juce::String (format) + ", " + (settings.bitDepth == 32 ? juce::String ("32-bit float") : juce::String (settings.bitDepth) + "-bit");
}

} // namespace

// Reads, processes, measures and writes one block at a time, then closes the files and draws the
// plot. Files are renamed only at the very end, so any early return leaves only temporary files
// behind.
RenderOutcome renderFile (const RenderSettings& settings, const ProgressCallback& progress)
{
    RenderOutcome outcome;
    // Moves outcome out as the return value, so every use is returned at once and outcome is not
    // touched afterwards.
    auto fail = [&outcome] (const juce::String& error)
    {
        outcome.error = error;
        return std::move (outcome);
    };

    // On failure, AudioInput::open has already put its reason in outcome.error, which is returned
    // unchanged.
    auto input = settings.isDemo() ? AudioInput::demo() : AudioInput::open (settings.input, outcome.error);
    if (input == nullptr)
        return outcome;

    const auto inputName = settings.isDemo() ? juce::String ("the demo clip") : settings.input.getFullPathName();
    const int numInputs = input->numChannels();
    const double rate = input->sampleRate();
    const juce::int64 expectedFrames = input->expectedFrames();
    outcome.inputDescription = input->description();
    outcome.outputDescription = describeOutput (settings);

    // Refuse unwritable destinations before spending time on the render.
    for (const auto& target : { settings.output, settings.plot, settings.dryOutput })
        if (target != juce::File())
            if (auto problem = folderProblem (target); problem.isNotEmpty())
                return fail (problem);

    PendingAudioFile wide (settings.output);
    // The widened file is always stereo at the input's rate, whatever the input's channel count.
    if (auto error = wide.open (2, rate, settings.bitDepth); error.isNotEmpty())
        return fail (error);

    std::unique_ptr<PendingAudioFile> dry;
    if (settings.dryOutput != juce::File())
    {
        dry = std::make_unique<PendingAudioFile> (settings.dryOutput);
        if (auto error = dry->open (numInputs, rate, settings.bitDepth); error.isNotEmpty())
            return fail (error);
    }

    const int blockSize = settings.blockSize;
    const double processingStart = juce::Time::getMillisecondCounterHiRes();
    BrevaneAudioProcessor processor;
    // Sets the bus layout as a host would: the input's channel count in, two channels out.
    processor.setPlayConfigDetails (numInputs, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // `in` keeps the untouched input for the analysis and the dry file, while `work` holds the
    // copy the processor changes in place.
    juce::AudioBuffer<float> in (numInputs, blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    juce::MidiBuffer midi;
    outcome.analysis = std::make_unique<RenderAnalysis> (numInputs, rate, expectedFrames);
    auto& analysis = *outcome.analysis;
    AutomationCursor automation (settings.automation, settings.amount, rate);

    // Block by block to the input's real end: memory stays one block whatever the header says.
    for (juce::int64 position = 0;; )
    {
        // A negative count means a read error and zero means the input's real end, which can
        // differ from expectedFrames.
        const int n = input->read (in.getArrayOfWritePointers(), blockSize);
        if (n < 0)
            return fail ("cannot read " + inputName + " at sample " + juce::String (position));
        if (n == 0)
            break;

        // Amount is set before processBlock, once per block, matching how the processor reads it.
        const float amount = automation.amountForBlock (position, n);
        processor.amountParam->setValue (amount);
        analysis.noteAmount (position, amount);

        // A view onto work's memory with exactly n frames, so a short last block is processed and
        // written at its true length.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < numInputs; ++ch)
            block.copyFrom (ch, 0, in, ch, 0, n);
        processor.processBlock (block, midi);

        analysis.add (in.getArrayOfReadPointers(), block.getReadPointer (0), block.getReadPointer (1), n);

        if (! wide.writer->writeFromAudioSampleBuffer (block, 0, n))
            return fail (wide.writeFailure());
        if (dry != nullptr && ! dry->writer->writeFromAudioSampleBuffer (in, 0, n))
            return fail (dry->writeFailure());

        position += n;
        // For example, 24000 of 48000 expected frames gives 0.5. The value is capped at 1 when the
        // input runs past its header length, and is 0 when the length is unknown.
        const double fraction = expectedFrames > 0 ? juce::jmin (1.0, static_cast<double> (position) / static_cast<double> (expectedFrames)) : 0.0;
        if (progress && ! progress (fraction))
            return fail ("interrupted; nothing was written");
    }
    // A position of 0 after the loop means the first read already returned no frames.
    if (input->position() == 0)
        return fail ("cannot widen " + inputName + ": it holds no audio");
    if (auto warning = input->shortfallWarning(); warning.isNotEmpty())
        outcome.warnings.add (warning);
    processor.releaseResources();
    outcome.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - processingStart) / 1000.0;
    outcome.automationPointsAfterEnd = automation.pointsNotReached();

    // Closing finishes each file before anything is renamed, so a close error still leaves nothing
    // in place.
    if (auto error = wide.close(); error.isNotEmpty())
        return fail (error);
    if (dry != nullptr)
        if (auto error = dry->close(); error.isNotEmpty())
            return fail (error);

    std::unique_ptr<PendingFile> picture;
    if (settings.plot != juce::File())
    {
        PlotCaption caption;
        caption.title = settings.isDemo() ? juce::String ("Built-in demo clip") : settings.input.getFileName();
        caption.details = plotDetails (analysis.summary(), settings);

        picture = std::make_unique<PendingFile> (settings.plot);
        juce::String error;
        auto stream = picture->openStream (error);
        if (stream == nullptr)
            return fail (error);
        if (! writePng (drawPlot (analysis, caption), *stream))
            return fail ("cannot write " + settings.plot.getFullPathName() + ": PNG encoding failed");
        // Releases the stream before checkWritten looks at what reached the file.
        stream.reset();
        if (auto problem = picture->checkWritten(); problem.isNotEmpty())
            return fail (problem);
    }

    // Everything is complete: put the files in place.
    for (const PendingFile* file : { static_cast<const PendingFile*> (&wide), static_cast<const PendingFile*> (dry.get()),
                                     static_cast<const PendingFile*> (picture.get()) })
        if (file != nullptr)
            if (auto error = file->moveIntoPlace(); error.isNotEmpty())
                return fail (error);

    // Reached only when every file was moved into place; error stays empty, so ok() is true.
    return outcome;
}

} // namespace brevane::render
