// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane-render: runs the plug-in's own processor offline over an audio file and writes the
// widened stereo result, with a report and, on request, a picture. With no input it renders a
// short demo clip that it synthesises. The work is done in tools/render; this is the shell.

#include "Batch.h"
#include "Platform.h"
#include "RenderJob.h"
#include "Report.h"
#include "TerminalProgress.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>

namespace
{
// Read by every worker of a batch; lock-free, so the signal handler may set it.
std::atomic<bool> interrupted { false };
static_assert (std::atomic<bool>::is_always_lock_free);

void onInterrupt (int) { interrupted = true; }

int runBatch (const brevane::render::CommandLine& command)
{
    namespace render = brevane::render;
    namespace platform = render::platform;
    auto say = [] (std::FILE* stream, const juce::String& text) { platform::write (stream, text.toStdString()); };

    if (! command.outDir.isDirectory())
        if (const auto made = command.outDir.createDirectory(); made.failed())
        {
            say (stderr, "brevane-render: cannot make the folder " + command.outDir.getFullPathName() + ": " + made.getErrorMessage() + "\n");
            return 1;
        }

    std::vector<render::BatchEntry> entries (command.batch.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].settings = command.batch[i];
        entries[i].name = command.batchNames[static_cast<int> (i)];
    }

    const bool quiet = command.settings.quiet;
    render::TerminalProgress progress (! quiet && platform::isTerminal (stderr));
    render::renderBatch (entries, command.jobs > 0 ? command.jobs : render::defaultJobs(), [] { return ! interrupted; },
                         [&progress] (const render::BatchProgress& p)
                         {
                             progress.update (p.fraction, std::to_string (p.finished) + " of " + std::to_string (p.total) + " files");
                         });
    progress.finish();

    bool allDone = true;
    for (const auto& entry : entries)
    {
        allDone = allDone && entry.result == render::BatchEntry::Result::done;
        for (const auto& warning : entry.warnings)
            say (stderr, "brevane-render: warning: " + warning + "\n");
        if (entry.result == render::BatchEntry::Result::failed)
            say (stderr, "brevane-render: " + entry.error + "\n");
    }
    if (interrupted)
        say (stderr, "brevane-render: interrupted; nothing was written for the files not marked done\n");
    if (! quiet)
        say (stdout, render::formatBatchSummary (entries));
    return allDone ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // Fonts and images need the framework's GUI statics; no display is required.
    juce::ScopedJuceInitialiser_GUI juceInit;

    namespace platform = brevane::render::platform;
    platform::useBinaryStandardStreams();

    juce::StringArray args;
    for (const auto& argument : platform::arguments (argc, argv))
        args.add (juce::String::fromUTF8 (argument.c_str()));

    const auto command = brevane::render::parseCommandLine (args, juce::File::getCurrentWorkingDirectory());
    if (command.showHelp)
    {
        platform::write (stdout, brevane::render::usageText().toStdString());
        return 0;
    }
    if (command.error.isNotEmpty())
    {
        platform::write (stderr, ("brevane-render: " + command.error + "\n").toStdString());
        return 2;
    }
    const auto& settings = command.settings;

    // Ctrl-C stops between blocks, so the temporary files are removed and nothing half-made stays.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    if (command.isBatch())
        return runBatch (command);

    brevane::render::TerminalProgress progress (! settings.quiet && platform::isTerminal (stderr));
    const auto outcome = brevane::render::renderFile (settings,
                                                      [&progress] (double fraction)
                                                      {
                                                          progress.update (fraction);
                                                          return ! interrupted;
                                                      });
    progress.finish();

    if (! outcome.ok())
    {
        platform::write (stderr, ("brevane-render: " + outcome.error + "\n").toStdString());
        return 1;
    }

    for (const auto& warning : outcome.warnings)
        platform::write (stderr, ("brevane-render: warning: " + warning + "\n").toStdString());
    if (! settings.quiet)
        platform::write (stdout, brevane::render::formatReport (outcome, settings).toStdString());
    return 0;
}
