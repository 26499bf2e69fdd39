// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Facts about the width control's fixed geometry that a mistyped table entry would break.

#include "WideSliderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brevane::geometry;

double angleDegrees (const Stroke& s)
{
    return std::atan2 (double (s.end.y - s.start.y), double (s.end.x - s.start.x)) * 180.0 / 3.14159265358979323846;
}

double length (const Stroke& s) { return std::hypot (double (s.end.x - s.start.x), double (s.end.y - s.start.y)); }

// Even-odd ray casting against the closed hit outline.
bool insideHitOutline (double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = hitOutline.size() - 1; i < hitOutline.size(); j = i++)
    {
        const auto a = hitOutline[i];
        const auto b = hitOutline[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

struct NamedSet
{
    const char* name;
    const StrokeSet* strokes;
    double angle; // expected direction from start to end, degrees from the x axis, y downwards
};

const NamedSet allSets[] = {
    { "inner left", &innerLeftStrokes, 127.0 },
    { "outer left", &outerLeftStrokes, 127.0 },
    { "inner right", &innerRightStrokes, 53.0 },
    { "outer right", &outerRightStrokes, 53.0 },
};
} // namespace

TEST (WideSliderGeometry, MirrorRuleGivesTheDocumentedRightStroke)
{
    static_assert (mirrored (Point{ 284.996f, 86.944f }).y == 86.944f);
    EXPECT_NEAR (innerRightStrokes[0].start.x, 344.970f, 1e-4f);
    EXPECT_EQ (innerRightStrokes[0].start.y, 86.944f);
    EXPECT_NEAR (innerRightStrokes[0].end.x, 347.003f, 1e-4f);
    EXPECT_EQ (innerRightStrokes[0].end.y, 89.642f);

    for (std::size_t i = 0; i < strokesPerSet; ++i)
    {
        // mirroring twice is the identity, to float rounding
        EXPECT_NEAR (mirrored (innerRightStrokes[i]).start.x, innerLeftStrokes[i].start.x, 1e-4f);
        EXPECT_NEAR (mirrorSum - outerRightStrokes[i].end.x, outerLeftStrokes[i].end.x, 1e-4f);
        EXPECT_EQ (outerRightStrokes[i].start.y, outerLeftStrokes[i].start.y);
    }
}

TEST (WideSliderGeometry, EveryStrokeRunsAtTheSameSlant)
{
    for (const auto& set : allSets)
        for (std::size_t i = 0; i < strokesPerSet; ++i)
            EXPECT_NEAR (angleDegrees ((*set.strokes)[i]), set.angle, 0.25) << set.name << " stroke " << i + 1;
}

TEST (WideSliderGeometry, InnerStrokesGrowOutwardsFromTheValueBox)
{
    EXPECT_NEAR (length (innerLeftStrokes.front()), 3.4, 0.05);
    EXPECT_NEAR (length (innerLeftStrokes.back()), 76.0, 0.05);
    for (std::size_t i = 1; i < strokesPerSet; ++i)
    {
        EXPECT_GT (length (innerLeftStrokes[i]), length (innerLeftStrokes[i - 1])) << "stroke " << i + 1;
        // ordered from the centre outwards, and starting on a line that rises towards the left
        EXPECT_LT (innerLeftStrokes[i].start.x, innerLeftStrokes[i - 1].start.x);
        EXPECT_LT (innerLeftStrokes[i].start.y, innerLeftStrokes[i - 1].start.y);
        EXPECT_LT (outerLeftStrokes[i].start.x, outerLeftStrokes[i - 1].start.x);
    }
}

TEST (WideSliderGeometry, OuterStrokesEndOnTheFloorThenAtTheLeftMargin)
{
    for (std::size_t i = 0; i < strokesPerSet; ++i)
    {
        if (i < 12)
            EXPECT_GT (outerLeftStrokes[i].end.y, 114.0f) << "stroke " << i + 1;
        else
            EXPECT_NEAR (outerLeftStrokes[i].end.x, 5.5f, 0.05f) << "stroke " << i + 1;
    }
}

TEST (WideSliderGeometry, HitOutlineEnclosesEveryStrokeAndTheValueBox)
{
    // Sample each stroke along its length and across its pen width.
    for (const auto& set : allSets)
        for (std::size_t i = 0; i < strokesPerSet; ++i)
        {
            const auto s = (*set.strokes)[i];
            const double len = length (s);
            const double nx = -(s.end.y - s.start.y) / len, ny = (s.end.x - s.start.x) / len;
            for (int k = 0; k <= 20; ++k)
                for (double across : { -1.0, 0.0, 1.0 })
                {
                    const double t = k / 20.0;
                    const double x = s.start.x + t * (s.end.x - s.start.x) + across * strokeThickness * 0.5 * nx;
                    const double y = s.start.y + t * (s.end.y - s.start.y) + across * strokeThickness * 0.5 * ny;
                    EXPECT_TRUE (insideHitOutline (x, y)) << set.name << " stroke " << i + 1 << " at t=" << t;
                }
        }

    for (int dx : { 0, valueBox.width })
        for (int dy : { 0, valueBox.height })
            EXPECT_TRUE (insideHitOutline (valueBox.x + dx, valueBox.y + dy));

    // the tab above the value box and the peak below it bound the control
    EXPECT_FALSE (insideHitOutline (315, 30));
    EXPECT_FALSE (insideHitOutline (315, 100));
    EXPECT_TRUE (insideHitOutline (5, 60));
}

TEST (WideSliderGeometry, ControlAndValueBoxPlacement)
{
    EXPECT_EQ (controlBounds.x, 9);
    EXPECT_EQ (controlBounds.y, 76);
    EXPECT_EQ (controlBounds.x + controlBounds.width, 639);
    EXPECT_EQ (controlBounds.y + controlBounds.height, 210);
    // centred horizontally, 8 pixels below the vertical centre, as the control lays it out
    EXPECT_EQ (valueBox.x, (controlWidth - valueBox.width) / 2);
    EXPECT_EQ (valueBox.y, (controlHeight - valueBox.height) / 2 + 8);
}
