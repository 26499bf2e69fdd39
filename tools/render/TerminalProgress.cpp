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

void TerminalProgress::update (double fraction, const std::string& detail)
{
    if (! active)
        return;
    // Redraw only when the picture changes: a long file has millions of blocks.
    auto text = bar (fraction);
    if (! detail.empty())
        text += ", " + detail;
    if (text.size() < shown.size()) // a shorter line must not leave the old one's end behind
        text.append (shown.size() - text.size(), ' ');
    if (text == shown)
        return;
    shown = std::move (text);
    std::fprintf (out, "\r%s", shown.c_str());
    std::fflush (out);
}

void TerminalProgress::finish()
{
    if (! active || shown.empty())
        return;
    std::fprintf (out, "\r%s\r", std::string (shown.size(), ' ').c_str());
    std::fflush (out);
    shown.clear();
}

} // namespace brevane::render
