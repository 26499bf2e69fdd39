// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane-render: its option parsing and measurements in-process, and the built tool run as a
// child process on files that the tests write with the framework's own audio formats.

#include "support/Harness.h"
#include "support/PcmFiles.h"

#include "Analysis.h"
#include "AudioInput.h"
#include "Batch.h"
#include "DemoClip.h"
#include "Plot.h"
#include "RenderJob.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace testing_support;
namespace render = brevane::render;

namespace
{
//==============================================================================
// Files and the child process

struct AudioFile
{
    // One vector of samples per channel, as read back. It stays empty when no reader could be
    // made, so a test that asserts two channels fails there rather than reading past the end.
    Channels channels;
    // Stays 0.0 when the file could not be opened, so a comparison against a real rate fails
    // instead of passing by accident.
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    // Taken from the reader, so it reports what the file holds and not what the test asked the
    // tool to write.
    bool floatingPoint = false;
};

// Picks the writer from the extension alone: "flac", "aiff" and "ogg" get their own format, and
// every other name, "wav" included, is written as WAV.
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("ogg"))
        return std::make_unique<juce::OggVorbisAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}

// Precondition: channels is non-empty and every channel is as long as channels[0], which gives the
// frame count. A failed ASSERT here only returns from this helper, so the calling test goes on to
// run the tool on whatever file exists.
void writeAudio (const juce::File& file, const Channels& channels, double rate, int bits = 32)
{
    auto format = formatFor (file);
    file.deleteFile(); // the stream would append to it
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();
    // Ogg Vorbis takes a quality option index; the other formats are given index 0.
    const int quality = file.hasFileExtension ("ogg") ? 5 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels.size()), bits, {}, quality));
    // Only once a writer exists is the stream handed over; on failure the unique_ptr still owns
    // the stream and closes it when this function returns.
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    // The writer now owns the stream and deletes it itself, so keeping it in the unique_ptr as
    // well would delete it twice.
    stream.release();

    // writeFromFloatArrays takes an array of channel pointers, one per channel, in channel order.
    std::vector<const float*> pointers;
    for (const auto& ch : channels)
        pointers.push_back (ch.data());
    // The file is complete only when the writer is destroyed as this function returns, so callers
    // read it back only after the call.
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), static_cast<int> (pointers.size()),
                                               static_cast<int> (channels[0].size())));
}

// Lets the framework detect the format, so the tool's output is checked by the same readers a user
// would have. Returns an empty AudioFile when no reader accepts the file.
AudioFile readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFile audio;
    if (reader == nullptr)
        return audio;
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    audio.floatingPoint = reader->usesFloatingPointData;
    // The whole file is read in one call; the lengths used in these tests fit an int easily.
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), length);
    reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, length);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length);
    return audio;
}

struct Run
{
    // Stays -1 when the child process could not be started, which no test case expects.
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Runs the built tool, whose path is a compile-time definition, with the given arguments; the
// first element of the command is the program itself.
Run runRender (const juce::StringArray& args)
{
    juce::StringArray command { BREVANE_RENDER_PATH };
    command.addArray (args);
    juce::ChildProcess child;
    Run run;
    if (! child.start (command))
        return run;
    // The output is drained before waiting, so the child never blocks on a full pipe while this
    // side waits for it to exit.
    run.output = child.readAllProcessOutput();
    // Waits at most 60000 ms; the exit code read afterwards is what the test checks.
    child.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (child.getExitCode());
    return run;
}

// The processor driven the way the renderer must drive it: one block at a time, Amount set
// before each block.
Channels processLikeAHost (const Channels& in, double rate, int block, const std::function<float (int)>& amountForBlock)
{
    // The harness is given the input's channel count, the rate and the block length; the
    // renderer's output is compared against this, so both must split the file the same way.
    ProcessorHarness host (static_cast<int> (in.size()), rate, 2, block);
    const int length = static_cast<int> (in[0].size());
    Channels out (2);
    // Blocks of block frames, the last one shorter: 6001 frames in blocks of 512 are 11 full
    // blocks and one of 369. index counts blocks from 0 and is what amountForBlock sees.
    for (int start = 0, index = 0; start < length; start += block, ++index)
    {
        const int n = std::min (block, length - start);
        // Amount is set before each block's run, never inside it, which is the timing the renderer
        // must match.
        host.setAmount (amountForBlock (index));
        const auto result = host.run (in, start, n);
        // Each block's two output channels are appended, so out ends up as long as the input.
        for (int ch = 0; ch < 2; ++ch)
            out[static_cast<size_t> (ch)].insert (out[static_cast<size_t> (ch)].end(), result[static_cast<size_t> (ch)].begin(),
                                                  result[static_cast<size_t> (ch)].end());
    }
    return out;
}

// Index of the first sample where the two differ in their bits, or -1.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Any length mismatch counts as a difference at sample 0, so a truncated or padded output
    // never passes as equal.
    if (a.size() != b.size())
        return 0;
    // Compared by bits, not by value within a tolerance: the tests using this require exactly the
    // processor's output.
    for (size_t i = 0; i < a.size(); ++i)
        if (! sameBits (a[i], b[i]))
            return static_cast<int> (i);
    return -1;
}

// Gives each test a fresh folder of its own and removes it afterwards, so files of one test never
// meet another's.
class RenderFiles : public ::testing::Test
{
protected:
    // The process id and a random 64-bit number in hex make the name; the ASSERT_FALSE stops the
    // test if that folder somehow already exists.
    void SetUp() override
    {
        // CTest runs tests in parallel processes: each needs a folder no other can pick.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brevane-render-test-" + juce::String (getpid()) + "-" + juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_FALSE (dir.exists());
        ASSERT_TRUE (dir.createDirectory().wasOk());
    }

    // Runs even after a failed assertion, so a test that stops early leaves nothing in the
    // temporary folder.
    void TearDown() override { dir.deleteRecursively(); }

    // Only builds the path inside the test folder; nothing is created on disk.
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

    // Every entry, hidden ones (where temporary files go) included.
    juce::StringArray filesInDir() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // Sorted case-sensitively so a listing can be compared with a literal list regardless of
        // the order the system returns entries in.
        names.sort (false);
        return names;
    }

    juce::File dir;
};
} // namespace

//==============================================================================
TEST (RenderOptions, AmountIsReadAsANumberOrAsTheHostsPercentage)
{
    BrevaneAudioProcessor processor; // the parameter's own text parsing is the reference
    // Spaces before, after and between the number and the percent sign, a missing space, decimals
    // and both ends of the range are all accepted.
    for (const char* percent : { "50 %", "50%", " 12.5 % ", "33.3 %", "100 %", "0 %", "0.01%" })
    {
        const auto parsed = render::parseAmount (percent);
        ASSERT_TRUE (parsed.has_value()) << percent;
        // The reference gets the same text trimmed and without its trailing "%", e.g. "50 %"
        // becomes "50 ", so parseAmount must give exactly the bits the parameter's own parser
        // gives for the number.
        EXPECT_TRUE (sameBits (*parsed, processor.amountParam->getValueForText (juce::String (percent).trim().trimCharactersAtEnd ("%"))))
            << percent;
    }
    // A percentage is divided by 100 and a plain number is taken as is, so "50 %" and "0.5" land
    // on the same value.
    EXPECT_EQ (render::parseAmount ("50 %"), 0.5f);
    EXPECT_EQ (render::parseAmount ("0.5"), 0.5f);
    EXPECT_EQ (render::parseAmount ("1"), 1.0f);
    EXPECT_EQ (render::parseAmount ("0"), 0.0f);

    // Refused: anything outside 0 to 1 in either notation, text, trailing characters, NaN and
    // infinity, a lone or doubled percent sign, and a number too large for a double.
    for (const char* bad : { "1.5", "-0.1", "150 %", "-1 %", "abc", "", "0.5x", "nan", "inf", "%", "50 %%", "1e400" })
        EXPECT_FALSE (render::parseAmount (bad).has_value()) << bad;
}

TEST (RenderOptions, AutomationListsComeBackInTimeOrder)
{
    juce::String error;
    // Commas, semicolons and newlines all separate points, and amounts may be percentages. Points
    // are sorted by time, and the two at 2.5 s keep their input order: 50 % before 0.25.
    const auto points = render::parseAutomation ("0:0, 2.5:50 %;1:1\n 2.5:0.25", error);
    ASSERT_TRUE (points.has_value()) << error;
    ASSERT_EQ (points->size(), 4u);
    const std::pair<double, float> expected[] = { { 0.0, 0.0f }, { 1.0, 1.0f }, { 2.5, 0.5f }, { 2.5, 0.25f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ ((*points)[i].seconds, expected[i].first) << i;
        EXPECT_EQ ((*points)[i].amount, expected[i].second) << i;
    }

    // Refused: an empty list or one of separators only, a point without a colon, time or valid
    // time, a negative or infinite time, an amount above 1 and a trailing point without an amount.
    for (const char* bad : { "", " , ", "1", ":0.5", "x:0.5", "-1:0.5", "1:2", "1:0.5, 2", "inf:0.5" })
    {
        // Reset per case, so a message left by the previous case cannot satisfy the check below.
        error = {};
        EXPECT_FALSE (render::parseAutomation (bad, error).has_value()) << bad;
        EXPECT_TRUE (error.isNotEmpty()) << bad;
    }
}

TEST (RenderOptions, CommandLineDefaultsAndRefusals)
{
    // Relative names on the command line are resolved against this folder.
    const juce::File cwd ("/work/somewhere");

    // A single file run: the output defaults to the input's name with "-wide.wav" in the input's
    // folder, WAV even for an AIFF input, and no plot or dry file is made.
    auto fileRun = render::parseCommandLine ({ "in/take.aiff", "--amount=25%", "-b", "300", "--bits", "32" }, cwd);
    ASSERT_TRUE (fileRun.error.isEmpty()) << fileRun.error;
    EXPECT_EQ (fileRun.settings.input, cwd.getChildFile ("in/take.aiff"));
    EXPECT_EQ (fileRun.settings.output, cwd.getChildFile ("in/take-wide.wav"));
    EXPECT_EQ (fileRun.settings.plot, juce::File());
    EXPECT_EQ (fileRun.settings.dryOutput, juce::File());
    EXPECT_EQ (fileRun.settings.amount, 0.25f);
    EXPECT_EQ (fileRun.settings.blockSize, 300);
    EXPECT_EQ (fileRun.settings.bitDepth, 32);

    // No input file means the demo; it takes Amount 0.5, blocks of 512 and 24 bits, and names its
    // plot and dry clip after the output.
    auto demo = render::parseCommandLine ({ "-o", "out/demo-wide.wav" }, cwd);
    ASSERT_TRUE (demo.error.isEmpty()) << demo.error;
    EXPECT_TRUE (demo.settings.isDemo());
    EXPECT_EQ (demo.settings.amount, 0.5f); // the editor's "100%"
    EXPECT_EQ (demo.settings.blockSize, 512);
    EXPECT_EQ (demo.settings.bitDepth, 24);
    EXPECT_EQ (demo.settings.plot, cwd.getChildFile ("out/demo-wide.png"));
    EXPECT_EQ (demo.settings.dryOutput, cwd.getChildFile ("out/demo-dry.wav"));

    EXPECT_TRUE (render::parseCommandLine ({ "--help" }, cwd).showHelp);

    // Two inputs with an output folder make a batch; every entry shares the amount and depth, and
    // each output is its input's name plus "-wide.wav" in that folder.
    auto batch = render::parseCommandLine ({ "a.wav", "sub/b.flac", "--out-dir", "out", "-j", "3", "-a", "0.3", "--bits", "16" }, cwd);
    ASSERT_TRUE (batch.error.isEmpty()) << batch.error;
    ASSERT_TRUE (batch.isBatch());
    EXPECT_EQ (batch.jobs, 3);
    ASSERT_EQ (batch.batch.size(), 2u);
    // Shown as the user's system writes a relative path.
    EXPECT_EQ (batch.batchNames, juce::StringArray ("a.wav", "sub" + juce::File::getSeparatorString() + "b.flac"));
    EXPECT_EQ (batch.batch[1].input, cwd.getChildFile ("sub/b.flac"));
    EXPECT_EQ (batch.batch[1].output, cwd.getChildFile ("out/b-wide.wav"));
    EXPECT_EQ (batch.batch[1].amount, 0.3f);
    EXPECT_EQ (batch.batch[1].bitDepth, 16);

    // Refused: a depth other than those offered, block lengths of 0, 1.5 or 70000, an MP3 or
    // 32-bit FLAC output, an output over its input, an unknown option, two inputs without a
    // folder, a missing or out-of-range Amount, a JPEG plot, a bad or missing automation list, and
    // the batch cases below.
    const juce::StringArray refused[] = {
        { "--bits", "20" },           { "--block", "0" },          { "--block", "1.5" },
        { "--block", "70000" },       { "in.wav", "-o", "x.mp3" }, { "in.wav", "-o", "x.flac", "--bits", "32" },
        { "in.wav", "-o", "in.wav" }, { "--frobnicate" },          { "a.wav", "b.wav" },
        { "--amount" },               { "--amount", "2" },         { "--plot", "x.jpg" },
        { "--automation", "1:9" },    { "--automation", "@no-such-list.txt" },
        // Batches: one output each, named after its input, so no -o or --plot, no two inputs
        // of the same name, and no output over an input.
        { "a.wav", "--out-dir", "o", "-o", "x.wav" }, { "a.wav", "--out-dir", "o", "--plot", "p.png" }, { "--out-dir", "o" },
        { "a/x.wav", "b/x.flac", "--out-dir", "o" },  { "x.wav", "x-wide.wav", "--out-dir", "." },
        { "a.wav", "--out-dir", "o", "--jobs", "0" },
    };
    // Only that an error is reported is checked here; the wording is checked where the built tool
    // runs.
    for (const auto& args : refused)
        EXPECT_TRUE (render::parseCommandLine (args, cwd).error.isNotEmpty()) << args.joinIntoString (" ");
}

TEST (RenderOptions, EngineRateLimits)
{
    // The renderer's upper limit is the engine's: the rates at which it gives its full delay.
    EXPECT_TRUE (render::engineTakesRate (8000.0));
    EXPECT_TRUE (render::engineTakesRate (192000.0));
    // Far above the usual rates is still accepted, as long as it does not exceed maxSampleRate.
    EXPECT_TRUE (render::engineTakesRate (6144000.0));
    EXPECT_TRUE (render::engineTakesRate (render::maxSampleRate()));
    EXPECT_EQ (render::maxSampleRate(), brevane::DelayLine::maxFullDelayRate);
    // One hertz above the limit is refused, as is anything below 8000 Hz.
    EXPECT_FALSE (render::engineTakesRate (render::maxSampleRate() + 1.0));
    EXPECT_FALSE (render::engineTakesRate (7999.0));
    EXPECT_FALSE (render::engineTakesRate (0.0));
    // NaN is refused too: it fails every comparison against the range.
    EXPECT_FALSE (render::engineTakesRate (std::nan ("")));
}

//==============================================================================
TEST (RenderAnalysis, CorrelationAndSideMidOfKnownPairs)
{
    // Different seeds give two unrelated noise signals of the same length.
    const auto noiseA = noise (1, 4800, 1u)[0];
    const auto noiseB = noise (1, 4800, 2u)[0];
    std::vector<float> inverted (noiseA.size());
    for (size_t i = 0; i < noiseA.size(); ++i)
        inverted[i] = -noiseA[i];

    // Holds references, so the vectors above must outlive the cases; they are declared earlier in
    // the same scope.
    struct Case
    {
        const char* name;
        const std::vector<float>& left;
        const std::vector<float>& right;
        // A tolerance of 0.0 marks an exact case, checked to 1e-12; the others get 0.05 for
        // correlation and 0.5 dB for side over mid.
        double correlation, sideOverMidDb, tolerance;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Equal channels have no side, so side over mid is minus infinity; inverted ones have no mid,
    // plus infinity; unrelated noise has side and mid of about equal power, 0 dB, and correlation
    // near 0.
    const Case cases[] = { { "same", noiseA, noiseA, 1.0, -inf, 0.0 },
                           { "inverted", noiseA, inverted, -1.0, inf, 0.0 },
                           { "unrelated", noiseA, noiseB, 0.0, 0.0, 0.1 } };

    for (const auto& c : cases)
    {
        render::PairSums sums;
        for (size_t i = 0; i < c.left.size(); ++i)
            sums.add (c.left[i], c.right[i]);
        ASSERT_TRUE (sums.correlation().has_value()) << c.name;
        EXPECT_NEAR (*sums.correlation(), c.correlation, c.tolerance == 0.0 ? 1e-12 : 0.05) << c.name;
        // Infinities go through EXPECT_EQ because EXPECT_NEAR would subtract inf from inf and get
        // NaN, which never passes.
        if (std::isinf (c.sideOverMidDb))
            EXPECT_EQ (sums.sideOverMidDb(), c.sideOverMidDb) << c.name;
        else
            EXPECT_NEAR (sums.sideOverMidDb(), c.sideOverMidDb, 0.5) << c.name;
    }

    // With no energy at all there is nothing to correlate: no correlation, and side over mid is 0
    // over 0, NaN.
    render::PairSums silence;
    silence.add (0.0, 0.0);
    EXPECT_FALSE (silence.correlation().has_value());
    EXPECT_TRUE (std::isnan (silence.sideOverMidDb()));
}

// The fold-down check passes outputs rounded once to single precision and catches anything more.
// A file that runs on past what its header led us to expect (or never said) must not make the
// measurements grow with its length: the series coarsen and still add up to the totals.
TEST (RenderAnalysis, MemoryStaysBoundedWhateverTheLength)
{
    render::RenderAnalysis analysis (2, 8000.0, 0);
    const auto in = noise (2, 4000, 5u);
    const float* channels[] = { in[0].data(), in[1].data() };
    const juce::int64 frames = 6000000; // 12.5 minutes: past the chunk limit and twice the scope's
    // 1500 calls of 4000 frames make the 6000000; the outputs passed are just the input's channels
    // swapped, since any audio serves for the bounds.
    for (juce::int64 done = 0; done < frames; done += 4000)
        analysis.add (channels, in[1].data(), in[0].data(), 4000);

    // However long the input, the number of chunks and scope points stays under their limits.
    EXPECT_LE (analysis.chunks().size(), render::RenderAnalysis::maxChunks);
    EXPECT_LE (analysis.scope (false).size(), 2u * render::RenderAnalysis::maxScopePoints);
    EXPECT_GE (analysis.scope (false).size(), static_cast<size_t> (render::RenderAnalysis::maxScopePoints));
    // Coarsened chunks must still cover every frame added.
    EXPECT_GE (static_cast<juce::int64> (analysis.chunks().size()) * analysis.chunkLength(), frames);
    // The ll of every chunk must add up to the summary's, within a relative 1e-9, since sums over
    // six million samples carry rounding of their own.
    double ll = 0.0;
    for (const auto& chunk : analysis.chunks())
        ll += chunk.before.ll;
    EXPECT_NEAR (ll, analysis.summary().before.ll, 1.0e-9 * analysis.summary().before.ll);
}

TEST (RenderAnalysis, FoldDownCheckSeparatesRoundingFromRealErrors)
{
    const auto in = noise (1, 2000, 3u)[0];
    const auto wet = noise (1, 2000, 4u)[0];
    std::vector<float> outL (in.size()), outR (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Each output is computed in double and rounded once to float, so L + R equals twice the
        // input up to that single rounding per channel.
        outL[i] = static_cast<float> (static_cast<double> (in[i]) + wet[i]);
        outR[i] = static_cast<float> (static_cast<double> (in[i]) - wet[i]);
    }
    const float* input[] = { in.data() };

    // The expected length matches the 2000 frames added.
    render::RenderAnalysis clean (1, 48000.0, 2000);
    clean.add (input, outL.data(), outR.data(), 2000);
    // One input channel makes a mono source, whose fold-down the analysis checks.
    EXPECT_TRUE (clean.summary().monoSource);
    EXPECT_TRUE (clean.summary().foldDownWithinRounding);
    // Above zero proves the rounding really is there; below 1e-6 keeps it at rounding level.
    EXPECT_GT (clean.summary().foldDownMaxError, 0.0); // rounding is there, and allowed
    EXPECT_LT (clean.summary().foldDownMaxError, 1.0e-6);

    // Two steps of nextafter move one sample two units in the last place, more than one rounding
    // can explain.
    outR[1234] = std::nextafter (std::nextafter (outR[1234], 10.0f), 10.0f); // two units off
    render::RenderAnalysis broken (1, 48000.0, 2000);
    broken.add (input, outL.data(), outR.data(), 2000);
    EXPECT_FALSE (broken.summary().foldDownWithinRounding);

    // A stereo source whose channels differ has no fold-down to check.
    const auto other = noise (1, 2000, 5u)[0];
    // The two channels come from different seeds, so they differ and the source is not mono.
    const float* stereo[] = { in.data(), other.data() };
    render::RenderAnalysis wide (2, 48000.0, 2000);
    wide.add (stereo, outL.data(), outR.data(), 2000);
    EXPECT_FALSE (wide.summary().monoSource);
}

//==============================================================================
TEST_F (RenderFiles, OutputEqualsTheProcessorBitForBit)
{
    struct Case
    {
        int channels, block;
        double rate;
        // The text handed to the tool; amountValue is the float the harness is given for it, so
        // "100 %" pairs with 1.0f.
        const char* amount;
        float amountValue;
    };
    // Mono and stereo, a block length that is not a power of two and a block of one frame, at four
    // rates.
    const Case cases[] = { { 2, 512, 48000.0, "0.7", 0.7f },
                           { 1, 512, 44100.0, "100 %", 1.0f },
                           { 2, 100, 96000.0, "0.25", 0.25f },
                           { 1, 1, 8000.0, "0.5", 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " ch, block " + juce::String (c.block) + ", " + juce::String (c.rate));
        // 6001 frames leave a partial last block for every block length here except 1.
        const auto in = noise (c.channels, 6001, 42u);
        const auto input = file ("in.wav"), output = file ("out.wav");
        writeAudio (input, in, c.rate);

        // --bits 32 keeps the output in float, so it can match the processor's samples bit for
        // bit; a narrower depth would round them.
        const auto run = runRender ({ input.getFullPathName(), "-o", output.getFullPathName(), "--bits", "32", "--block",
                                      juce::String (c.block), "--amount", c.amount, "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << run.output; // --quiet

        const auto written = readAudio (output);
        EXPECT_EQ (written.sampleRate, c.rate);
        EXPECT_TRUE (written.floatingPoint);
        ASSERT_EQ (written.channels.size(), 2u);

        // The reference runs the same block length with a constant Amount.
        const auto expected = processLikeAHost (in, c.rate, c.block, [&] (int) { return c.amountValue; });
        EXPECT_EQ (firstDifference (written.channels[0], expected[0]), -1);
        EXPECT_EQ (firstDifference (written.channels[1], expected[1]), -1);
    }
}

TEST_F (RenderFiles, MonoFileFoldsDownAtRoundingLevel)
{
    const auto in = noise (1, 24000, 7u, 0.5f);
    const auto input = file ("mono.wav"), output = file ("mono-wide.wav");
    writeAudio (input, in, 48000.0);

    // No -o, so the tool writes its default name beside the input, which is the output path above.
    const auto run = runRender ({ input.getFullPathName(), "--bits", "32", "--amount", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("single-precision rounding level")) << run.output;
    // The tool's own check must not report the fold-down error as above rounding level.
    EXPECT_FALSE (run.output.contains ("ABOVE")) << run.output;

    // And independently of the tool's own check: the widened file sums back to twice the input
    // within one unit in the last place of each output sample, while the sides are far from 0.
    const auto out = readAudio (output);
    ASSERT_EQ (out.channels.size(), 2u);
    double worst = 0.0, side = 0.0;
    for (size_t i = 0; i < in[0].size(); ++i)
    {
        const float l = out.channels[0][i], r = out.channels[1][i];
        const double error = std::abs (static_cast<double> (l) + r - 2.0 * in[0][i]);
        // One unit in the last place of each output sample, taken upward from its magnitude; a
        // single rounding per output stays within their sum.
        const double ulps = (std::nextafter (std::abs (l), 10.0f) - std::abs (l)) + (std::nextafter (std::abs (r), 10.0f) - std::abs (r));
        ASSERT_LE (error, ulps) << "sample " << i;
        worst = std::max (worst, error);
        side = std::max (side, std::abs (static_cast<double> (l) - r));
    }
    // The worst error stays below 2 to the power -22.
    EXPECT_LT (worst, std::ldexp (1.0, -22));
    // The sides must be far from 0, so the test cannot pass on an output that was not widened.
    EXPECT_GT (side, 0.1);
}

// Each point is handed to the processor before the block its time falls in; several points in
// one block leave the last one.
TEST_F (RenderFiles, AutomationTakesEffectAtTheBlockWhereItFalls)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const auto in = noise (2, 4000, 9u);
    const auto input = file ("in.wav"), output = file ("out.wav");
    writeAudio (input, in, rate);

    // Turns a sample index into seconds with 12 digits, so the parsed time falls in the intended
    // sample's block: 1000 becomes about 0.0208333 s.
    auto at = [] (int sample) { return juce::String (sample / rate, 12); };
    // sample 1000 lies in block 3 (768..1023); 2048 starts block 8; 2100 is also in block 8.
    const auto points = at (1000) + ":1, " + at (2048) + ":0.25, " + at (2100) + ":50 %, " + at (9000) + ":1";
    const auto run = runRender ({ input.getFullPathName(), "-o", output.getFullPathName(), "--bits", "32", "--block",
                                  juce::String (block), "--amount", "0", "--automation", points });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("1 point(s) after the end")) << run.output;

    const auto written = readAudio (output);
    ASSERT_EQ (written.channels.size(), 2u);

    // Amount 0 leaves the input untouched until the block that holds the first point.
    EXPECT_EQ (firstDifference (written.channels[0], in[0]), 3 * block);

    // Blocks 0 to 2 at 0, 3 to 7 at 1, and from block 8 on at 0.5: block 8 holds the points at
    // 2048 and 2100, and the later 50 % wins over 0.25.
    const auto expected = processLikeAHost (in, rate, block, [] (int index) { return index < 3 ? 0.0f : index < 8 ? 1.0f : 0.5f; });
    EXPECT_EQ (firstDifference (written.channels[0], expected[0]), -1);
    EXPECT_EQ (firstDifference (written.channels[1], expected[1]), -1);

    // One block late would be a different file.
    const auto late = processLikeAHost (in, rate, block, [] (int index) { return index < 4 ? 0.0f : index < 9 ? 1.0f : 0.5f; });
    // Shifting every change one block later gives a file that differs, so the exact match above
    // does tell block timing apart.
    EXPECT_NE (firstDifference (written.channels[0], late[0]), -1);
}

TEST_F (RenderFiles, RefusalsSayWhyExitNonZeroAndLeaveNoFile)
{
    const auto input = file ("in.wav"), output = file ("out.wav");
    // Writes 1000 frames of noise with the given channel count and rate over the input path.
    auto inputAt = [&] (int channels, double rate) { writeAudio (input, noise (channels, 1000, 11u), rate); };
    // The arguments for rendering the input to the given target.
    auto renderTo = [&] (const juce::File& target) { return juce::StringArray { input.getFullPathName(), "-o", target.getFullPathName() }; };

    struct Case
    {
        const char* name;
        std::function<juce::StringArray()> prepare; // makes the files, returns the arguments
        const char* message;
        // 1 for a file that cannot be rendered, 2 for an option the tool refuses, as in the Amount
        // case below.
        int exitCode;
    };
    const Case cases[] = {
        { "three channels", [&] { inputAt (3, 48000.0); return renderTo (output); }, "it has 3 channels", 1 },
        { "missing input", [&] { return renderTo (output); }, "no such file", 1 },
        { "not audio",
          [&]
          {
              input.replaceWithText ("this is not audio");
              return renderTo (output);
          },
          "not a WAV, AIFF, FLAC or Ogg Vorbis file", 1 },
        { "truncated header",
          [&]
          {
              inputAt (2, 48000.0);
              juce::MemoryBlock bytes;
              input.loadFileAsData (bytes);
              // Only the first 20 bytes are kept, so the header is cut before it ends.
              input.replaceWithData (bytes.getData(), 20);
              return renderTo (output);
          },
          "not a WAV, AIFF, FLAC or Ogg Vorbis file", 1 },
        { "input is a folder",
          [&]
          {
              // The folder sits where the input file would be, since the folder was emptied before
              // this case.
              input.createDirectory();
              return renderTo (output);
          },
          "it is a folder", 1 },
        { "rate beyond the engine's limit", [&] { inputAt (2, 20000000.0); return renderTo (output); }, "sample rate is 20000000 Hz", 1 },
        { "rate too low", [&] { inputAt (1, 4000.0); return renderTo (output); }, "sample rate is 4000 Hz", 1 },
        { "output folder is a file",
          [&]
          {
              inputAt (2, 48000.0);
              // A plain file named blocker, so the output's parent path is a file, not a folder.
              file ("blocker").replaceWithText ("x");
              return renderTo (file ("blocker/out.wav"));
          },
          "is not a folder", 1 },
        { "output folder missing", [&] { inputAt (2, 48000.0); return renderTo (file ("missing/out.wav")); }, "does not exist", 1 },
        { "output is a folder",
          [&]
          {
              inputAt (2, 48000.0);
              // A folder takes the output's name, so the output cannot be written there.
              file ("taken.wav").createDirectory();
              return renderTo (file ("taken.wav"));
          },
          "it is a folder", 1 },
        { "plot cannot be written",
          [&]
          {
              inputAt (2, 48000.0);
              file ("blocker").replaceWithText ("x");
              auto args = renderTo (output);
              args.addArray ({ "--plot", file ("blocker/plot.png").getFullPathName() });
              return args;
          },
          "is not a folder", 1 },
        { "amount out of range",
          [&]
          {
              inputAt (2, 48000.0);
              auto args = renderTo (output);
              args.addArray ({ "--amount", "150 %" });
              return args;
          },
          "--amount needs a value from 0 to 1", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder is emptied before each case, so no case sees the files of the one before it.
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            f.deleteRecursively();

        const auto args = c.prepare();
        // Taken after the case's own files exist, so anything the tool adds, temporary files
        // included, shows up as a difference.
        const auto before = filesInDir();
        const auto run = runRender (args);

        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.startsWith ("brevane-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // out.wav is checked even in the cases that aim elsewhere; none of them may make it.
        EXPECT_FALSE (output.existsAsFile());
        EXPECT_EQ (filesInDir(), before) << "left behind: " << filesInDir().joinIntoString (", ");
    }
}

// A render stopped part-way (Ctrl-C, or a failure) removes its temporary files and leaves an
// earlier output as it was.
TEST_F (RenderFiles, StoppedRenderLeavesTheOldOutputAlone)
{
    const auto input = file ("in.wav"), output = file ("out.wav");
    writeAudio (input, noise (2, 48000, 12u), 48000.0);
    output.replaceWithText ("an earlier render");

    // Everything not set here keeps its default.
    render::RenderSettings settings;
    settings.input = input;
    settings.output = output;
    settings.plot = file ("out.png");
    int calls = 0;
    // The callback allows nine calls and refuses the tenth, or refuses as soon as the fraction
    // reaches 1.0, so the render stops part-way through the 48000 frames.
    const auto outcome = render::renderFile (settings, [&calls] (double fraction) { return ++calls < 10 && fraction < 1.0; });

    EXPECT_FALSE (outcome.ok());
    // Exactly 10 calls: the render stops at the first refusal and asks no more.
    EXPECT_EQ (calls, 10);
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    // Neither the plot nor any temporary file may remain; only the input and the untouched earlier
    // output.
    EXPECT_EQ (filesInDir(), juce::StringArray ({ "in.wav", "out.wav" }));
}

// A render over an earlier output replaces it in one step, and names in any script work: the
// system's own rename and code page would refuse or garble both on Windows.
TEST_F (RenderFiles, ReplacesAnEarlierOutputAndTakesNamesInAnyScript)
{
    // Both names are built from UTF-8 bytes outside ASCII, so the tool must read and write paths
    // beyond plain ASCII.
    const auto input = file (juce::String::fromUTF8 ("in \xc3\xa9 \xd0\xb6 \xe9\x9f\xb3.wav"));
    const auto output = file (juce::String::fromUTF8 ("wide \xc3\xa9 \xd0\xb6 \xe9\x9f\xb3.wav"));
    const auto in = noise (2, 3000, 7u);
    writeAudio (input, in, 48000.0);
    output.replaceWithText ("an earlier render");

    for (const float amount : { 0.3f, 0.9f }) // the second render replaces the first
    {
        SCOPED_TRACE (amount);
        const auto run = runRender ({ input.getFullPathName(), "-o", output.getFullPathName(), "--bits", "32",
                                      "--block", "512", "--amount", juce::String (amount) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (output.getFullPathName())) << run.output;
        // No carriage return: the output is not a terminal, so there is no progress bar in it.
        EXPECT_FALSE (run.output.containsChar ('\r')) << "lines end in a plain newline";

        const auto expected = processLikeAHost (in, 48000.0, 512, [amount] (int) { return amount; });
        const auto written = readAudio (output);
        ASSERT_EQ (written.channels.size(), 2u);
        EXPECT_EQ (firstDifference (written.channels[0], expected[0]), -1);
        EXPECT_EQ (firstDifference (written.channels[1], expected[1]), -1);
    }
    // The replacement leaves only the two files, with no temporary file beside them.
    EXPECT_EQ (filesInDir(), juce::StringArray (input.getFileName(), output.getFileName())) << "no temporary file left";
}

TEST_F (RenderFiles, ReadsEveryInputFormatAndWritesTheChosenDepth)
{
    struct Case
    {
        const char* input;
        int channels;
        double rate;
        const char* output;
        int bits;
    };
    // Every input format is read once, and each output depth is written as WAV or FLAC.
    const Case cases[] = { { "in.wav", 2, 48000.0, "out.wav", 24 },   { "in.aiff", 1, 44100.0, "out.wav", 16 },
                           { "in.flac", 2, 96000.0, "out.flac", 24 }, { "in.ogg", 2, 44100.0, "out.flac", 16 },
                           { "in.wav", 1, 22050.0, "out.wav", 32 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " -> " + c.output + " " + juce::String (c.bits));
        const auto input = file (c.input), output = file (c.output);
        // Several cases reuse the same names, so anything from an earlier case is removed first.
        input.deleteFile();
        output.deleteFile();
        // WAV inputs are written at 32 bits, the others at 16.
        writeAudio (input, noise (c.channels, 5000, 13u, 0.3f), c.rate, juce::String (c.input).endsWith (".wav") ? 32 : 16);
        // The input's length as the framework reads it is what the output must match.
        const auto length = readAudio (input).channels[0].size();

        const auto run = runRender ({ input.getFullPathName(), "-o", output.getFullPathName(), "--bits", juce::String (c.bits) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (c.channels == 1 ? "mono" : "stereo")) << run.output;
        EXPECT_FALSE (run.output.containsChar ('\r')) << "no progress bar when not on a terminal";

        const auto written = readAudio (output);
        ASSERT_EQ (written.channels.size(), 2u);
        EXPECT_EQ (written.sampleRate, c.rate);
        EXPECT_EQ (written.bitsPerSample, c.bits);
        // Only a 32-bit output is floating point; 16 and 24 bits are integer PCM.
        EXPECT_EQ (written.floatingPoint, c.bits == 32);
        EXPECT_EQ (written.channels[0].size(), length);
    }
}

TEST_F (RenderFiles, DemoWritesTheWideClipTheDryClipAndThePlot)
{
    const auto wide = file ("demo/brevane-demo-wide.wav");
    // The folder is made first, since the tool refuses an output folder that does not exist.
    file ("demo").createDirectory();
    const auto run = runRender ({ "-o", wide.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (wide.getFullPathName())) << run.output;
    EXPECT_TRUE (run.output.contains ("single-precision rounding level")) << run.output;
    EXPECT_TRUE (run.output.contains ("\"100%\" on the editor")) << run.output;

    // The dry clip is mono, at the demo rate, and at least three seconds long.
    const auto dry = readAudio (file ("demo/brevane-demo-dry.wav"));
    ASSERT_EQ (dry.channels.size(), 1u);
    EXPECT_EQ (dry.sampleRate, render::demoSampleRate);
    EXPECT_GE (dry.channels[0].size(), static_cast<size_t> (3.0 * render::demoSampleRate));

    const auto out = readAudio (wide);
    ASSERT_EQ (out.channels.size(), 2u);
    // The wide clip has the dry clip's length and the demo's default depth of 24 bits.
    EXPECT_EQ (out.channels[0].size(), dry.channels[0].size());
    EXPECT_EQ (out.bitsPerSample, 24);

    // The plot is named after the wide clip, with a .png extension.
    const auto picture = juce::ImageFileFormat::loadFrom (file ("demo/brevane-demo-wide.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), render::plotWidth);
    EXPECT_EQ (picture.getHeight(), render::plotHeight);
}

//==============================================================================
// Damaged and hostile files, made here byte by byte: each is refused with its real figures, or
// rendered to its real end with a warning that gives both lengths; the output never holds more
// audio than the file.
TEST_F (RenderFiles, DamagedFilesAreRefusedWithTheirFiguresOrRenderedToTheirRealEnd)
{
    struct Case
    {
        const char* name;
        PcmLayout layout;
        int exitCode;
        std::vector<const char*> messages; // all in the output
        // Frames expected in the output when the file renders; 0 when it is refused.
        int framesOut;                       // when rendered
    };
    // A layout of 2400 frames with the given container, then changed by the case's lambda.
    auto pcm = [] (std::string container, auto&& change)
    {
        PcmLayout s;
        s.container = std::move (container);
        s.frames = 2400; // 4.8 KB of 16-bit mono
        change (s);
        return s;
    };
    // Cases that exit 0 render with a warning giving both lengths, except the two whole AIFC
    // files, which render with no warning; all the rest are refused.
    const Case cases[] = {
        { "data chunk claims 4 GB", pcm ("WAV", [] (PcmLayout& s) { s.declaredFrames = 0x7fffffff; }), 0,
          { "header gives 2147483647 samples, the file holds 2400" }, 2400 },
        { "RF64 with huge ds64 sizes", pcm ("RF64", [] (PcmLayout& s) { s.declaredFrames = 1ll << 40; }), 0,
          { "header gives 1099511627776 samples, the file holds 2400" }, 2400 },
        { "AIFF shorter than its header", pcm ("AIFF", [] (PcmLayout& s) { s.declaredFrames = 100000; s.channels = 2; }), 0,
          { "header gives 100000 samples, the file holds 2400" }, 2400 },
        { "AIFC little-endian, whole", pcm ("AIFC", [] (PcmLayout& s) { s.compression = "sowt"; s.channels = 2; s.bits = 24; }), 0, {}, 2400 },
        { "AIFC float, whole", pcm ("AIFC", [] (PcmLayout& s) { s.compression = "fl32"; s.bits = 32; }), 0, {}, 2400 },
        { "65535 channels", pcm ("WAV", [] (PcmLayout& s) { s.channels = 65535; s.frames = 4; }), 1,
          { "it has 65535 channels; Brevane takes a mono or a stereo file" }, 0 },
        { "AIFF with 40000 channels", pcm ("AIFF", [] (PcmLayout& s) { s.channels = 40000; s.frames = 4; }), 1, { "it has 40000 channels" }, 0 },
        { "rate of four billion", pcm ("WAV", [] (PcmLayout& s) { s.rate = 4294967295u; }), 1,
          { "its sample rate is 4294967295 Hz; Brevane runs at 8000 Hz up to" }, 0 },
        { "zero rate", pcm ("AIFF", [] (PcmLayout& s) { s.rate = 0; }), 1, { "its sample rate is 0 Hz" }, 0 },
        { "bext chunk claims 4 GB", pcm ("WAV", [] (PcmLayout& s) { s.extraChunk = "bext"; s.extraChunkSize = 0xffffffffu; }), 1,
          { "\"bext\" chunk says 4294967295 bytes" }, 0 },
        { "AIFF INST chunk claims 4 GB", pcm ("AIFF", [] (PcmLayout& s) { s.extraChunk = "INST"; s.extraChunkSize = 0xfffffff0u; }), 1,
          { "\"INST\" chunk says 4294967280 bytes" }, 0 },
        { "12-bit samples", pcm ("WAV", [] (PcmLayout& s) { s.bits = 12; }), 1,
          { "12-bit PCM; Brevane reads 8, 16, 24 and 32-bit PCM and 32-bit float" }, 0 },
        { "compressed WAV", pcm ("WAV", [] (PcmLayout& s) { s.formatTag = 0x55; }), 1, { "format tag 0x0055" }, 0 },
        { "compressed AIFC", pcm ("AIFC", [] (PcmLayout& s) { s.compression = "ima4"; }), 1, { "compressed (\"ima4\")" }, 0 },
        { "header but no audio", pcm ("WAV", [] (PcmLayout& s) { s.frames = 0; s.declaredFrames = 48000; }), 1,
          { "it holds no audio", "header gives 48000 samples, the file holds 0" }, 0 },
        { "AIFF total past 2 GB", pcm ("AIFF", [] (PcmLayout& s) { s.formSize = 0xffffffffu; }), 1,
          { "not a WAV, AIFF, FLAC or Ogg Vorbis file" }, 0 },
        { "empty data chunk", pcm ("AIFF", [] (PcmLayout& s) { s.frames = 0; }), 1, { "it holds no audio" }, 0 },
    };

    const auto input = file ("in.wav"), output = file ("out.wav");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        output.deleteFile();
        // The bytes always go to in.wav, so the AIFF and AIFC cases that render show the tool goes
        // by a file's content, not by its extension.
        const auto bytes = PcmFileBuilder::build (c.layout);
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = runRender ({ input.getFullPathName(), "-o", output.getFullPathName(), "--quiet", "--bits", "32" });
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        for (const auto* message : c.messages)
            EXPECT_TRUE (run.output.contains (message)) << run.output;
        // A refused file leaves no output at all, and the message begins with the tool's name.
        if (c.exitCode != 0)
        {
            EXPECT_TRUE (run.output.startsWith ("brevane-render: ")) << run.output;
            EXPECT_FALSE (output.exists());
            continue;
        }
        // A warning appears exactly when the case expects messages, so a whole file renders
        // silently.
        EXPECT_EQ (run.output.contains ("warning"), ! c.messages.empty()) << run.output;
        const auto written = readAudio (output);
        ASSERT_EQ (written.channels.size(), 2u);
        EXPECT_EQ (written.channels[0].size(), static_cast<size_t> (c.framesOut));
        // The audio itself came through: not silence.
        EXPECT_GT (*std::max_element (written.channels[0].begin(), written.channels[0].end()), 0.1f);
        // A 32-bit stereo file of that many frames, and its header: nothing more.
        EXPECT_LE (output.getSize(), static_cast<juce::int64> (c.framesOut) * 8 + 256);
    }
}

// The codecs: a file cut short renders to where its audio stops; what is read equals what the
// framework's own readers give for the same file (the outputs stay byte for byte as they were).
// FLAC's header gives the length, so a cut FLAC file warns; Ogg Vorbis has no length but its last
// page, so a cut one is simply shorter.
TEST_F (RenderFiles, CodecFilesReadAsTheFrameworkReadsThemAndStopAtTheirRealEnd)
{
    for (const char* name : { "in.flac", "in.ogg" })
    {
        SCOPED_TRACE (name);
        const auto whole = file (name), cut = file (juce::String ("cut-") + name);
        // 48000 frames of 16-bit stereo at 44100 Hz.
        writeAudio (whole, noise (2, 48000, 17u, 0.3f), 44100.0, 16);

        const auto reference = readAudio (whole);
        juce::String error;
        // The tool's own reader, read in blocks of 1000 frames until read returns 0.
        auto input = render::AudioInput::open (whole, error);
        ASSERT_NE (input, nullptr) << error;
        juce::AudioBuffer<float> buffer (2, 1000);
        std::vector<float> left;
        for (int n; (n = input->read (buffer.getArrayOfWritePointers(), 1000)) > 0;)
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        // The left channel must match the framework's reading bit for bit.
        EXPECT_EQ (firstDifference (left, reference.channels[0]), -1);
        // A whole file gives no shortfall warning.
        EXPECT_TRUE (input->shortfallWarning().isEmpty()) << input->shortfallWarning();

        // Cut off most of the file: the header still says 48000 frames.
        juce::MemoryBlock bytes;
        whole.loadFileAsData (bytes);
        // Only the first third of the bytes is kept.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 3));
        const auto output = file ("out.wav");
        const auto run = runRender ({ cut.getFullPathName(), "-o", output.getFullPathName(), "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // Only the FLAC file warns, since its header states the length.
        EXPECT_EQ (run.output.contains ("header gives 48000 samples, the file holds"), juce::String (name) == "in.flac") << run.output;
        const auto written = readAudio (output).channels[0].size();
        EXPECT_GT (written, 0u);
        // Under 32000 frames: less than two thirds of the original length comes out.
        EXPECT_LT (written, 48000u * 2 / 3);
    }
}

//==============================================================================
// A batch: each output is the same bytes as that file rendered alone, whatever the number of
// workers; a file that fails does not stop the others, and the batch then exits 1 with a table.
TEST_F (RenderFiles, BatchOutputsEqualSingleRendersWhateverTheWorkers)
{
    const auto folder = file ("takes");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    writeAudio (folder.getChildFile ("a.wav"), noise (2, 30000, 1u, 0.3f), 44100.0, 24);
    writeAudio (folder.getChildFile ("b.flac"), noise (1, 20000, 2u, 0.3f), 48000.0, 16);
    writeAudio (folder.getChildFile ("c.ogg"), noise (2, 25000, 3u, 0.3f), 32000.0, 16);
    // Not audio, so it must not be taken from the folder as a batch file.
    folder.getChildFile ("notes.txt").replaceWithText ("not audio, not picked up from the folder");
    const auto single = file ("d.aiff"), damaged = file ("e.wav");
    writeAudio (single, noise (1, 9000, 4u, 0.3f), 96000.0, 24);
    // Named as audio but holding text, so this batch entry must fail.
    damaged.replaceWithText ("not audio either, but named as if");

    // The same options for every render, automation and an odd block length included, so batch and
    // single renders can be compared byte for byte.
    const juce::StringArray options { "--amount", "0.8", "--automation", "0:0.2, 0.1:1", "--block", "300" };
    // Keyed by the name a batch gives each output, e.g. "a" plus "-wide.wav".
    std::map<juce::String, juce::MemoryBlock> alone;
    for (const auto& input : { folder.getChildFile ("a.wav"), folder.getChildFile ("b.flac"), folder.getChildFile ("c.ogg"), single })
    {
        // The same output path is reused for each file; each render replaces the last before its
        // bytes are kept.
        const auto output = file ("alone.wav");
        auto args = options;
        args.addArray ({ input.getFullPathName(), "-o", output.getFullPathName(), "--quiet" });
        const auto run = runRender (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        output.loadFileAsData (alone[input.getFileNameWithoutExtension() + "-wide.wav"]);
    }

    // One worker and two must give the same bytes as the single renders.
    for (const char* jobs : { "1", "2" })
    {
        SCOPED_TRACE (jobs);
        const auto outDir = file (juce::String ("out-") + jobs);
        auto args = options;
        // The folder stands for the three audio files in it; with the damaged file and d.aiff that
        // makes the five files of the summary.
        args.addArray ({ folder.getFullPathName(), damaged.getFullPathName(), single.getFullPathName(), "--out-dir",
                         outDir.getFullPathName(), "--jobs", jobs });
        const auto run = runRender (args);
        // One failure makes the whole batch exit 1, while the other four still render.
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("Brevane batch: 4 of 5 files rendered")) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot read " + damaged.getFullPathName())) << run.output;
        for (const char* row : { "a.wav", "b.flac", "c.ogg", "d.aiff" })
            EXPECT_TRUE (run.output.contains (row)) << run.output;
        // The damaged file's row in the table ends in " failed".
        EXPECT_TRUE (run.output.contains (" failed\n")) << run.output;

        juce::StringArray written;
        for (const auto& f : outDir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            written.add (f.getFileName());
        written.sort (false);
        EXPECT_EQ (written, juce::StringArray ({ "a-wide.wav", "b-wide.wav", "c-wide.wav", "d-wide.wav" })) << "nothing else, no temporary file";
        for (const auto& [name, bytes] : alone)
        {
            juce::MemoryBlock batchBytes;
            outDir.getChildFile (name).loadFileAsData (batchBytes);
            // Each batch output must equal the file rendered alone, byte for byte.
            EXPECT_TRUE (batchBytes == bytes) << name;
        }
    }
}

// A batch told to stop (Ctrl-C sets what keepGoing reads) stops every worker between blocks:
// nothing half-written stays, and the files not reached are marked as such.
TEST_F (RenderFiles, StoppedBatchLeavesNoFile)
{
    // 96000 frames in blocks of 64 give each file 1500 blocks, so the stop lands well inside a
    // file.
    std::vector<render::BatchEntry> entries (4);
    for (int i = 0; i < 4; ++i)
    {
        const auto input = file ("in" + juce::String (i) + ".wav");
        writeAudio (input, noise (2, 96000, static_cast<unsigned> (i + 1)), 48000.0);
        entries[static_cast<size_t> (i)].settings.input = input;
        entries[static_cast<size_t> (i)].settings.output = file ("out" + juce::String (i) + ".wav");
        entries[static_cast<size_t> (i)].settings.blockSize = 64;
    }
    // Stopped once both workers are well inside a file (each asks before its first file too).
    std::mutex lock;
    // Both workers call the callback at once, so the set and the counter are only touched under
    // the lock.
    std::set<std::thread::id> workers;
    int callsSinceBoth = 0;
    render::renderBatch (entries, 2,
                         [&]
                         {
                             const std::lock_guard<std::mutex> guard (lock);
                             workers.insert (std::this_thread::get_id());
                             // Keeps going until both workers have called, then for 19 more calls;
                             // from the 20th on it returns false, and stays false since the
                             // counter only grows.
                             return workers.size() < 2 || ++callsSinceBoth < 20;
                         });

    int stopped = 0;
    for (const auto& entry : entries)
    {
        // No entry may finish or fail: the stop must leave each one stopped or not started.
        EXPECT_NE (entry.result, render::BatchEntry::Result::done);
        EXPECT_NE (entry.result, render::BatchEntry::Result::failed) << entry.error;
        stopped += entry.result == render::BatchEntry::Result::stopped ? 1 : 0;
    }
    // Exactly the two files being rendered when the stop came are marked stopped.
    EXPECT_EQ (stopped, 2) << "both workers were rendering";
    // Only the inputs remain: no output and no partly written file.
    EXPECT_EQ (filesInDir(), juce::StringArray ({ "in0.wav", "in1.wav", "in2.wav", "in3.wav" }));
    // The files never reached are shown as not started in the summary.
    EXPECT_TRUE (render::formatBatchSummary (entries).contains ("not started"));
}
