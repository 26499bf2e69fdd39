// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane_bench: every speed and size figure of the plug-in, measured in one run and printed
// as Markdown (the tables in docs/PERFORMANCE.md come from here).
//
// Timing: each subject processes the same 48 kHz stereo noise in blocks; subjects take turns,
// round after round, and each keeps its fastest round, so a busy moment on a shared machine
// does not land on one subject only. Ratios are taken between figures of the same run.
//
// Usage: brevane_bench [--quick] [--bundle <path to Brevane.lv2>]

#include "Lv2Host.h"
#include "RecurrenceFloor.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "WideningEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef BREVANE_LV2_BUNDLE
    #define BREVANE_LV2_BUNDLE ""
#endif

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;
constexpr int noiseFrames = 96000; // 2 s of input, walked through block by block
constexpr float benchAmount = 0.6f;
// The identity's LV2 URI, as the build defines it for the plug-in.
const char* const brevaneUri = JucePlugin_LV2URI;
const char* const amountUri = JucePlugin_LV2URI ":Amount";

// Installed wideners from Debian's LV2 packages that we compare against, at their defaults.
// The first is the goal: the simplest of them.
const char* const peerUris[] = {
    "http://drobilla.net/plugins/mda/Stereo",
    "urn:zamaudio:ZamHeadX2",
    "http://calf.sourceforge.net/plugins/HaasEnhancer",
    "http://calf.sourceforge.net/plugins/StereoTools",
    "http://gareus.org/oss/lv2/phaserotate#stereo",
    "http://plugin.org.uk/swh-plugins/matrixSpatialiser",
    "http://invadarecords.com/plugins/lv2/input",
};

using Clock = std::chrono::steady_clock;

double nsSince (Clock::time_point start) { return std::chrono::duration<double, std::nano> (Clock::now() - start).count(); }

struct Noise
{
    std::vector<float> left, right;
    explicit Noise (float level)
    {
        std::mt19937 rng (2026);
        std::uniform_real_distribution<float> dist (-level, level);
        for (int i = 0; i < noiseFrames; ++i)
        {
            left.push_back (dist (rng));
            right.push_back (dist (rng));
        }
    }
};

using ProcessFn = std::function<void (const float*, const float*, float*, float*, int)>;

struct Subject
{
    std::string label;
    ProcessFn process;
    double best = 1.0e300; // fastest ns per frame seen
};

// Processes `frames` frames in blocks of `blockSize` and returns the time per frame.
double timeFrames (Subject& s, const Noise& in, int blockSize, int frames, std::vector<float>& outL, std::vector<float>& outR)
{
    const auto start = Clock::now();
    for (int done = 0, pos = 0; done < frames; done += blockSize)
    {
        if (pos + blockSize > noiseFrames)
            pos = 0;
        s.process (in.left.data() + pos, in.right.data() + pos, outL.data(), outR.data(), blockSize);
        pos += blockSize;
    }
    return nsSince (start) / frames;
}

// Takes turns over all subjects for `rounds` rounds; each subject keeps its fastest round.
void race (std::vector<Subject>& subjects, const Noise& in, int blockSize, int framesPerRound, int rounds)
{
    std::vector<float> outL (static_cast<size_t> (std::max (blockSize, maxBlock))), outR = outL;
    for (auto& s : subjects)
        timeFrames (s, in, blockSize, framesPerRound / 4 + blockSize, outL, outR); // warm up
    for (int r = 0; r < rounds; ++r)
        for (auto& s : subjects)
            s.best = std::min (s.best, timeFrames (s, in, blockSize, framesPerRound, outL, outR));
}

std::string fixed (double v, int decimals)
{
    char buf[64];
    std::snprintf (buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double realTimeFactor (double nsPerFrame) { return 1.0e9 / rate / nsPerFrame; }

// The processor as a host drives it: the input copied into its buffer, processed in place.
struct HostedProcessor
{
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    juce::AudioBuffer<float> buffer { 2, maxBlock * 16 };
    juce::MidiBuffer midi;

    explicit HostedProcessor (int maxBlockSize = maxBlock)
    {
        processor->setPlayConfigDetails (2, 2, rate, maxBlockSize);
        processor->prepareToPlay (rate, maxBlockSize);
        processor->getParameters()[0]->setValue (benchAmount);
    }

    void process (const float* inL, const float* inR, float*, float*, int n)
    {
        buffer.copyFrom (0, 0, inL, n);
        buffer.copyFrom (1, 0, inR, n);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        processor->processBlock (view, midi);
    }
};

struct Lv2Subject
{
    std::unique_ptr<bench::Lv2Instance> instance;
    void process (const float* inL, const float* inR, float* outL, float* outR, int n) { instance->run (inL, inR, outL, outR, n); }
};

std::string cpuModel()
{
    std::ifstream f ("/proc/cpuinfo");
    std::string line, name = "unknown", family, model;
    auto value = [&line] { return line.substr (line.find (':') + 2); };
    while (std::getline (f, line) && line.rfind ("flags", 0) != 0)
    {
        if (line.rfind ("model name", 0) == 0)
            name = value();
        else if (line.rfind ("cpu family", 0) == 0)
            family = value();
        else if (line.rfind ("model\t", 0) == 0)
            model = value();
    }
    return family.empty() ? name : name + " (family " + family + ", model " + model + ")";
}

std::string cpuFlagsThatMatter()
{
    std::ifstream f ("/proc/cpuinfo");
    std::string line;
    while (std::getline (f, line))
        if (line.rfind ("flags", 0) == 0 || line.rfind ("Features", 0) == 0) // x86-64, AArch64
        {
            std::istringstream words (line.substr (line.find (':') + 1));
            std::vector<std::string> have;
            for (std::string w; words >> w;)
                have.push_back (w);
            std::string out;
#if defined(__aarch64__)
            for (const char* flag : { "asimd", "sve" })
#else
            for (const char* flag : { "sse2", "sse4_2", "avx", "avx2", "fma", "avx512f", "avx512_vbmi2" })
#endif
                out += std::string (std::find (have.begin(), have.end(), flag) != have.end() ? "" : "no ") + flag + " ";
            return out;
        }
    return "unknown";
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

int main (int argc, char** argv)
{
    bool quick = false;
    std::string bundle = BREVANE_LV2_BUNDLE;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--quick")
            quick = true;
        else if (a == "--bundle" && i + 1 < argc)
            bundle = argv[++i];
    }
    const int rounds = quick ? 5 : 250;
    const int framesPerRound = quick ? 24000 : 48000;

    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::ScopedNoDenormals noDenormals; // as every host's audio thread runs
    const Noise noise (0.5f);

    std::cout << "# Brevane benchmark\n\n";
    std::cout << "Machine: " << cpuModel() << ", " << juce::SystemStats::getNumCpus() << " CPUs; flags: " << cpuFlagsThatMatter()
              << "\nEngine kernel chosen here: " << brevane::getName (brevane::getBestSimdLevel()) << "; compiler: "
#if defined(__clang__)
              << "clang " << __clang_major__ << "." << __clang_minor__
#elif defined(__GNUC__)
              << "GCC " << __GNUC__ << "." << __GNUC_MINOR__
#endif
              << "; 48 kHz stereo noise, Amount " << benchAmount << ", fastest of " << rounds << " rounds of "
              << framesPerRound / rate << " s each.\n\n";

    //==================================================================================================
    // The engine alone, per kernel, with the ramp settled and with the ramp always running.
    {
        std::vector<Subject> subjects;
        std::vector<std::unique_ptr<brevane::WideningEngine>> engines;
        const brevane::SimdLevel levels[] = { brevane::SimdLevel::scalar, brevane::SimdLevel::sse2, brevane::SimdLevel::avx,
                                              brevane::SimdLevel::avx2, brevane::SimdLevel::avx512, brevane::SimdLevel::neon };
        size_t defaultIndex = 0;
        for (bool ramping : { false, true })
            for (auto level : levels)
            {
                if (! brevane::isSupported (level))
                    continue;
                if (! ramping && level == brevane::getBestSimdLevel())
                    defaultIndex = subjects.size();
                engines.push_back (std::make_unique<brevane::WideningEngine>());
                auto* e = engines.back().get();
                e->useSimdLevel (level);
                e->prepare (rate);
                e->setAmount (benchAmount);
                int block = 0;
                subjects.push_back ({ std::string (brevane::getName (level)) + (ramping ? ", ramp always running" : ""),
                                      [e, ramping, block] (const float* l, const float* r, float* ol, float* orr, int n) mutable {
                                          // New values every block keep a ramp running, as host automation does.
                                          if (ramping)
                                              e->setAmount ((++block & 1) != 0 ? 0.55f : 0.65f);
                                          e->process (l, r, ol, orr, n);
                                      } });
            }
#if defined(__x86_64__)
        bench::RecurrenceState floorState;
        const bool haveFloor = __builtin_cpu_supports ("avx");
        if (haveFloor)
            subjects.push_back ({ "all-pass recurrence alone (latency floor)",
                                  [&floorState] (const float* l, const float* r, float* ol, float* orr, int n) {
                                      bench::runRecurrenceOnly (l, r, ol, orr, n, floorState);
                                  } });
#else
        const bool haveFloor = false;
#endif

        race (subjects, noise, maxBlock, framesPerRound, rounds);

        std::cout << "## Engine kernels (block 512)\n\n| kernel | ns per frame | real-time factor | vs scalar |\n|---|---:|---:|---:|\n";
        const double scalar = subjects.front().best;
        for (const auto& s : subjects)
            std::cout << "| " << s.label << " | " << fixed (s.best, 2) << " | " << fixed (realTimeFactor (s.best), 0) << " | "
                      << fixed (scalar / s.best, 2) << "x |\n";
        if (haveFloor)
        {
            const double floor = subjects.back().best;
            const double best = subjects[defaultIndex].best;
            std::cout << "\nDefault kernel vs the recurrence floor: " << fixed (best / floor, 2) << "x (goal: within 2x of the floor).\n";
        }
        std::cout << "\n";
    }

    //==================================================================================================
    // The whole plug-in: in process, as LV2 through lilv, and the installed peers.
    std::unique_ptr<bench::Lv2World> world;
    {
        world = std::make_unique<bench::Lv2World> (bundle);
        std::vector<Subject> subjects;
        std::vector<std::unique_ptr<HostedProcessor>> hosted;
        std::vector<std::unique_ptr<Lv2Subject>> lv2s;
        std::vector<std::string> missing;

        hosted.push_back (std::make_unique<HostedProcessor>());
        subjects.push_back ({ "Brevane, in process (processBlock)", [p = hosted.back().get()] (const float* l, const float* r, float* ol, float* orr, int n) {
                                 p->process (l, r, ol, orr, n);
                             } });

        // Returns the subject's index, or 0 when it could not be loaded.
        auto addLv2 = [&] (const std::string& uri, bool ours) -> size_t {
            auto instance = bench::Lv2Instance::create (*world, uri, rate, maxBlock);
            if (instance == nullptr)
            {
                missing.push_back (uri);
                return 0;
            }
            if (ours)
                instance->setPatchProperty (amountUri, benchAmount);
            lv2s.push_back (std::make_unique<Lv2Subject>());
            lv2s.back()->instance = std::move (instance);
            auto* s = lv2s.back().get();
            std::string label = ours ? "Brevane, LV2 through lilv" : s->instance->name();
            label += " (" + std::to_string (s->instance->numAudioInputs()) + " in, " + std::to_string (s->instance->numAudioOutputs()) + " out)";
            subjects.push_back ({ label, [s] (const float* l, const float* r, float* ol, float* orr, int n) { s->process (l, r, ol, orr, n); } });
            return subjects.size() - 1;
        };
        const size_t oursIndex = addLv2 (brevaneUri, true);
        const bool haveOurs = oursIndex != 0;
        size_t goalIndex = 0;
        for (const char* uri : peerUris)
        {
            const size_t index = addLv2 (uri, false);
            if (uri == peerUris[0])
                goalIndex = index;
        }

        race (subjects, noise, maxBlock, framesPerRound, rounds);

        const double ours = subjects[oursIndex].best;
        std::cout << "## The plug-in against the installed LV2 wideners (block 512)\n\n"
                  << "Ratio: Brevane's LV2 time divided by the subject's (at most 1.0 means Brevane is no slower).\n\n"
                  << "| subject | ns per frame | real-time factor | ratio |\n|---|---:|---:|---:|\n";
        for (const auto& s : subjects)
            std::cout << "| " << s.label << " | " << fixed (s.best, 2) << " | " << fixed (realTimeFactor (s.best), 0) << " | "
                      << fixed (ours / s.best, 2) << " |\n";
        for (const auto& uri : missing)
            std::cout << "| " << uri << " | not installed or not loadable: skipped | | |\n";

        if (haveOurs && goalIndex != 0)
        {
            const auto& goal = subjects[goalIndex];
            std::cout << "\nGoal, LV2 at block 512 no slower than " << goal.label << ": ratio " << fixed (ours / goal.best, 2)
                      << (ours <= goal.best ? " (met)" : " (missed)") << ".\n";
        }
        if (! haveOurs)
            std::cout << "\nBrevane's LV2 bundle was not found at '" << bundle << "': build it (make build) or pass --bundle.\n";
        std::cout << "\n";
    }

    //==================================================================================================
    // Silence: 30 s of it first, then the same timing on silence and on noise.
    {
        HostedProcessor afterSilence, afterNoise;
        const Noise silence (0.0f);
        std::vector<float> sink (maxBlock);
        for (int pos = 0; pos < static_cast<int> (30.0 * rate); pos += maxBlock)
            afterSilence.process (silence.left.data(), silence.right.data(), sink.data(), sink.data(), maxBlock);

        std::vector<Subject> silent { { "after 30 s of silence, on silence", [&] (const float* l, const float* r, float* ol, float* orr, int n) {
                                           afterSilence.process (l, r, ol, orr, n);
                                       } } };
        std::vector<Subject> noisy { { "on noise", [&] (const float* l, const float* r, float* ol, float* orr, int n) {
                                          afterNoise.process (l, r, ol, orr, n);
                                      } } };
        for (int r = 0; r < rounds; ++r)
        {
            race (silent, silence, maxBlock, framesPerRound, 1);
            race (noisy, noise, maxBlock, framesPerRound, 1);
        }
        std::cout << "## Silence (processor, block 512)\n\n| input | ns per frame |\n|---|---:|\n"
                  << "| noise | " << fixed (noisy[0].best, 2) << " |\n| silence, after 30 s of silence | " << fixed (silent[0].best, 2)
                  << " |\n\nRatio silence / noise: " << fixed (silent[0].best / noisy[0].best, 2) << " (goal: at most 1.1).\n\n";
    }

    //==================================================================================================
    // Per-block overhead: blocks of 1, 32 and 512 samples, in process and as LV2.
    {
        std::cout << "## Block sizes\n\n| block | processor, ns per block | processor, ns per frame | LV2, ns per block | LV2, ns per frame |\n"
                     "|---:|---:|---:|---:|---:|\n";
        for (int block : { 1, 32, 512 })
        {
            HostedProcessor p;
            std::vector<Subject> s { { "processor", [&p] (const float* l, const float* r, float* ol, float* orr, int n) { p.process (l, r, ol, orr, n); } } };
            Lv2Subject lv2 { bench::Lv2Instance::create (*world, brevaneUri, rate, maxBlock) };
            if (lv2.instance != nullptr)
            {
                lv2.instance->setPatchProperty (amountUri, benchAmount);
                s.push_back ({ "lv2", [&lv2] (const float* l, const float* r, float* ol, float* orr, int n) { lv2.process (l, r, ol, orr, n); } });
            }
            race (s, noise, block, block == 1 ? framesPerRound / 8 : framesPerRound, rounds);
            std::cout << "| " << block << " | " << fixed (s[0].best * block, 1) << " | " << fixed (s[0].best, 2) << " | ";
            if (s.size() > 1)
                std::cout << fixed (s[1].best * block, 1) << " | " << fixed (s[1].best, 2) << " |\n";
            else
                std::cout << "- | - |\n";
        }
        std::cout << "\n";
    }

    //==================================================================================================
    // Instantiation and memory.
    {
        const int count = quick ? 10 : 40;
        double first = 0.0, total = 0.0, worst = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const auto start = Clock::now();
            std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
            p->setPlayConfigDetails (2, 2, rate, maxBlock);
            p->prepareToPlay (rate, maxBlock);
            const double t = nsSince (start);
            (i == 0 ? first : total) += t;
            worst = std::max (worst, t);
        }

        double lv2First = -1.0, lv2Total = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const auto start = Clock::now();
            auto instance = bench::Lv2Instance::create (*world, brevaneUri, rate, maxBlock);
            const double t = nsSince (start);
            if (instance == nullptr)
                break;
            (i == 0 ? lv2First : lv2Total) += t;
        }

        const int instances = 16;
        const size_t before = heapInUse();
        std::vector<std::unique_ptr<juce::AudioProcessor>> many;
        for (int i = 0; i < instances; ++i)
        {
            many.emplace_back (createPluginFilter());
            many.back()->setPlayConfigDetails (2, 2, rate, maxBlock);
            many.back()->prepareToPlay (rate, maxBlock);
        }
        const size_t after = heapInUse();

        std::cout << "## Instantiation and memory\n\n| figure | value |\n|---|---:|\n"
                  << "| processor: construct + prepareToPlay, first in process | " << fixed (first / 1.0e6, 3) << " ms |\n"
                  << "| processor: construct + prepareToPlay, mean of the next " << count - 1 << " | "
                  << fixed (total / (count - 1) / 1.0e6, 3) << " ms |\n"
                  << "| processor: slowest | " << fixed (worst / 1.0e6, 3) << " ms |\n";
        if (lv2First >= 0.0)
            std::cout << "| LV2 through lilv: instantiate + activate, first | " << fixed (lv2First / 1.0e6, 3) << " ms |\n"
                      << "| LV2 through lilv: instantiate + activate, mean of the next " << count - 1 << " | "
                      << fixed (lv2Total / (count - 1) / 1.0e6, 3) << " ms |\n";
        std::cout << "| heap per processor instance (mean of " << instances << ") | " << fixed ((after - before) / instances / 1024.0, 1)
                  << " KiB |\n| of which the two delay lines | " << fixed (2.0 * brevane::DelayLine::size * sizeof (double) / 1024.0, 1)
                  << " KiB |\n| sizeof (BrevaneAudioProcessor) | " << sizeof (BrevaneAudioProcessor) << " bytes |\n\n"
                  << "Goal: instantiation at most 20 ms.\n\n";
    }

    //==================================================================================================
    // The editor: a full repaint with the software renderer, and what the idle timer costs.
    {
        BrevaneAudioProcessor processor;
        processor.amountParam->setValue (benchAmount);
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto& editor = static_cast<BrevaneAudioProcessorEditor&> (*created);
        auto& slider = editor.getWideSlider();
        slider.timerCallback(); // shows the value, as the first tick would

        const int paints = quick ? 5 : 200;
        std::cout << "## Editor\n\nFull repaint of the 648 x 243 window with the software renderer (every component, "
                     "as a host's repaint of the whole window), fastest and median of "
                  << paints << "; the first paint fills the glyph cache.\n\n| scale | first | fastest | median |\n|---:|---:|---:|---:|\n";
        for (float scale : { 1.0f, 2.0f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (648 * scale), juce::roundToInt (243 * scale), true,
                               juce::SoftwareImageType());
            std::vector<double> times;
            for (int i = 0; i < paints; ++i)
            {
                const auto start = Clock::now();
                {
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    editor.paintEntireComponent (g, true);
                }
                times.push_back (nsSince (start));
            }
            const double first = times.front();
            std::sort (times.begin() + 1, times.end());
            std::cout << "| " << scale << " | " << fixed (first / 1.0e6, 3) << " ms | " << fixed (times[1] / 1.0e6, 3) << " ms | "
                      << fixed (times[(times.size() + 1) / 2] / 1.0e6, 3) << " ms |\n";
        }

        // The timer runs every 33 ms for the editor's whole life; with no change it compares one float.
        const int ticks = quick ? 100000 : 10000000;
        auto start = Clock::now();
        for (int i = 0; i < ticks; ++i)
            slider.timerCallback();
        const double idleTick = nsSince (start) / ticks;
        std::cout << "\nGoal: at most 2 ms per full repaint at each scale.\n\n"
                  << "Idle timer: " << fixed (idleTick, 2) << " ns per tick, 30 ticks a second: "
                  << fixed (idleTick * 30.0 / 1.0e9 * 100.0, 8) << " % of one core.\n";
    }
    return 0;
}
