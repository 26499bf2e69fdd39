// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Many renders at once: each file is a render of its own (the same call as a single render, so
// its output is the same bytes whichever worker runs it), shared out among worker threads. A
// file that fails does not stop the others; a stop request stops them all between blocks, and
// each leaves nothing behind.

#pragma once

#include "RenderJob.h"

#include <functional>
#include <optional>
#include <vector>

namespace brevane::render
{

struct BatchEntry
{
    enum class Result
    {
        notStarted, // the batch was stopped before this file's turn
        done,
        failed,
        stopped, // stopped while rendering; nothing was written
    };

    RenderSettings settings;
    juce::String name; // what the summary calls the input

    Result result = Result::notStarted;
    juce::String error;
    juce::StringArray warnings;
    std::optional<Summary> summary; // a finished render's measurements
};

struct BatchProgress
{
    double fraction = 0.0; // of the whole batch, each file counting the same
    int finished = 0;      // files done or failed
    int total = 0;
};

// Renders every entry on `jobs` workers (at most one per file). keepGoing is asked between
// blocks, from any worker; progress is called on the calling thread a few times a second and
// once at the end.
void renderBatch (std::vector<BatchEntry>& entries, int jobs, const std::function<bool()>& keepGoing,
                  const std::function<void (const BatchProgress&)>& progress = {});

// The number of workers when none is asked for: one per core.
int defaultJobs();

// The table printed after a batch: file, length, correlation before and after, result.
juce::String formatBatchSummary (const std::vector<BatchEntry>& entries);

} // namespace brevane::render
