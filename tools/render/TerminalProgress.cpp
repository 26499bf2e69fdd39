// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TerminalProgress.h"

#include <algorithm>
#include <cmath>

namespace brevane::render
{

TerminalProgress::TerminalProgress (bool enabled, std::FILE* terminal) : out (terminal), active (enabled) {}

TerminalProgress::~TerminalProgress() { finish(); }

std::string TerminalProgress::bar (double fraction, int width)
{
    const double f = std::clamp (std::isfinite (fraction) ? fraction : 0.0, 0.0, 1.0);
    const int filled = static_cast<int> (f * width);
    std::string text = "widening [";
    text.append (static_cast<size_t> (filled), '#');
    text.append (static_cast<size_t> (width - filled), '-');
    text += "] ";
    const int percent = static_cast<int> (f * 100.0);
    text += std::to_string (percent);
    text += " %";
    return text;
}

void TerminalProgress::update (double fraction)
{
    if (! active)
        return;
    // Redraw only when the picture changes: a long file has millions of blocks.
    const int perMille = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * 1000.0);
    if (perMille == shownPerMille)
        return;
    shownPerMille = perMille;
    std::fprintf (out, "\r%s", bar (fraction).c_str());
    std::fflush (out);
}

void TerminalProgress::finish()
{
    if (! active || shownPerMille < 0)
        return;
    std::fprintf (out, "\r%s\r", std::string (bar (1.0).size(), ' ').c_str());
    std::fflush (out);
    shownPerMille = -1;
}

} // namespace brevane::render
