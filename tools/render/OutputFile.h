// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writing an output atomically: every file is written under a hidden temporary name beside its
// target and moved over the target in one step only when everything has succeeded. Stopped or
// failed, the temporary file goes and an earlier target stays as it was.

#pragma once

#include "Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace brevane::render
{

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

inline juce::String folderProblem (const juce::File& target)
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

} // namespace brevane::render
