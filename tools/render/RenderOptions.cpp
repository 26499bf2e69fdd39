// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenderOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace brevane::render
{
namespace
{
// The whole text must be one finite number: "0.5x" or "" are refused rather than read as 0.
std::optional<double> parseNumber (const juce::String& text)
{
    // Surrounding spaces are allowed; text that is empty after trimming has no number.
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    // Cleared first so that ERANGE can only come from this strtod call.
    errno = 0;
    const double number = std::strtod (trimmed.c_str(), &end);
    // strtod stops early on "0.5x", leaving end short of the text. "1e999" sets ERANGE. "inf" and
    // "nan" parse but are not finite.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || ! std::isfinite (number))
        return std::nullopt;
    return number;
}

std::optional<int> parseWholeNumber (const juce::String& text)
{
    const auto number = parseNumber (text);
    // Rejects fractions such as "2.5" and magnitudes above 1e9, so the cast to int below cannot
    // overflow.
    if (! number || *number != std::floor (*number) || std::abs (*number) > 1.0e9)
        return std::nullopt;
    return static_cast<int> (*number);
}

juce::File resolve (const juce::File& workingDirectory, const juce::String& path)
{
    // An absolute path stands as it is; a relative one is taken from workingDirectory.
    return workingDirectory.getChildFile (path.trim());
}

juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    // Replaces the extension, for example "out/clip-wide.wav" with ".png" becomes
    // "out/clip-wide.png".
    return file.getSiblingFile (file.getFileNameWithoutExtension() + extension);
}

// "brevane-demo-wide.wav" -> "brevane-demo-dry.wav"
juce::File dryFileFor (const juce::File& output)
{
    auto stem = output.getFileNameWithoutExtension();
    // "-wide" is five characters. "take-wide.flac" becomes "take-dry.flac", while "mix.wav",
    // without the suffix, becomes "mix-dry.wav".
    if (stem.endsWithIgnoreCase ("-wide"))
        stem = stem.dropLastCharacters (5);
    return output.getSiblingFile (stem + "-dry" + output.getFileExtension());
}

// Declared ahead because parseCommandLine, defined before them, calls both.
CommandLine checkOutputs (CommandLine& result);
CommandLine parseBatch (CommandLine& result, const juce::StringArray& inputPaths, const juce::String& outputPath,
                        const juce::String& plotPath, const juce::File& outDir, const juce::File& workingDirectory);
} // namespace

juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    // Only the folder's own files are listed; the false argument means sub-folders are not
    // searched.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // Files the system marks hidden and names starting with a dot are both skipped.
        if (! entry.isHidden() && ! file.getFileName().startsWithChar ('.')
            && file.hasFileExtension ("wav;wave;aif;aiff;aifc;flac;ogg;oga"))
            files.add (file);
    }
    // Sorted by name so a batch's order does not depend on the order the directory lists its
    // entries.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return files;
}

std::optional<float> parseAmount (const juce::String& text)
{
    auto trimmed = text.trim();
    // Only a trailing '%' counts. In "50 %", the space left after dropping it is trimmed by
    // parseNumber.
    const bool percent = trimmed.endsWithChar ('%');
    if (percent)
        trimmed = trimmed.dropLastCharacters (1);

    const auto number = parseNumber (trimmed);
    if (! number)
        return std::nullopt;

    // The same arithmetic as the parameter's own text parsing, so "33.3 %" here is exactly the
    // value a host would set from that text.
    const float value = percent ? static_cast<float> (*number) * 0.01f : static_cast<float> (*number);
    // Written as a negated range test so that any value outside 0..1 is refused; "150 %" gives 1.5
    // and fails.
    if (! (value >= 0.0f && value <= 1.0f))
        return std::nullopt;
    return value;
}

std::optional<std::vector<AutomationPoint>> parseAutomation (const juce::String& text, juce::String& error)
{
    juce::StringArray items;
    // Commas, semicolons and line breaks all separate points, which lets an @FILE list hold one
    // point a line. Blank items left by doubled separators are removed below.
    items.addTokens (text, ",;\n\r", {});
    items.trim();
    items.removeEmptyStrings();

    if (items.isEmpty())
    {
        error = "the automation list is empty";
        return std::nullopt;
    }

    std::vector<AutomationPoint> points;
    for (const auto& item : items)
    {
        // colon > 0 needs text before the first colon, so ":0.5" and "0.5" are both refused as not
        // seconds:value.
        const int colon = item.indexOfChar (':');
        const auto seconds = colon > 0 ? parseNumber (item.substring (0, colon)) : std::nullopt;
        // Only the first colon splits the item, so "1:2:3" passes "2:3" to parseAmount, which
        // refuses it.
        const auto amount = colon > 0 ? parseAmount (item.substring (colon + 1)) : std::nullopt;

        // The first bad item ends the parse with its own message; points gathered so far are
        // discarded.
        if (colon <= 0)
            error = "automation point \"" + item + "\" is not seconds:value";
        else if (! seconds || *seconds < 0.0)
            error = "automation point \"" + item + "\" needs a time of 0 seconds or more";
        else if (! amount)
            error = "automation point \"" + item + "\" needs a value from 0 to 1 (or 0 % to 100 %)";
        else
        {
            points.push_back ({ *seconds, *amount });
            continue;
        }
        return std::nullopt;
    }

    // A stable sort keeps points with equal times in their listed order. AutomationCursor applies
    // them in that order, so the later-listed point wins.
    std::stable_sort (points.begin(), points.end(),
                      [] (const AutomationPoint& a, const AutomationPoint& b) { return a.seconds < b.seconds; });
    return points;
}

// Options are taken left to right, and a repeated option overwrites the earlier one. Afterwards
// the inputs decide between a batch, one file, or the demo, and the outputs are checked.
CommandLine parseCommandLine (const juce::StringArray& args, const juce::File& workingDirectory)
{
    CommandLine result;
    auto& s = result.settings;
    juce::String outputPath, plotPath, outDirPath;
    juce::StringArray inputPaths;
    // Returns a copy of result carrying the message, for immediate return.
    auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        juce::String option = args[i];
        std::optional<juce::String> attached; // "--amount=0.5"
        // Only long options are split at their first '='; "-a=0.5" stays whole and is reported as
        // an unknown option.
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            attached = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
        }

        // Without an attached value, the next argument is consumed by advancing i, even if it
        // starts with '-'. "-a -1" therefore reads "-1" as the value and fails in parseAmount.
        auto value = [&] () -> std::optional<juce::String>
        {
            if (attached)
                return attached;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        auto noValue = [&] { return fail (option + " needs a value (see --help)"); };

        // Help returns at once, so options after it are neither checked nor applied.
        if (option == "-h" || option == "--help")
        {
            result.showHelp = true;
            return result;
        }
        if (option == "-q" || option == "--quiet")
        {
            s.quiet = true;
        }
        else if (option == "-o" || option == "--output")
        {
            const auto v = value();
            if (! v)
                return noValue();
            outputPath = *v;
        }
        else if (option == "--out-dir")
        {
            const auto v = value();
            if (! v)
                return noValue();
            outDirPath = *v;
        }
        else if (option == "-j" || option == "--jobs")
        {
            const auto v = value();
            if (! v)
                return noValue();
            const auto jobs = parseWholeNumber (*v);
            // From 1 to maxJobs (1024). The default of 0 in CommandLine, one per core, cannot be
            // given explicitly.
            if (! jobs || *jobs < 1 || *jobs > maxJobs)
                return fail ("--jobs needs a whole number of workers from 1 to " + juce::String (maxJobs) + " (got \"" + *v + "\")");
            result.jobs = *jobs;
        }
        else if (option == "--plot")
        {
            const auto v = value();
            if (! v)
                return noValue();
            plotPath = *v;
        }
        else if (option == "-a" || option == "--amount")
        {
            const auto v = value();
            if (! v)
                return noValue();
            const auto amount = parseAmount (*v);
            if (! amount)
                return fail ("--amount needs a value from 0 to 1, or a percentage from 0 % to 100 % (got \"" + *v
                             + "\")");
            s.amount = *amount;
        }
        else if (option == "--automation")
        {
            const auto v = value();
            if (! v)
                return noValue();
            juce::String listText = *v;
            // "@list.txt" reads the points from a file resolved against workingDirectory; anything
            // else is the list itself.
            if (listText.startsWithChar ('@'))
            {
                const auto listFile = resolve (workingDirectory, listText.substring (1));
                if (! listFile.existsAsFile())
                    return fail ("cannot read the automation list " + listFile.getFullPathName());
                listText = listFile.loadFileAsString();
            }
            juce::String error;
            const auto points = parseAutomation (listText, error);
            if (! points)
                return fail ("--automation: " + error);
            s.automation = *points;
        }
        else if (option == "-b" || option == "--block")
        {
            const auto v = value();
            if (! v)
                return noValue();
            const auto block = parseWholeNumber (*v);
            // From 1 to maxBlockSize (65536) samples, parsed as for --jobs.
            if (! block || *block < 1 || *block > maxBlockSize)
                return fail ("--block needs a whole number of samples from 1 to " + juce::String (maxBlockSize)
                             + " (got \"" + *v + "\")");
            s.blockSize = *block;
        }
        else if (option == "--bits")
        {
            const auto v = value();
            if (! v)
                return noValue();
            const auto bits = parseWholeNumber (*v);
            if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
                return fail ("--bits needs 16, 24 or 32 (32-bit float) (got \"" + *v + "\")");
            s.bitDepth = *bits;
        }
        else if (option.startsWithChar ('-') && option.length() > 1)
        {
            return fail ("unknown option " + option + " (see --help)");
        }
        else
        {
            inputPaths.add (option);
        }
    }

    // --out-dir takes precedence: any number of inputs, including none, goes to parseBatch, which
    // judges them.
    if (outDirPath.isNotEmpty())
        return parseBatch (result, inputPaths, outputPath, plotPath, resolve (workingDirectory, outDirPath), workingDirectory);
    // Several inputs without --out-dir are refused, naming the first two.
    if (inputPaths.size() > 1)
        return fail ("several inputs make a batch: name the folder for the outputs with --out-dir DIR (got " + inputPaths[0]
                     + " and " + inputPaths[1] + ")");

    if (inputPaths.size() == 1)
    {
        s.input = resolve (workingDirectory, inputPaths[0]);
        // The default output is the input's name with "-wide.wav" next to it, so "song.aif" gives
        // "song-wide.wav".
        s.output = outputPath.isNotEmpty()
                       ? resolve (workingDirectory, outputPath)
                       : s.input.getSiblingFile (s.input.getFileNameWithoutExtension() + "-wide.wav");
        // A single file gets a plot only when --plot names one, and never a dry file.
        if (plotPath.isNotEmpty())
            s.plot = resolve (workingDirectory, plotPath);
    }
    else
    {
        // The demo always comes with its picture and the dry clip to compare against.
        s.output = resolve (workingDirectory, outputPath.isNotEmpty() ? outputPath : "brevane-demo-wide.wav");
        // With the defaults, this gives brevane-demo-wide.png and brevane-demo-dry.wav beside
        // brevane-demo-wide.wav.
        s.plot = plotPath.isNotEmpty() ? resolve (workingDirectory, plotPath) : withExtension (s.output, ".png");
        s.dryOutput = dryFileFor (s.output);
    }

    // Only single and demo renders reach here; parseBatch builds its own .wav names and does its
    // own checks.
    return checkOutputs (result);
}

namespace
{
// The checks run in order and the first failure is reported. The extension test is
// case-insensitive because it lowercases the extension first.
CommandLine checkOutputs (CommandLine& result)
{
    auto& s = result.settings;
    auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };
    const auto extension = s.output.getFileExtension().toLowerCase();
    if (extension != ".wav" && extension != ".flac")
        return fail ("the output must be a .wav or .flac file (got " + s.output.getFileName() + ")");
    // Refused here so that the render does not fail after the output has been opened.
    if (extension == ".flac" && s.bitDepth == 32)
        return fail ("FLAC holds 16 or 24 bits; write a .wav file for 32-bit float");
    if (s.plot != juce::File() && ! s.plot.hasFileExtension ("png"))
        return fail ("the plot must be a .png file (got " + s.plot.getFileName() + ")");
    // Paths are compared after resolving, so "./a.wav" given as both input and output is caught.
    if (s.input != juce::File() && s.output == s.input)
        return fail ("the output would replace the input " + s.input.getFullPathName() + "; choose another --output");
    if (s.plot != juce::File() && s.plot == s.output)
        return fail ("the plot and the output are the same file");

    return result;
}

// Inside the working directory a name is shown relative to it, otherwise in full.
juce::String shownName (const juce::File& file, const juce::File& workingDirectory)
{
    return file.isAChildOf (workingDirectory) ? file.getRelativePathFrom (workingDirectory) : file.getFullPathName();
}

// Every input (a folder standing for its audio files) gets its own render into outDir, named
// after the input, with the options of the command line.
CommandLine parseBatch (CommandLine& result, const juce::StringArray& inputPaths, const juce::String& outputPath,
                        const juce::String& plotPath, const juce::File& outDir, const juce::File& workingDirectory)
{
    auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };
    // The single-render options that name one file are refused here, before any folder is
    // searched.
    if (inputPaths.isEmpty())
        return fail ("--out-dir needs the input files or folders to render");
    if (outputPath.isNotEmpty())
        return fail ("--output names one file; with --out-dir each output is named after its input");
    if (plotPath.isNotEmpty())
        return fail ("--plot draws a single render; it cannot be used with --out-dir");
    if (outDir.existsAsFile())
        return fail ("--out-dir must be a folder: " + outDir.getFullPathName() + " is a file");

    juce::Array<juce::File> inputs;
    for (const auto& path : inputPaths)
    {
        const auto input = resolve (workingDirectory, path);
        // Anything that is not a folder is kept even if it is missing, so its render fails alone
        // and the others still run.
        if (! input.isDirectory())
        {
            inputs.add (input); // one that cannot be read fails on its own, after the others
            continue;
        }
        const auto found = audioFilesIn (input);
        // An empty folder fails the whole command line, unlike a missing file.
        if (found.isEmpty())
            return fail ("no audio files in " + input.getFullPathName() + " (.wav, .aif, .aiff, .aifc, .flac, .ogg)");
        inputs.addArray (found);
    }

    // Setting outDir is what makes isBatch() true.
    result.outDir = outDir;
    for (const auto& input : inputs)
    {
        // Each render copies the shared options, including amount, automation, block size and bit
        // depth, then gets its own input and output.
        auto settings = result.settings;
        settings.input = input;
        // Outputs are always .wav named from the stem. Because of that, "take.wav" and "take.flac"
        // would both give "take-wide.wav", which the loop below refuses.
        settings.output = outDir.getChildFile (input.getFileNameWithoutExtension() + "-wide.wav");
        settings.quiet = true;
        for (size_t i = 0; i < result.batch.size(); ++i)
            if (result.batch[i].output == settings.output)
                return fail (result.batch[i].input.getFullPathName() + " and " + input.getFullPathName() + " would both be written to "
                             + settings.output.getFullPathName());
        // Also refuses an output that would overwrite any input in the batch, not only its own.
        for (const auto& other : inputs)
            if (other == settings.output)
                return fail ("the output for " + input.getFullPathName() + " would replace the input " + other.getFullPathName()
                             + "; choose another --out-dir");
        result.batch.push_back (settings);
        result.batchNames.add (shownName (input, workingDirectory));
    }
    return result;
}
} // namespace

juce::String usageText()
{
    // The defaults stated here (Amount 0.5, block 512, 24 bits, block limit 65536) match
    // RenderSettings and maxBlockSize.
    return R"(usage: brevane-render [input] [options]
       brevane-render [options] FILE... --out-dir DIR

Widens a mono or stereo audio file with Brevane's own processor, run offline the way a host
runs it, and writes a stereo file at the input's sample rate. Prints a report: levels, the
correlation and the side/mid energy before and after, and the mono fold-down check.

With no input it renders the built-in demo: a few seconds of synthesised plucks and drums
(mono, 48 kHz) at 100 % on the editor's scale (Amount 0.5), and writes the widened clip, the
dry clip and a plot.

  input                WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo; 8 kHz up to 12.288 MHz
  -o, --output FILE    .wav or .flac, stereo (default: INPUT-wide.wav next to the input;
                       for the demo brevane-demo-wide.wav, with brevane-demo-dry.wav and
                       brevane-demo-wide.png beside it)
  -a, --amount VALUE   the plug-in's Amount: 0 (no widening) to 1 (widest); default 0.5.
                       Also accepted as the host's percentage, where 100 % is 1:
                       "50 %" or 50% means 0.5. The plug-in's editor label shows twice the
                       host percentage: its "100%" is Amount 0.5 and its "200%" is Amount 1.
      --automation LIST
                       Amount over time: seconds:value points separated by commas, values
                       as for --amount, e.g. "0:0, 2:50 %, 4.5:1". A point takes effect at
                       the start of the block in which its time falls, as a host hands
                       automation to the plug-in; the plug-in then glides to the new value
                       over 50 ms. --amount is the value before the first point.
                       @FILE reads the list from a file (one point a line is fine).
  -b, --block N        block size in samples, 1 to 65536 (default 512); the plug-in reads
                       Amount once per block
      --bits N         16, 24 (default) or 32 (32-bit float; .wav only)
      --plot FILE.png  draw the input's and the output's vectorscope and their correlation
                       over time
  -q, --quiet          no progress bar and no report; errors only
      --out-dir DIR    a batch: renders every FILE (a folder stands for the audio files in
                       it) into DIR as NAME-wide.wav, with the same options, several at a
                       time; prints a table of the files at the end. A file that fails does
                       not stop the others. DIR is made if it does not exist.
  -j, --jobs N         renders at a time in a batch (default: one per core); each output is
                       the same whatever N is
  -h, --help           this text

Like the plug-in in a host, the render starts from Amount 0 and glides to the first value
over the first 50 ms. Nothing is written unless the render succeeds: files are written under
a temporary name and renamed when complete.
Exit status: 0 done, 1 the render failed (in a batch: any file failed), 2 the command line is
wrong.
)";
}

} // namespace brevane::render
