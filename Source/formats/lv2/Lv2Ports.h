// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 plug-in's ports, by index: shared by the audio binary, the editor binary and the
// Turtle description the build writes (cmake/BrevaneLv2.cmake passes the same numbers).

#pragma once

#include <cstdint>

namespace brevane::lv2
{

enum Port : std::uint32_t
{
    inLeft = 0,
    inRight = 1,
    outLeft = 2,
    outRight = 3,
    amount = 4, // control input, 0..1, default 0
    numPorts = 5,
};

} // namespace brevane::lv2
