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
// Two ways of feeding the audio: "hot", one 2 s input walked through with the output block
// reused (what the plug-in itself costs), and "streaming", 60 s of audio read from and written
// to buffers that are never reused between blocks, as a host streams a track (what a user
// sees). Host automation: a new Amount before every block, so that the 50 ms ramp always runs.
//
// Usage: brevane_bench [--quick] [--bundle <path to Brevane.lv2>]
//        brevane_bench --streaming [--seconds S] [--runs N] [--blocks 32,64,512] [--only <subject label>]
//            the streaming comparison alone (StreamingComparison.h), in a few seconds

#include "ClapHost.h"
#include "Lv2Host.h"
#include "RecurrenceFloor.h"
#include "StreamingComparison.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "WideningEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
const char* const brevaneUri = BREVANE_LV2_URI;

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

    // A new Amount before every block, as a host's automation sends it (when `automated`).
    void automate()
    {
        if (automated)
            processor->getParameters()[0]->setValue ((++blocks & 1) != 0 ? 0.55f : 0.65f);
    }

    void process (const float* inL, const float* inR, float*, float*, int n)
    {
        automate();
        buffer.copyFrom (0, 0, inL, n);
        buffer.copyFrom (1, 0, inR, n);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        processor->processBlock (view, midi);
    }

    // In place in the host's own buffers (the output), the input copied there first.
    void processInPlace (const float* inL, const float* inR, float* outL, float* outR, int n)
    {
        automate();
        std::copy (inL, inL + n, outL);
        std::copy (inR, inR + n, outR);
        float* channels[] = { outL, outR };
        juce::AudioBuffer<float> view (channels, 2, n);
        processor->processBlock (view, midi);
    }

    bool automated = false;
    int blocks = 0;
};

// The engine alone with one kernel, Amount settled or automated (a new value every block).
struct EngineSubject
{
    brevane::WideningEngine engine;
    bool automated;
    int blocks = 0;

    EngineSubject (brevane::SimdLevel level, bool automate) : automated (automate)
    {
        engine.useSimdLevel (level);
        engine.prepare (rate);
        engine.setAmount (benchAmount);
    }

    ProcessFn fn()
    {
        return [this] (const float* l, const float* r, float* ol, float* orr, int n) {
            if (automated)
                engine.setAmount ((++blocks & 1) != 0 ? 0.55f : 0.65f);
            engine.process (l, r, ol, orr, n);
        };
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
    bool quick = false, streamingOnly = false;
    bench::StreamingOptions streamingOptions;
    std::string bundle = BREVANE_LV2_BUNDLE;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--quick")
            quick = true;
        else if (a == "--streaming")
            streamingOnly = true;
        else if (a == "--seconds" && i + 1 < argc)
            streamingOptions.seconds = std::max (0.1, std::atof (argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            streamingOptions.runs = std::max (1, std::atoi (argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            streamingOptions.only = argv[++i];
        else if (a == "--blocks" && i + 1 < argc)
        {
            streamingOptions.blocks.clear();
            std::istringstream list (argv[++i]);
            for (std::string item; std::getline (list, item, ',');)
                if (const int block = std::atoi (item.c_str()); block > 0 && block <= maxBlock)
                    streamingOptions.blocks.push_back (block);
        }
        else if (a == "--bundle" && i + 1 < argc)
            bundle = argv[++i];
    }
    const int rounds = quick ? 5 : 250;
    const int framesPerRound = quick ? 24000 : 48000;

    juce::ScopedNoDenormals noDenormals; // as every host's audio thread runs
    if (streamingOnly)
    {
        std::cout << "# Brevane streaming comparison\n\nMachine: " << cpuModel() << "; engine kernel chosen here: "
                  << brevane::getName (brevane::getBestSimdLevel()) << ".\n\n";
        bench::Lv2World world (bundle);
        bench::StreamingComparison comparison (world, brevaneUri, peerUris[0], BREVANE_CLAP_BINARY, BREVANE_CLAP_ID, benchAmount);
        return comparison.run (streamingOptions) ? 0 : 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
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
    // The engine alone, per kernel: with Amount settled, and under host automation (a new value
    // every block, so that a ramp always runs).
    // The figures the summary at the end compares, all from this run.
    struct KernelFigures
    {
        double settled = 0.0, automated = 0.0;
    };
    struct PlugInFigures
    {
        double processor = 0.0, processorAutomated = 0.0, lv2 = 0.0, goalPeer = 0.0;
    };
    struct StreamingFigures : PlugInFigures
    {
        std::vector<KernelFigures> kernels;
    };
    PlugInFigures hot;
    StreamingFigures streaming;

    const brevane::SimdLevel levels[] = { brevane::SimdLevel::scalar, brevane::SimdLevel::sse2, brevane::SimdLevel::avx,
                                          brevane::SimdLevel::avx2, brevane::SimdLevel::avx512, brevane::SimdLevel::neon };
    std::vector<brevane::SimdLevel> kernelLevels;
    for (auto level : levels)
        if (brevane::isSupported (level))
            kernelLevels.push_back (level);
    std::vector<KernelFigures> kernelFigures (kernelLevels.size());
    double floorFigure = 0.0;
    {
        std::vector<Subject> subjects;
        std::vector<std::unique_ptr<EngineSubject>> engines;
        for (bool automated : { false, true })
            for (auto level : kernelLevels)
            {
                engines.push_back (std::make_unique<EngineSubject> (level, automated));
                subjects.push_back ({ std::string (brevane::getName (level)) + (automated ? ", host automation" : ""), engines.back()->fn() });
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

        const size_t numKernels = kernelLevels.size();
        for (size_t k = 0; k < numKernels; ++k)
            kernelFigures[k] = { subjects[k].best, subjects[numKernels + k].best };
        floorFigure = haveFloor ? subjects.back().best : 0.0;

        std::cout << "## Engine kernels (block 512)\n\nSettled: Amount held at " << benchAmount
                  << ". Host automation: a new Amount every block (0.55 and 0.65 in turn), so that a 50 ms ramp always runs.\n\n"
                  << "| kernel | settled, ns per frame | real-time factor | host automation, ns per frame | automation / settled |";
        if (haveFloor)
            std::cout << " settled / floor | automation / floor |";
        std::cout << "\n|---|---:|---:|---:|---:|" << (haveFloor ? "---:|---:|" : "") << "\n";
        bool rampGoalMet = true;
        for (size_t k = 0; k < numKernels; ++k)
        {
            const auto& f = kernelFigures[k];
            std::cout << "| " << brevane::getName (kernelLevels[k]) << (kernelLevels[k] == brevane::getBestSimdLevel() ? " (default)" : "")
                      << " | " << fixed (f.settled, 2) << " | " << fixed (realTimeFactor (f.settled), 0) << " | " << fixed (f.automated, 2)
                      << " | " << fixed (f.automated / f.settled, 2) << "x |";
            if (haveFloor)
                std::cout << " " << fixed (f.settled / floorFigure, 2) << "x | " << fixed (f.automated / floorFigure, 2) << "x |";
            std::cout << "\n";
            if (kernelLevels[k] != brevane::SimdLevel::scalar)
                rampGoalMet &= f.automated <= 1.5 * f.settled;
        }
        if (haveFloor)
        {
            const auto& best = kernelFigures[static_cast<size_t> (std::find (kernelLevels.begin(), kernelLevels.end(), brevane::getBestSimdLevel())
                                                                  - kernelLevels.begin())];
            std::cout << "| all-pass recurrence alone (latency floor) | " << fixed (floorFigure, 2) << " | "
                      << fixed (realTimeFactor (floorFigure), 0) << " | | | 1.00x | |\n\n"
                      << "Default kernel vs the recurrence floor: " << fixed (best.settled / floorFigure, 2) << "x settled, "
                      << fixed (best.automated / floorFigure, 2) << "x under host automation (goal: within 2x of the floor).\n";
        }
        std::cout << "\nGoal, host automation at most 1.5x settled on every vector kernel: " << (rampGoalMet ? "met" : "missed") << ".\n\n";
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

        for (bool automated : { false, true })
        {
            hosted.push_back (std::make_unique<HostedProcessor>());
            hosted.back()->automated = automated;
            subjects.push_back ({ automated ? "Brevane, in process, host automation (new Amount every block)" : "Brevane, in process (processBlock)",
                                  [p = hosted.back().get()] (const float* l, const float* r, float* ol, float* orr, int n) {
                                      p->process (l, r, ol, orr, n);
                                  } });
        }

        // The engine alone with the kernel chosen here, Amount settled: what an LV2 host's buffers
        // could at best be run through.
        brevane::WideningEngine kernelAlone;
        kernelAlone.prepare (rate);
        kernelAlone.setAmount (benchAmount);
        const size_t kernelIndex = subjects.size();
        subjects.push_back ({ std::string ("engine kernel alone (") + brevane::getName (kernelAlone.getSimdLevel()) + ")",
                              [&kernelAlone] (const float* l, const float* r, float* ol, float* orr, int n) {
                                  kernelAlone.process (l, r, ol, orr, n);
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
                instance->setControl ("amount", benchAmount);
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

        // The CLAP plug-in, run by a host of ours as a CLAP host runs it.
        auto clap = bench::ClapInstance::create (BREVANE_CLAP_BINARY, BREVANE_CLAP_ID, rate, maxBlock, benchAmount);
        size_t clapIndex = 0;
        if (clap == nullptr)
            missing.push_back (BREVANE_CLAP_BINARY);
        else
        {
            clapIndex = subjects.size();
            subjects.push_back ({ "Brevane, CLAP process (2 in, 2 out)", [c = clap.get()] (const float* l, const float* r, float* ol, float* orr, int n) {
                                     c->run (l, r, ol, orr, n);
                                 } });
        }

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
        if (haveOurs)
        {
            const double kernel = subjects[kernelIndex].best;
            std::cout << "\nGoal, LV2 through lilv within 1.05x of the engine kernel alone at block 512: " << fixed (ours / kernel, 3)
                      << "x" << (ours <= 1.05 * kernel ? " (met)" : " (missed)") << ".\n";
            if (clapIndex != 0)
            {
                const double clapTime = subjects[clapIndex].best;
                std::cout << "Goal, CLAP process within 1.05x of the engine kernel alone at block 512: " << fixed (clapTime / kernel, 3)
                          << "x" << (clapTime <= 1.05 * kernel ? " (met)" : " (missed)") << "; the LV2 plug-in beside it: "
                          << fixed (ours / kernel, 3) << "x.\n";
            }
        }
        if (! haveOurs)
            std::cout << "\nBrevane's LV2 bundle was not found at '" << bundle << "': build it (make build) or pass --bundle.\n";
        std::cout << "\n";

        hot.processor = subjects[0].best;
        hot.processorAutomated = subjects[1].best;
        hot.lv2 = haveOurs ? ours : 0.0;
        hot.goalPeer = goalIndex != 0 ? subjects[goalIndex].best : 0.0;
    }

    //==================================================================================================
    // Streaming: a long stretch of audio read from and written to buffers that are not reused
    // between blocks, as a host streams a track through a plug-in; so every block's input and
    // output are new to the cache. Every subject in the same run, taking turns.
    {
        const double seconds = quick ? 3.0 : 60.0;
        const int streamRounds = quick ? 2 : 10;
        const int frames = static_cast<int> (seconds * rate);
        std::vector<float> inL, inR, outL (static_cast<size_t> (frames)), outR = outL;
        bench::stereoNoise (frames, inL, inR);

        std::vector<Subject> subjects;
        std::vector<std::unique_ptr<EngineSubject>> engines;
        for (bool automated : { false, true })
            for (auto level : kernelLevels)
            {
                engines.push_back (std::make_unique<EngineSubject> (level, automated));
                subjects.push_back ({ std::string ("engine, ") + brevane::getName (level) + (automated ? ", host automation" : ""),
                                      engines.back()->fn() });
            }
        std::vector<std::unique_ptr<HostedProcessor>> hosted;
        for (bool automated : { false, true })
        {
            hosted.push_back (std::make_unique<HostedProcessor>());
            hosted.back()->automated = automated;
            // processBlock works in place: the block is copied into the output first, as a host
            // fills the buffer it hands over (this copy is part of the figure).
            subjects.push_back ({ automated ? "Brevane, in process (block copied in, processBlock in place), host automation"
                                            : "Brevane, in process (block copied in, processBlock in place)",
                                  [p = hosted.back().get()] (const float* l, const float* r, float* ol, float* orr, int n) {
                                      p->processInPlace (l, r, ol, orr, n);
                                  } });
        }
        std::vector<std::unique_ptr<Lv2Subject>> lv2s;
        size_t oursIndex = 0, goalIndex = 0;
        for (const char* uri : { brevaneUri, peerUris[0], peerUris[1], peerUris[2], peerUris[3], peerUris[4], peerUris[5], peerUris[6] })
        {
            auto instance = bench::Lv2Instance::create (*world, uri, rate, maxBlock);
            if (instance == nullptr)
                continue;
            const bool ours = uri == brevaneUri;
            if (ours)
                instance->setControl ("amount", benchAmount);
            lv2s.push_back (std::make_unique<Lv2Subject>());
            lv2s.back()->instance = std::move (instance);
            auto* l = lv2s.back().get();
            if (ours)
                oursIndex = subjects.size();
            else if (uri == peerUris[0])
                goalIndex = subjects.size();
            subjects.push_back ({ ours ? std::string ("Brevane, LV2 through lilv") : l->instance->name(),
                                  [l] (const float* a, const float* b, float* c, float* d, int n) { l->process (a, b, c, d, n); } });
        }
        static_assert (std::size (peerUris) == 7, "the streaming run lists every peer");

        // Each pass runs through the whole stretch in order; it is timed per second of audio,
        // and each subject keeps, for every second, its fastest pass: a busy moment of the
        // shared machine then costs one second of one pass, not the pass.
        constexpr int blocksPerSegment = 94; // about a second
        const int segments = (frames + blocksPerSegment * maxBlock - 1) / (blocksPerSegment * maxBlock);
        std::vector<std::vector<double>> fastest (subjects.size(), std::vector<double> (static_cast<size_t> (segments), 1.0e300));
        const auto runStream = [&] (size_t index) {
            auto& subject = subjects[index];
            for (int segment = 0, pos = 0; pos < frames; ++segment)
            {
                const auto start = Clock::now();
                for (int b = 0; b < blocksPerSegment && pos < frames; ++b, pos += maxBlock)
                {
                    const int n = std::min (maxBlock, frames - pos);
                    const auto at = static_cast<size_t> (pos);
                    subject.process (inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, n);
                }
                auto& best = fastest[index][static_cast<size_t> (segment)];
                best = std::min (best, nsSince (start));
            }
        };
        for (size_t s = 0; s < subjects.size(); ++s)
            runStream (s); // warm up: the first pass also brings every page of the buffers in
        for (auto& f : fastest)
            std::fill (f.begin(), f.end(), 1.0e300);
        for (int r = 0; r < streamRounds; ++r)
            for (size_t s = 0; s < subjects.size(); ++s)
                runStream (s);
        for (size_t s = 0; s < subjects.size(); ++s)
        {
            double total = 0.0;
            for (double t : fastest[s])
                total += t;
            subjects[s].best = total / frames;
        }

        const size_t numKernels = kernelLevels.size();
        for (size_t k = 0; k < numKernels; ++k)
            streaming.kernels.push_back ({ subjects[k].best, subjects[numKernels + k].best });
        streaming.processor = subjects[2 * numKernels].best;
        streaming.processorAutomated = subjects[2 * numKernels + 1].best;
        streaming.lv2 = oursIndex != 0 ? subjects[oursIndex].best : 0.0;
        streaming.goalPeer = goalIndex != 0 ? subjects[goalIndex].best : 0.0;

        std::cout << "## Streaming (" << seconds << " s of 48 kHz stereo noise, block 512)\n\n"
                  << "The input is read from and the output written to buffers as long as the audio, one block after the other, "
                     "never reused, as a host streams a track; for every second of audio the fastest of "
                  << streamRounds << " passes. Ratio: the subject's time divided by " << (goalIndex != 0 ? subjects[goalIndex].label : "the goal peer")
                  << "'s in this run.\n\n| subject | ns per frame | real-time factor | ratio |\n|---|---:|---:|---:|\n";
        for (const auto& subject : subjects)
            std::cout << "| " << subject.label << " | " << fixed (subject.best, 2) << " | " << fixed (realTimeFactor (subject.best), 0) << " | "
                      << (streaming.goalPeer > 0.0 ? fixed (subject.best / streaming.goalPeer, 2) : std::string ("-")) << " |\n";
        std::cout << "\n";
    }

    //==================================================================================================
    // The summary: settled, under host automation and streaming, against the floor and the goal peer.
    {
        const auto ratio = [] (double a, double b) { return a > 0.0 && b > 0.0 ? fixed (a / b, 2) : std::string ("-"); };
        const auto ns = [] (double v) { return v > 0.0 ? fixed (v, 2) : std::string ("-"); };
        std::cout << "## Summary: settled, host automation, streaming\n\n"
                     "ns per frame at block 512; \"hot\": the tables above (one 2 s input walked through, the output block "
                     "reused); \"streaming\": the table just above. Floor: the all-pass recurrence alone. MDA: MDA Stereo as LV2 "
                     "through lilv, hot and streaming in turn.\n\n"
                     "| subject | settled | host automation | automation / settled | settled / floor | automation / floor | settled / MDA "
                     "| streaming | streaming, automation | streaming / MDA | streaming automation / MDA |\n"
                     "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        const auto row = [&] (const std::string& label, double settled, double automated, double streamSettled, double streamAutomated) {
            std::cout << "| " << label << " | " << ns (settled) << " | " << ns (automated) << " | " << ratio (automated, settled) << " | "
                      << ratio (settled, floorFigure) << " | " << ratio (automated, floorFigure) << " | " << ratio (settled, hot.goalPeer) << " | "
                      << ns (streamSettled) << " | " << ns (streamAutomated) << " | " << ratio (streamSettled, streaming.goalPeer) << " | "
                      << ratio (streamAutomated, streaming.goalPeer) << " |\n";
        };
        for (size_t k = 0; k < kernelLevels.size(); ++k)
            row (std::string ("engine, ") + brevane::getName (kernelLevels[k]) + (kernelLevels[k] == brevane::getBestSimdLevel() ? " (default)" : ""),
                 kernelFigures[k].settled, kernelFigures[k].automated, streaming.kernels[k].settled, streaming.kernels[k].automated);
        row ("Brevane, in process", hot.processor, hot.processorAutomated, streaming.processor, streaming.processorAutomated);
        row ("Brevane, LV2 through lilv", hot.lv2, 0.0, streaming.lv2, 0.0);
        row ("MDA Stereo, LV2 through lilv", hot.goalPeer, 0.0, streaming.goalPeer, 0.0);

        const size_t best = static_cast<size_t> (std::find (kernelLevels.begin(), kernelLevels.end(), brevane::getBestSimdLevel()) - kernelLevels.begin());
        const double rampRatio = kernelFigures[best].automated / kernelFigures[best].settled;
        std::cout << "\nGoal, host automation at most 1.5x settled on the default kernel: " << fixed (rampRatio, 2)
                  << (rampRatio <= 1.5 ? " (met)" : " (missed)") << ".\n";
        if (streaming.lv2 > 0.0 && streaming.goalPeer > 0.0)
        {
            const double streamRatio = streaming.lv2 / streaming.goalPeer;
            std::cout << "Goal, LV2 streaming at most 1.15x MDA Stereo: " << fixed (streamRatio, 2) << (streamRatio <= 1.15 ? " (met)" : " (missed)")
                      << ".\n";
        }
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
                lv2.instance->setControl ("amount", benchAmount);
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
                  << " KiB |\n| of which the two delay lines | " << fixed (2.0 * brevane::DelayLine::minSize * sizeof (double) / 1024.0, 1)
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
