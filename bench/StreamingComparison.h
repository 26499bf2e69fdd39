// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The streaming comparison (brevane_bench --streaming): our LV2 plug-in, MDA Stereo and our CLAP
// plug-in run as a host streams a track. One lilv host in this process, 48 kHz, 60 s of stereo
// noise read from and written to buffers as long as the audio (never reused between blocks), at
// blocks of 32, 64 and 512 frames, with Amount settled and under host automation (a new Amount
// before every block). Every subject streams the whole stretch in turn, run after run; each keeps
// the median of its runs, and every ratio is between figures of this one process. The process's
// CPU time against the wall time of the timed part says how much of the core it had: well below
// 1, other programs shared it, and the figures say less. Each run is timed by the wall clock and
// by this thread's CPU clock: on a quiet machine the two agree; under load the CPU clock leaves
// out the time the thread waited for the core (not what other programs do to the caches).
//
// The engine alone (the kernel chosen for this CPU, called directly on the same buffers) runs
// beside them: what the plug-ins' own set-up per block costs on top of it.

#pragma once

#include "ClapHost.h"
#include "Lv2Host.h"

#include "WideningEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace bench
{

// The streamed input: stereo noise at +-0.5, the same every run and in every bench.
inline void stereoNoise (int frames, std::vector<float>& left, std::vector<float>& right)
{
    left.resize (static_cast<size_t> (frames));
    right.resize (left.size());
    std::mt19937 rng (60);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = dist (rng);
        right[i] = dist (rng);
    }
}

struct StreamingOptions
{
    double seconds = 60.0;
    int runs = 7;
    std::vector<int> blocks { 32, 64, 512 };
    std::string only; // when set, the one subject with this label (for instruction counts)
};

class StreamingComparison
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int maxBlock = 512;

    StreamingComparison (Lv2World& lv2World, const char* lv2Uri, const char* peerUri, const char* clapBinary, const char* clapId,
                         float amountToUse) :
        world (lv2World), ourUri (lv2Uri), goalUri (peerUri), clapPath (clapBinary), clapName (clapId), amount (amountToUse)
    {
    }

    // Prints the report; returns false when our LV2 plug-in or the goal peer could not be loaded.
    bool run (const StreamingOptions& options)
    {
        const int frames = static_cast<int> (options.seconds * rate);
        std::vector<float> inL, inR, outL (static_cast<size_t> (frames)), outR = outL;
        stereoNoise (frames, inL, inR);

        std::cout << "## Streaming: our LV2 and CLAP against MDA Stereo\n\n"
                  << options.seconds << " s of 48 kHz stereo noise read from and written to buffers as long as the audio, "
                  << "every subject in turn, " << options.runs << " runs, the median of each; Amount " << amount
                  << " (settled), or a new Amount before every block (automated: 0.55 and 0.65 in turn, so that a 50 ms ramp "
                     "always runs). MDA Stereo at its defaults. CPU / wall: this process's CPU time divided by the wall time "
                     "of the timed runs (1.00: it had the core to itself).\n\n";

        bool loaded = true;
        std::vector<Row> rows;
        for (int block : options.blocks)
        {
            std::vector<Subject> subjects;
            if (! makeSubjects (subjects, options.only))
                loaded = false;
            if (subjects.empty())
                continue;

            // One untimed pass each brings every page of the buffers in.
            for (auto& s : subjects)
                stream (s, inL, inR, outL, outR, block);
            const double cpuStart = cpuSeconds();
            const auto wallStart = Clock::now();
            for (int r = 0; r < options.runs; ++r)
                for (auto& s : subjects)
                {
                    const double threadStart = threadCpuNs();
                    s.times.push_back (stream (s, inL, inR, outL, outR, block) / frames);
                    s.cpuTimes.push_back ((threadCpuNs() - threadStart) / frames);
                }
            const double wall = std::chrono::duration<double> (Clock::now() - wallStart).count();
            const double cpu = cpuSeconds() - cpuStart;

            Row row { block, cpu / wall, {}, {} };
            for (auto& s : subjects)
            {
                row.medians.push_back ({ s.label, median (s.times) });
                row.cpuMedians.push_back ({ s.label, median (s.cpuTimes) });
            }
            rows.push_back (row);
        }

        print (rows);
        return loaded;
    }

private:
    using Clock = std::chrono::steady_clock;
    using Process = std::function<void (const float*, const float*, float*, float*, int)>;

    struct Subject
    {
        std::string label;
        Process process;
        std::function<void()> nextBlock; // before each block: automation
        std::shared_ptr<void> keep;      // the instance behind process
        std::vector<double> times, cpuTimes; // ns per frame, one per run: wall clock, thread CPU clock
    };

    struct Row
    {
        int block;
        double load;
        std::vector<std::pair<std::string, double>> medians, cpuMedians;
    };

    static double cpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    static double threadCpuNs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return 1.0e9 * static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec);
    }

    static double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
    }

    static float automationValue (int& counter) { return (++counter & 1) != 0 ? 0.55f : 0.65f; }

    // The whole stretch, block after block; returns the time in ns.
    static double stream (Subject& s, const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
                          std::vector<float>& outR, int block)
    {
        const int frames = static_cast<int> (inL.size());
        const auto start = Clock::now();
        for (int pos = 0; pos < frames; pos += block)
        {
            const int n = std::min (block, frames - pos);
            const auto at = static_cast<size_t> (pos);
            if (s.nextBlock)
                s.nextBlock();
            s.process (inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, n);
        }
        return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
    }

    // New instances for every block size, so that each starts from the same state.
    bool makeSubjects (std::vector<Subject>& subjects, const std::string& only)
    {
        const auto wanted = [&only] (const std::string& label) { return only.empty() || label == only; };
        bool loaded = true;

        for (bool automated : { false, true })
        {
            const std::string label = std::string ("Brevane, LV2 through lilv") + (automated ? ", automated" : "");
            if (! wanted (label))
                continue;
            std::shared_ptr<Lv2Instance> lv2 (Lv2Instance::create (world, ourUri, rate, maxBlock));
            if (lv2 == nullptr)
            {
                loaded = false;
                continue;
            }
            float* const amountPort = lv2->control ("amount");
            if (amountPort == nullptr)
            {
                loaded = false;
                continue;
            }
            *amountPort = amount;
            Subject s { label, [p = lv2.get()] (const float* a, const float* b, float* c, float* d, int n) { p->run (a, b, c, d, n); },
                        nullptr, lv2, {}, {} };
            if (automated)
                s.nextBlock = [amountPort, counter = 0]() mutable { *amountPort = automationValue (counter); };
            subjects.push_back (std::move (s));
        }

        if (wanted ("MDA Stereo, LV2 through lilv"))
        {
            std::shared_ptr<Lv2Instance> peer (Lv2Instance::create (world, goalUri, rate, maxBlock));
            if (peer == nullptr)
                loaded = false;
            else
                subjects.push_back ({ "MDA Stereo, LV2 through lilv",
                                      [p = peer.get()] (const float* a, const float* b, float* c, float* d, int n) { p->run (a, b, c, d, n); },
                                      nullptr, peer, {}, {} });
        }

        for (bool automated : { false, true })
        {
            const std::string label = std::string ("Brevane, CLAP") + (automated ? ", automated" : "");
            if (! wanted (label))
                continue;
            std::shared_ptr<ClapInstance> clap (ClapInstance::create (clapPath, clapName, rate, maxBlock, amount));
            if (clap == nullptr)
            {
                clapFailed = true; // reported under the table
                continue;
            }
            Subject s { label, [p = clap.get()] (const float* a, const float* b, float* c, float* d, int n) { p->run (a, b, c, d, n); },
                        nullptr, clap, {}, {} };
            if (automated)
                s.nextBlock = [p = clap.get(), counter = 0]() mutable { p->setAmountWithNextBlock (automationValue (counter)); };
            subjects.push_back (std::move (s));
        }

        for (bool automated : { false, true })
        {
            auto engine = std::make_shared<brevane::WideningEngine>();
            const std::string label = std::string ("engine alone (") + brevane::getName (engine->getSimdLevel()) + ")"
                                    + (automated ? ", automated" : "");
            if (! wanted (label))
                continue;
            engine->prepare (rate);
            engine->setAmount (amount);
            Subject s { label, [e = engine.get()] (const float* a, const float* b, float* c, float* d, int n) { e->process (a, b, c, d, n); },
                        nullptr, engine, {}, {} };
            if (automated)
                s.nextBlock = [e = engine.get(), counter = 0]() mutable { e->setAmount (automationValue (counter)); };
            subjects.push_back (std::move (s));
        }
        return loaded;
    }

    static std::string fixed (double v, int decimals)
    {
        char buf[64];
        std::snprintf (buf, sizeof buf, "%.*f", decimals, v);
        return buf;
    }

    static double find (const std::vector<std::pair<std::string, double>>& medians, const std::string& label)
    {
        for (const auto& [name, value] : medians)
            if (name == label)
                return value;
        return 0.0;
    }

    static std::string loadAverage()
    {
        std::ifstream f ("/proc/loadavg");
        std::string one;
        return f >> one ? one : std::string ("unknown");
    }

    void print (const std::vector<Row>& rows) const
    {
        if (rows.empty())
            return;
        std::cout << "Median ns per frame, by the wall clock (by the thread's CPU clock in brackets).\n\n| subject |";
        for (const auto& row : rows)
            std::cout << " block " << row.block << " |";
        std::cout << "\n|---|";
        for (size_t i = 0; i < rows.size(); ++i)
            std::cout << "---:|";
        std::cout << "\n";
        for (size_t s = 0; s < rows.front().medians.size(); ++s)
        {
            std::cout << "| " << rows.front().medians[s].first << " |";
            for (const auto& row : rows)
                std::cout << " " << fixed (row.medians[s].second, 2) << " (" << fixed (row.cpuMedians[s].second, 2) << ") |";
            std::cout << "\n";
        }
        if (clapFailed)
            std::cout << "| " << clapPath << " | not loadable: skipped |\n";

        const auto ratio = [] (double a, double b) { return a > 0.0 && b > 0.0 ? fixed (a / b, 2) : std::string ("-"); };
        std::cout << "\nRatios of those medians, by the wall clock (by the CPU clock in brackets).\n\n"
                     "| block | CPU / wall | LV2 / MDA | LV2 automated / MDA | LV2 automated / settled | CLAP / MDA "
                     "| CLAP automated / settled | LV2 / engine alone |\n|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        for (const auto& row : rows)
        {
            const auto cell = [&ratio] (const std::vector<std::pair<std::string, double>>& wall, const std::vector<std::pair<std::string, double>>& cpu,
                                        const std::string& a, const std::string& b) {
                return ratio (find (wall, a), find (wall, b)) + " (" + ratio (find (cpu, a), find (cpu, b)) + ")";
            };
            std::string engine;
            for (const auto& [name, value] : row.medians)
                if (name.rfind ("engine alone", 0) == 0 && name.find ("automated") == std::string::npos)
                    engine = name;
            const std::string lv2 = "Brevane, LV2 through lilv", lv2Auto = lv2 + ", automated", mda = "MDA Stereo, LV2 through lilv";
            const std::string clap = "Brevane, CLAP", clapAuto = clap + ", automated";
            const auto& w = row.medians;
            const auto& c = row.cpuMedians;
            std::cout << "| " << row.block << " | " << fixed (row.load, 2) << " | " << cell (w, c, lv2, mda) << " | " << cell (w, c, lv2Auto, mda)
                      << " | " << cell (w, c, lv2Auto, lv2) << " | " << cell (w, c, clap, mda) << " | " << cell (w, c, clapAuto, clap) << " | "
                      << cell (w, c, lv2, engine) << " |\n";
        }
        std::cout << "\nLoad average (1 min) at the end: " << loadAverage()
                  << ". Goals on a quiet machine (CPU / wall near 1): LV2 / MDA at most 1.15 at block 512 and 1.3 at block 32; "
                     "automated / settled at most 1.3.\n\n";
    }

    Lv2World& world;
    const char* ourUri;
    const char* goalUri;
    const char* clapPath;
    const char* clapName;
    float amount;
    bool clapFailed = false;
};

} // namespace bench
