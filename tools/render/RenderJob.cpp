// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenderJob.h"
#include "Platform.h"

#include "DemoClip.h"
#include "Plot.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevane::render
{

bool engineTakesRate (double sampleRate) noexcept
{
    return sampleRate >= minSampleRate && brevane::WideningEngine::holdsFullDelayAt (sampleRate);
}

double maxSampleRate() noexcept { return brevane::DelayLine::maxFullDelayRate; }

namespace
{
// Hands the synthesised demo clip to the render loop as if it were a file.
class BufferReader : public juce::AudioFormatReader
{
public:
    BufferReader (juce::AudioBuffer<float> clip, double rate)
        : juce::AudioFormatReader (nullptr, "synthesised"), audio (std::move (clip))
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = audio.getNumSamples();
        numChannels = static_cast<unsigned int> (audio.getNumChannels());
    }

    const juce::AudioBuffer<float>& clip() const noexcept { return audio; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            if (destChannels[ch] == nullptr)
                continue;
            auto* dest = reinterpret_cast<float*> (destChannels[ch] + startOffsetInDestBuffer);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto frame = startSampleInFile + i;
                dest[i] = ch < audio.getNumChannels() && frame < audio.getNumSamples()
                              ? audio.getSample (ch, static_cast<int> (frame))
                              : 0.0f;
            }
        }
        return true;
    }

private:
    juce::AudioBuffer<float> audio;
};

// A file stream that remembers whether any write failed, including the last flush when the
// audio writer that owns it closes it.
class CheckedFileStream : public juce::FileOutputStream
{
public:
    CheckedFileStream (const juce::File& destination, std::shared_ptr<juce::Result> outcome)
        : juce::FileOutputStream (destination), result (std::move (outcome))
    {
    }

    ~CheckedFileStream() override
    {
        flush();
        if (getStatus().failed())
            *result = getStatus();
    }

private:
    std::shared_ptr<juce::Result> result;
};

juce::String folderProblem (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (target.isDirectory())
        return "cannot write " + target.getFullPathName() + ": it is a folder";
    if (! folder.isDirectory())
        return "cannot write " + target.getFullPathName() + ": " + folder.getFullPathName()
               + (folder.exists() ? " is not a folder" : " does not exist");
    return {};
}

// A file being written under a temporary name beside its target.
struct PendingFile
{
    explicit PendingFile (const juce::File& destination)
        : target (destination), temporary (destination, juce::TemporaryFile::useHiddenFile)
    {
    }

    const juce::File target;
    juce::TemporaryFile temporary;
    std::shared_ptr<juce::Result> streamResult = std::make_shared<juce::Result> (juce::Result::ok());

    std::unique_ptr<CheckedFileStream> openStream (juce::String& error)
    {
        auto stream = std::make_unique<CheckedFileStream> (temporary.getFile(), streamResult);
        if (! stream->openedOk())
        {
            error = "cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
            return nullptr;
        }
        return stream;
    }

    juce::String checkWritten() const
    {
        // The writer reports a failed write only as false; the stream knows why.
        return streamResult->wasOk() ? juce::String()
                                     : "cannot write " + target.getFullPathName() + ": " + streamResult->getErrorMessage();
    }

    // Replaces the target in one step: readers see the old file or the new, never half.
    juce::String moveIntoPlace() const
    {
        const auto error = platform::replaceFile (temporary.getFile().getFullPathName().toStdString(),
                                                  target.getFullPathName().toStdString());
        if (! error.empty())
            return "cannot write " + target.getFullPathName() + ": " + juce::String::fromUTF8 (error.c_str());
        return {};
    }
};

struct PendingAudioFile : PendingFile
{
    using PendingFile::PendingFile;

    std::unique_ptr<juce::AudioFormatWriter> writer;
    const CheckedFileStream* stream = nullptr; // owned by the writer

    juce::String open (int channels, double rate, int bits)
    {
        juce::String error;
        auto fileStream = openStream (error);
        if (fileStream == nullptr)
            return error;

        std::unique_ptr<juce::AudioFormat> format;
        if (target.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        writer.reset (format->createWriterFor (fileStream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 5));
        if (writer == nullptr)
            return "cannot write " + target.getFullPathName() + ": " + format->getFormatName() + " cannot hold "
                   + juce::String (bits) + "-bit audio at " + juce::String (rate) + " Hz";
        stream = fileStream.release(); // the writer owns it now
        return {};
    }

    juce::String writeFailure() const
    {
        const auto status = stream != nullptr ? stream->getStatus() : juce::Result::ok();
        return "cannot write " + target.getFullPathName()
               + (status.failed() ? ": " + status.getErrorMessage() : juce::String (": the data could not be written"));
    }

    juce::String close()
    {
        writer.reset(); // finishes the header and flushes the stream
        stream = nullptr;
        return checkWritten();
    }
};

juce::String describeChannels (int channels) { return channels == 1 ? "mono" : channels == 2 ? "stereo" : juce::String (channels) + " channels"; }

juce::String describeOutput (const RenderSettings& settings)
{
    const auto format = settings.output.hasFileExtension ("flac") ? "FLAC" : "WAV";
    return juce::String (format) + ", " + (settings.bitDepth == 32 ? juce::String ("32-bit float") : juce::String (settings.bitDepth) + "-bit");
}

juce::String formatRate (double rate)
{
    return rate == std::floor (rate) ? juce::String (static_cast<juce::int64> (rate)) + " Hz" : juce::String (rate, 2) + " Hz";
}

std::unique_ptr<juce::AudioFormatReader> openInput (const RenderSettings& settings, juce::String& description,
                                                    juce::String& error)
{
    if (settings.isDemo())
    {
        description = "the built-in demo clip (synthesised)";
        return std::make_unique<BufferReader> (synthesiseDemoClip(), demoSampleRate);
    }

    const auto& file = settings.input;
    if (file.isDirectory())
    {
        error = "cannot read " + file.getFullPathName() + ": it is a folder";
        return nullptr;
    }
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName() + ": no such file";
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + ": not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded";
        return nullptr;
    }
    description = reader->getFormatName().upToFirstOccurrenceOf (" ", false, false) + " file";
    return reader;
}
} // namespace

RenderOutcome renderFile (const RenderSettings& settings, const ProgressCallback& progress)
{
    RenderOutcome outcome;
    auto fail = [&outcome] (const juce::String& error)
    {
        outcome.error = error;
        return std::move (outcome);
    };

    auto reader = openInput (settings, outcome.inputDescription, outcome.error);
    if (reader == nullptr)
        return outcome;

    const auto inputName = settings.isDemo() ? juce::String ("the demo clip") : settings.input.getFullPathName();
    const int numInputs = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;
    const juce::int64 totalFrames = juce::jmax<juce::int64> (0, reader->lengthInSamples);

    if (numInputs < 1 || numInputs > 2)
    {
        return fail ("cannot widen " + inputName + ": it has " + juce::String (numInputs)
                     + " channels; Brevane takes a mono or a stereo file");
    }
    if (! engineTakesRate (rate))
    {
        return fail ("cannot widen " + inputName + ": its sample rate is " + formatRate (rate) + "; Brevane runs at "
                     + formatRate (minSampleRate) + " up to " + formatRate (maxSampleRate()));
    }
    outcome.inputDescription << ", " << describeChannels (numInputs) << ", " << formatRate (rate);
    outcome.outputDescription = describeOutput (settings);

    // Refuse unwritable destinations before spending time on the render.
    for (const auto& target : { settings.output, settings.plot, settings.dryOutput })
        if (target != juce::File())
            if (auto problem = folderProblem (target); problem.isNotEmpty())
                return fail (problem);

    PendingAudioFile wide (settings.output);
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
    processor.setPlayConfigDetails (numInputs, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> input (numInputs, blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    juce::MidiBuffer midi;
    outcome.analysis = std::make_unique<RenderAnalysis> (numInputs, rate, totalFrames);
    auto& analysis = *outcome.analysis;

    // Automation as a host delivers it: every point that falls inside a block is applied before
    // that block, the last one winning; the processor reads Amount once per block.
    std::vector<juce::int64> pointFrames;
    for (const auto& point : settings.automation)
        pointFrames.push_back (static_cast<juce::int64> (std::llround (point.seconds * rate)));
    size_t nextPoint = 0;
    float amount = settings.amount;

    for (juce::int64 position = 0; position < totalFrames; position += blockSize)
    {
        const int n = static_cast<int> (juce::jmin<juce::int64> (blockSize, totalFrames - position));

        while (nextPoint < pointFrames.size() && pointFrames[nextPoint] < position + n)
            amount = settings.automation[nextPoint++].amount;
        processor.amountParam->setValue (amount);
        analysis.noteAmount (position, amount);

        if (! reader->read (input.getArrayOfWritePointers(), numInputs, position, n))
            return fail ("cannot read " + inputName + " at sample " + juce::String (position));

        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, n);
        for (int ch = 0; ch < numInputs; ++ch)
            block.copyFrom (ch, 0, input, ch, 0, n);
        processor.processBlock (block, midi);

        analysis.add (input.getArrayOfReadPointers(), block.getReadPointer (0), block.getReadPointer (1), n);

        if (! wide.writer->writeFromAudioSampleBuffer (block, 0, n))
            return fail (wide.writeFailure());
        if (dry != nullptr && ! dry->writer->writeFromAudioSampleBuffer (input, 0, n))
            return fail (dry->writeFailure());

        if (progress && ! progress (static_cast<double> (position + n) / static_cast<double> (totalFrames)))
            return fail ("interrupted; nothing was written");
    }
    processor.releaseResources();
    outcome.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - processingStart) / 1000.0;
    outcome.automationPointsAfterEnd = static_cast<int> (pointFrames.size() - nextPoint);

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

    return outcome;
}

} // namespace brevane::render
