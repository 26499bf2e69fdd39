// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The width control's fixed geometry, in the control's own pixel space (630 x 134, y downwards).
// The control builds its strokes and hit area from these tables, and the artwork generator cuts
// the background's channel from the same numbers, so the picture and the control cannot drift
// apart. Plain C++ only: the artwork tool and the tests read it without the control.

#pragma once

#include <array>
#include <cstddef>

namespace brevane::geometry
{

struct Point
{
    float x;
    float y;
};

struct Stroke
{
    Point start;
    Point end;
};

struct Rect
{
    int x;
    int y;
    int width;
    int height;
};

// The control's nominal size, and where the editor places it (the channel in the background).
constexpr int controlWidth = 630;
constexpr int controlHeight = 134;
constexpr Rect controlBounds{ 9, 76, controlWidth, controlHeight };

// The value box at the nominal size: centred horizontally, 8 pixels below the vertical centre.
constexpr Rect valueBox{ 285, 60, 60, 30 };

constexpr std::size_t strokesPerSet = 22;
using StrokeSet = std::array<Stroke, strokesPerSet>;

// clang-format off

// Left half, stroke 1 nearest the centre. Every stroke runs down and to the left at about
// 127 degrees from the x axis.
constexpr StrokeSet innerLeftStrokes { {
    { { 284.996f, 86.944f }, { 282.963f, 89.642f } },
    { { 278.170f, 86.033f }, { 274.035f, 91.519f } },
    { { 271.347f, 85.117f }, { 265.065f, 93.453f } },
    { { 264.536f, 84.185f }, { 256.076f, 95.413f } },
    { { 257.745f, 83.228f }, { 247.081f, 97.380f } },
    { { 250.943f, 82.285f }, { 238.062f, 99.379f } },
    { { 244.156f, 81.321f }, { 229.025f, 101.401f } },
    { { 237.387f, 80.334f }, { 220.006f, 103.399f } },
    { { 230.598f, 79.374f }, { 210.950f, 105.448f } },
    { { 223.828f, 78.387f }, { 201.907f, 107.478f } },
    { { 217.055f, 77.406f }, { 192.836f, 109.546f } },
    { { 210.291f, 76.413f }, { 183.788f, 111.583f } },
    { { 203.522f, 75.426f }, { 174.720f, 113.648f } },
    { { 196.768f, 74.419f }, { 165.613f, 115.763f } },
    { { 190.010f, 73.417f }, { 156.546f, 117.825f } },
    { { 183.251f, 72.416f }, { 147.469f, 119.901f } },
    { { 176.501f, 71.404f }, { 138.379f, 121.993f } },
    { { 169.756f, 70.386f }, { 129.273f, 124.108f } },
    { { 162.998f, 69.384f }, { 120.344f, 125.988f } },
    { { 156.251f, 68.367f }, { 112.095f, 126.965f } },
    { { 149.503f, 67.352f }, { 104.374f, 127.240f } },
    { { 142.828f, 66.241f }, { 97.098f, 126.927f } },
} };

// The first 12 end on the channel's floor, the last 10 at the left margin near x = 5.5.
constexpr StrokeSet outerLeftStrokes { {
    { { 130.326f, 62.892f }, { 83.433f, 125.120f } },
    { { 124.475f, 60.687f }, { 76.685f, 124.105f } },
    { { 118.789f, 58.262f }, { 69.888f, 123.156f } },
    { { 113.093f, 55.851f }, { 63.131f, 122.153f } },
    { { 107.403f, 53.432f }, { 56.361f, 121.167f } },
    { { 101.709f, 51.019f }, { 49.603f, 120.166f } },
    { { 96.014f, 48.607f }, { 42.831f, 119.182f } },
    { { 90.341f, 46.165f }, { 36.062f, 118.196f } },
    { { 84.655f, 43.740f }, { 29.283f, 117.221f } },
    { { 78.957f, 41.333f }, { 22.515f, 116.233f } },
    { { 73.267f, 38.913f }, { 15.754f, 115.235f } },
    { { 67.575f, 36.497f }, { 8.997f, 114.233f } },
    { { 61.875f, 34.091f }, { 5.507f, 108.894f } },
    { { 56.196f, 31.657f }, { 5.516f, 98.912f } },
    { { 50.514f, 29.228f }, { 5.517f, 88.941f } },
    { { 44.819f, 26.816f }, { 5.497f, 78.998f } },
    { { 39.119f, 24.410f }, { 5.509f, 69.012f } },
    { { 33.432f, 21.987f }, { 5.509f, 59.042f } },
    { { 27.754f, 19.552f }, { 5.519f, 49.059f } },
    { { 22.056f, 17.144f }, { 5.510f, 39.102f } },
    { { 16.375f, 14.713f }, { 5.513f, 29.127f } },
    { { 10.670f, 12.314f }, { 5.542f, 19.119f } },
} };

// The right half mirrors the left about x = 314.983: (x, y) becomes (629.966 - x, y), with the
// same start and end roles and the same order.
constexpr float mirrorSum = 629.966f;

constexpr Point mirrored (Point p) noexcept { return { mirrorSum - p.x, p.y }; }
constexpr Stroke mirrored (Stroke s) noexcept { return { mirrored (s.start), mirrored (s.end) }; }

constexpr StrokeSet mirrored (const StrokeSet& left) noexcept
{
    StrokeSet right {};
    for (std::size_t i = 0; i < left.size(); ++i)
        right[i] = mirrored (left[i]);
    return right;
}

constexpr StrokeSet innerRightStrokes = mirrored (innerLeftStrokes);
constexpr StrokeSet outerRightStrokes = mirrored (outerLeftStrokes);

// Which points belong to the control: one closed outline, started at the first corner. Its upper
// edge falls from the top corners towards the centre, where a tab rises to take in the value box;
// its lower edge dips below the control's bottom and rises to a peak just under the value box.
constexpr std::array<Point, 13> hitOutline { {
    { 0.0f, 0.0f },
    { 138.0f, 57.0f },
    { 281.0f, 79.0f },
    { 281.0f, 57.0f },
    { 349.0f, 57.0f },
    { 349.0f, 79.0f },
    { 497.0f, 57.0f },
    { 629.0f, 0.0f },
    { 629.0f, 120.0f },
    { 515.0f, 137.0f },
    { 315.5f, 90.0f },
    { 112.0f, 137.0f },
    { 0.0f, 120.0f },
} };

// clang-format on

// The pen the strokes are drawn with: their outlines are 2 pixels wide with round ends.
constexpr float strokeThickness = 2.0f;

} // namespace brevane::geometry
