// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane-render: runs the plug-in's own processor offline over an audio file and writes the
// widened stereo result, with a report and, on request, a picture. With no input it renders a
// short demo clip that it synthesises. The work is done in tools/render; this is the shell.

#include "Platform.h"
#include "RenderJob.h"
#include "Report.h"
#include "TerminalProgress.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

namespace
{
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt (int) { interrupted = 1; }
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

    brevane::render::TerminalProgress progress (! settings.quiet && platform::isTerminal (stderr));
    const auto outcome = brevane::render::renderFile (settings,
                                                      [&progress] (double fraction)
                                                      {
                                                          progress.update (fraction);
                                                          return interrupted == 0;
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
