// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdio>
#include <string>

namespace brevane::render
{

// A one-line progress bar on a terminal, redrawn in place; silent when not enabled.
class TerminalProgress
{
public:
    TerminalProgress (bool enabled, std::FILE* terminal = stderr);
    ~TerminalProgress();

    // detail follows the bar, e.g. "3 of 10 files".
    void update (double fraction, const std::string& detail = {});
    // Clears the line so that what follows starts on a clean one.
    void finish();

    static std::string bar (double fraction, int width = 32);

private:
    std::FILE* out;
    bool active;
    std::string shown; // what the line shows now
};

} // namespace brevane::render
