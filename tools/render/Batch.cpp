// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Batch.h"
#include "Report.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brevane::render
{

// Renders a batch of files on a pool of worker threads and formats a table of their outcomes. In
// renderBatch, workers claim entries through an atomic counter, render each with renderFile, write
// the outcome into that entry, and count it finished under a mutex. The calling thread wakes on
// each finish, or every 100 ms, to report combined progress, and joins the workers once every
// entry is counted. formatBatchSummary reads the filled entries afterwards. defaultJobs falls back
// to 1 when the hardware thread count is reported as 0.
int defaultJobs() { return juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency())); }

void renderBatch (std::vector<BatchEntry>& entries, int jobs, const std::function<bool()>& keepGoing,
                  const std::function<void (const BatchProgress&)>& progress)
{
    const int total = static_cast<int> (entries.size());
    // At least one worker and at most one per file: 3 files with jobs 8 give 3 workers, and an
    // empty batch gives 1 worker that returns at once.
    const int workers = juce::jlimit (1, juce::jmax (1, total), jobs);

    // Each file's own fraction in thousandths; a worker writes only its current file's.
    std::vector<std::atomic<int>> permille (entries.size());
    std::atomic<int> next { 0 };
    std::mutex lock;
    std::condition_variable changed;
    int finished = 0; // guarded by lock

    auto work = [&]
    {
        for (;;)
        {
            // The atomic post-increment hands each index to exactly one worker, and an index past
            // the end retires that worker.
            const int index = next++;
            if (index >= total)
                return;
            auto& entry = entries[static_cast<size_t> (index)];
            // When keepGoing is already false, the entry's fields are left as they came in, and
            // the file is still counted as finished below.
            if (keepGoing())
            {
                bool stopped = false;
                auto outcome = renderFile (entry.settings,
                                           [&] (double fraction)
                                           {
                                               permille[static_cast<size_t> (index)] = static_cast<int> (fraction * 1000.0);
                                               // Remembering that the stop came from keepGoing lets
                                               // a failed outcome after it be recorded as stopped
                                               // rather than failed.
                                               stopped = ! keepGoing();
                                               return ! stopped;
                                           });
                entry.warnings = outcome.warnings;
                if (outcome.ok())
                {
                    entry.result = BatchEntry::Result::done;
                    entry.summary = outcome.analysis->summary();
                }
                else
                {
                    entry.result = stopped ? BatchEntry::Result::stopped : BatchEntry::Result::failed;
                    entry.error = outcome.error;
                }
            }
            // This is set whether the file was rendered, failed or skipped, so the overall
            // fraction reaches 1 once every file is finished.
            permille[static_cast<size_t> (index)] = 1000;
            {
                const std::lock_guard<std::mutex> guard (lock);
                ++finished;
            }
            changed.notify_one();
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back (work);

    auto report = [&] (int done)
    {
        if (! progress)
            return;
        BatchProgress p;
        p.total = total;
        int sum = 0;
        for (const auto& value : permille)
            sum += juce::jlimit (0, 1000, value.load());
        // For example, four files at 1000, 500, 0 and 0 give 1500 / 4000 = 0.375. An empty batch
        // reports 1.0.
        p.fraction = total > 0 ? static_cast<double> (sum) / (1000.0 * total) : 1.0;
        p.finished = done;
        progress (p);
    };

    for (;;)
    {
        int done = 0;
        {
            std::unique_lock<std::mutex> guard (lock);
            // There is no predicate here: finished is reread after every wake, so spurious or
            // missed notifications only delay a report, and the timeout keeps reports coming while
            // long files render.
            changed.wait_for (guard, std::chrono::milliseconds (100));
            done = finished;
        }
        report (done);
        // The loop ends only once all files are counted, so the joins below do not wait on
        // unfinished work.
        if (done == total)
            break;
    }
    for (auto& thread : threads)
        thread.join();
}

juce::String formatBatchSummary (const std::vector<BatchEntry>& entries)
{
    juce::StringArray names { "file" }, lengths { "length" }, before { "before" }, after { "after" }, results { "result" };
    for (const auto& entry : entries)
    {
        names.add (entry.name);
        if (entry.summary)
        {
            const auto& s = *entry.summary;
            lengths.add (formatSeconds (s.sampleRate > 0.0 ? static_cast<double> (s.frames) / s.sampleRate : 0.0));
            before.add (formatCorrelation (s.before.correlation()));
            after.add (formatCorrelation (s.after.correlation()));
        }
        else
        {
            lengths.add ("-");
            before.add ("-");
            after.add ("-");
        }
        switch (entry.result)
        {
            // A rendered file that carries any warning is flagged in its result cell.
            case BatchEntry::Result::done: results.add (entry.warnings.isEmpty() ? "done" : "done, with a warning"); break;
            case BatchEntry::Result::failed: results.add ("failed"); break;
            case BatchEntry::Result::stopped: results.add ("stopped"); break;
            case BatchEntry::Result::notStarted: results.add ("not started"); break;
        }
    }

    auto widest = [] (const juce::StringArray& column)
    {
        int width = 0;
        for (const auto& cell : column)
            width = juce::jmax (width, cell.length());
        return width;
    };
    const int nameWidth = widest (names), lengthWidth = widest (lengths);

    // The headline counts only rendered files; failed, stopped and not-started entries are left
    // out.
    int done = 0;
    for (const auto& entry : entries)
        done += entry.result == BatchEntry::Result::done ? 1 : 0;

    juce::String text;
    text << "Brevane batch: " << done << " of " << static_cast<int> (entries.size()) << " files rendered\n";
    // The header row leaves the name and length columns blank and puts "correlation" over the
    // before and after columns, each padded to 6.
    text << "  " << juce::String().paddedRight (' ', nameWidth) << "  " << juce::String().paddedLeft (' ', lengthWidth)
         << "  correlation\n";
    for (int i = 0; i < names.size(); ++i)
        text << "  " << names[i].paddedRight (' ', nameWidth) << "  " << lengths[i].paddedLeft (' ', lengthWidth) << "  "
             << before[i].paddedLeft (' ', 6) << "  " << after[i].paddedLeft (' ', 6) << "  " << results[i] << "\n";
    return text;
}

} // namespace brevane::render
