// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane_render_bench: the renderer's figures, as ratios measured in one run (make bench).
//   - a batch on one worker against one per core: the speed-up (ideally near the core count);
//   - the peak memory of a render (the child's maximum resident set) for a one-hour file
//     against a one-minute file: reading block by block, the two should be the same.
// Usage: brevane_render_bench [--quick] [--renderer <path to brevane-render>]

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct ChildRun
{
    bool ok = false;
    double seconds = 0.0;
    long peakKiB = 0; // the child's maximum resident set
};

// Runs the renderer with its output discarded, and measures it alone (wait4 gives this child's
// own usage, not that of every child so far).
ChildRun runChild (const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv { const_cast<char*> (program.c_str()) };
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
        execv (program.c_str(), argv.data());
        _exit (127);
    }
    ChildRun run;
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4 (pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    return run;
}

// 16-bit noise, written a block at a time so that an hour costs no memory here either.
bool writeNoise (const juce::File& file, double seconds, int channels, double rate, std::uint32_t seed)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, static_cast<unsigned> (channels), 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    constexpr int block = 65536;
    juce::AudioBuffer<float> buffer (channels, block);
    auto total = static_cast<juce::int64> (seconds * rate);
    while (total > 0)
    {
        const int n = static_cast<int> (juce::jmin<juce::int64> (block, total));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                buffer.setSample (ch, i, 0.25f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f));
            }
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return false;
        total -= n;
    }
    return true;
}

std::string fixed (double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << value;
    return text.str();
}
} // namespace

int main (int argc, char** argv)
{
    bool quick = false;
    std::string renderer = BREVANE_RENDER_PATH;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--quick")
            quick = true;
        else if (a == "--renderer" && i + 1 < argc)
            renderer = argv[++i];
        else
        {
            std::cerr << "usage: brevane_render_bench [--quick] [--renderer PATH]\n";
            return 2;
        }
    }

    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("brevane-render-bench-" + juce::String (getpid()));
    dir.deleteRecursively();
    if (! dir.createDirectory())
        return 1;
    int failures = 0;

    // A batch: twice as many files as cores, so that every worker has work to the end.
    const int cores = juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency()));
    const int files = juce::jmax (4, 2 * cores);
    const double fileSeconds = quick ? 3.0 : 30.0;
    const auto inputs = dir.getChildFile ("batch");
    inputs.createDirectory();
    for (int i = 0; i < files; ++i)
        writeNoise (inputs.getChildFile ("take" + juce::String (i).paddedLeft ('0', 2) + ".wav"), fileSeconds, 2, 48000.0,
                    static_cast<std::uint32_t> (i + 1));

    // Each taken twice, in turn, the better of the two counting: the first run also warms the
    // page cache and the program's own loading.
    ChildRun batch[2];
    const int jobs[2] = { 1, cores };
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 2; ++k)
        {
            const auto out = dir.getChildFile ("out-" + juce::String (jobs[k]));
            const auto run = runChild (renderer, { inputs.getFullPathName().toStdString(), "--out-dir", out.getFullPathName().toStdString(),
                                                   "--jobs", std::to_string (jobs[k]), "--quiet" });
            failures += run.ok ? 0 : 1;
            if (round == 0 || run.seconds < batch[k].seconds)
                batch[k] = run;
        }
    int compared = 0;
    bool same = true;
    for (const auto& f : dir.getChildFile ("out-1").findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        ++compared;
        juce::MemoryBlock a, b;
        f.loadFileAsData (a);
        dir.getChildFile ("out-" + juce::String (cores)).getChildFile (f.getFileName()).loadFileAsData (b);
        same = same && a == b;
    }
    same = same && compared == files;
    failures += same ? 0 : 1;

    std::cout << "## Renderer: a batch on every core\n\n"
              << files << " files of " << fixed (fileSeconds, 0) << " s of 48 kHz stereo noise, rendered by brevane-render --out-dir "
              << "on 1 worker and on " << cores << " (one per core), the better of two runs each. Same output bytes: " << (same ? "yes" : "NO") << ".\n\n"
              << "| workers | wall time, s | audio per second of wall time |\n|---:|---:|---:|\n";
    for (int k = 0; k < 2; ++k)
        std::cout << "| " << jobs[k] << " | " << fixed (batch[k].seconds, 2) << " | "
                  << fixed (files * fileSeconds / juce::jmax (1.0e-9, batch[k].seconds), 0) << "x |\n";
    std::cout << "\nSpeed-up on " << cores << " cores: " << fixed (batch[0].seconds / juce::jmax (1.0e-9, batch[1].seconds), 2)
              << "x\n\n";

    // Memory: a long file and a short one, the same rate and channels.
    const double shortSeconds = quick ? 10.0 : 60.0, longSeconds = quick ? 120.0 : 3600.0;
    ChildRun length[2];
    const double seconds[2] = { shortSeconds, longSeconds };
    for (int k = 0; k < 2; ++k)
    {
        const auto input = dir.getChildFile ("long.wav");
        const auto output = dir.getChildFile ("long-wide.wav");
        if (! writeNoise (input, seconds[k], 1, 44100.0, 99u))
            ++failures;
        length[k] = runChild (renderer, { input.getFullPathName().toStdString(), "-o", output.getFullPathName().toStdString(),
                                          "--bits", "16", "--quiet" });
        failures += length[k].ok ? 0 : 1;
        input.deleteFile();
        output.deleteFile();
    }
    std::cout << "## Renderer: memory against length\n\nPeak resident memory of brevane-render over 44.1 kHz mono noise "
              << "(16-bit in, 16-bit stereo out).\n\n| length | peak memory, MiB | wall time, s |\n|---|---:|---:|\n";
    for (int k = 0; k < 2; ++k)
        std::cout << "| " << fixed (seconds[k] / 60.0, seconds[k] < 60.0 ? 2 : 0) << " min | " << fixed (length[k].peakKiB / 1024.0, 1)
                  << " | " << fixed (length[k].seconds, 2) << " |\n";
    std::cout << "\nPeak memory, " << fixed (longSeconds / 60.0, 0) << " min against " << fixed (shortSeconds / 60.0, 2)
              << " min: " << fixed (static_cast<double> (length[1].peakKiB) / juce::jmax (1L, length[0].peakKiB), 2) << "x\n";

    dir.deleteRecursively();
    if (failures > 0)
        std::cout << "\n" << failures << " renderer run(s) failed or differed\n";
    return failures > 0 ? 1 : 0;
}
