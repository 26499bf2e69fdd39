// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Plot.h"

#include "Report.h"

#include <cmath>

namespace brevane::render
{
namespace
{
namespace palette
{
// The input and output colours mark the two signals consistently: the scope titles, the timeline
// lines and legend, and the Amount fill.
const juce::Colour background { 0xff0d1116 };
const juce::Colour panel { 0xff141a21 };
const juce::Colour border { 0xff232c36 };
const juce::Colour grid { 0xff1d252e };
const juce::Colour guide { 0xff303b47 };
const juce::Colour text { 0xffe6edf3 };
const juce::Colour dim { 0xff8794a1 };
const juce::Colour input { 0xffe8a33d };
const juce::Colour output { 0xff40b6ff };
} // namespace palette

// The product's typeface when the system has it, the framework's default otherwise.
struct Fonts
{
    juce::Typeface::Ptr regular, bold;

    // When a typeface failed to load, the framework's default is used at the same height and
    // weight.
    juce::Font get (float height, bool strong = false) const
    {
        if (const auto& face = strong ? bold : regular)
            return juce::Font (face).withHeight (height);
        return juce::Font (height, strong ? juce::Font::bold : juce::Font::plain);
    }
};

// The fonts are read from a fixed folder. A missing or empty file yields a null typeface, which
// makes get fall back to the default.
Fonts loadFonts()
{
    const juce::File folder ("/usr/share/fonts/opentype/dosis");
    auto load = [&folder] (const char* name) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        if (! folder.getChildFile (name).loadFileAsData (data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };
    return { load ("Dosis-Medium.otf"), load ("Dosis-Bold.otf") };
}

void drawPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (palette::panel);
    g.fillRoundedRectangle (area.toFloat(), 8.0f);
    g.setColour (palette::border);
    // Insetting half a pixel puts the 1-pixel border on pixel centres, so it is drawn crisp rather
    // than smeared over two rows.
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 8.0f, 1.0f);
}

// This is the largest |side| or |mid| over all points, and 0 for an empty list.
float scopeExtent (const std::vector<RenderAnalysis::ScopePoint>& points)
{
    float extent = 0.0f;
    for (const auto& p : points)
        extent = std::max ({ extent, std::abs (p.side), std::abs (p.mid) });
    return extent;
}

// Points as a glowing density: each point is spread over its four nearest pixels, and the
// counts are shown on a log scale so that sparse detail and the dense core both read.
juce::Image scopeImage (const std::vector<RenderAnalysis::ScopePoint>& points, int size, float pixelsPerUnit,
                        juce::Colour colour)
{
    // One float per pixel, row-major, accumulating the fractional hits.
    std::vector<float> density (static_cast<size_t> (size * size), 0.0f);
    const float centre = 0.5f * static_cast<float> (size);

    for (const auto& p : points)
    {
        // Side runs right and mid runs up (screen y grows downward). The −0.5 makes a point
        // exactly at a pixel's centre land wholly on that pixel.
        const float x = centre + p.side * pixelsPerUnit - 0.5f;
        const float y = centre - p.mid * pixelsPerUnit - 0.5f;
        // For example, with size 362 the centre is 181. A point at side 0, mid 0 gives x = y =
        // 180.5, so x0 = y0 = 180 and fx = fy = 0.5, and each of the four pixels gets 0.25.
        const int x0 = static_cast<int> (std::floor (x)), y0 = static_cast<int> (std::floor (y));
        const float fx = x - static_cast<float> (x0), fy = y - static_cast<float> (y0);
        // These are bilinear weights, which always sum to 1.
        const float weights[4] = { (1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy };
        const int xs[4] = { x0, x0 + 1, x0, x0 + 1 }, ys[4] = { y0, y0, y0 + 1, y0 + 1 };
        // Neighbours outside the square are dropped, so points beyond the plotted range leave no
        // mark.
        for (int k = 0; k < 4; ++k)
            if (xs[k] >= 0 && xs[k] < size && ys[k] >= 0 && ys[k] < size)
                density[static_cast<size_t> (ys[k] * size + xs[k])] += weights[k];
    }

    float densest = 0.0f;
    for (float d : density)
        densest = std::max (densest, d);

    juce::Image image (juce::Image::ARGB, size, size, true);
    // With no points, or none inside the square, the image stays transparent. This also keeps
    // log1p(0) out of the divisor below.
    if (densest <= 0.0f)
        return image;

    // The normalisation makes the densest pixel reach t = 1.
    const float norm = 1.0f / std::log1p (densest);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = density[static_cast<size_t> (y * size + x)];
            if (d <= 0.0f)
                continue;
            const float t = std::log1p (d) * norm;                 // 0..1
            // The 0.18 floor keeps a single faint hit visible. Opacity becomes full from t ≈ 0.59,
            // since (1 − 0.18) / 1.4 ≈ 0.586.
            const float alpha = juce::jmin (1.0f, 0.18f + 1.4f * t);
            // The quadratic term leaves sparse pixels in the signal's colour and whitens only the
            // dense core, up to 85%.
            const auto shade = colour.interpolatedWith (juce::Colours::white, t * t * 0.85f);
            pixels.setPixelColour (x, y, shade.withAlpha (alpha));
        }
    return image;
}

void drawScope (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> area, const juce::String& title,
                const juce::String& subtitle, const std::vector<RenderAnalysis::ScopePoint>& points, float pixelsPerUnit,
                juce::Colour colour)
{
    drawPanel (g, area);
    // 14 px of inset on each side and 40 px more at the top leave room for the title row. With
    // drawPlot's 400×430 panel this gives 372×362, so size is 362.
    const auto square = area.reduced (14).withTrimmedTop (40);
    const int size = juce::jmin (square.getWidth(), square.getHeight());
    const auto plot = square.withSizeKeepingCentre (size, size);
    const auto c = plot.toFloat().getCentre();
    const float r = 0.5f * static_cast<float> (size);

    // guides: mid up, side across, the left and right channels on the diagonals
    g.setColour (palette::grid);
    // The outer ring at 0.92 of the radius is where the largest point in either scope lands,
    // because drawPlot scales the extent to 0.46 × size. The inner ring marks half that.
    g.drawEllipse (juce::Rectangle<float> (2 * r * 0.92f, 2 * r * 0.92f).withCentre (c), 1.0f);
    g.drawEllipse (juce::Rectangle<float> (2 * r * 0.46f, 2 * r * 0.46f).withCentre (c), 1.0f);
    g.setColour (palette::guide);
    g.drawLine (c.x, c.y - r, c.x, c.y + r, 1.0f);
    g.drawLine (c.x - r, c.y, c.x + r, c.y, 1.0f);
    // d is the offset along each axis to a diagonal's end on the outer ring: r × 0.92 × cos 45°.
    const float d = r * 0.92f * 0.70710678f;
    g.drawLine (c.x - d, c.y - d, c.x + d, c.y + d, 1.0f);
    g.drawLine (c.x + d, c.y - d, c.x - d, c.y + d, 1.0f);

    // The density image has the plot's size, so drawing it at the plot's corner lines it up with
    // the guides.
    g.drawImageAt (scopeImage (points, size, pixelsPerUnit, colour), plot.getX(), plot.getY());

    g.setColour (palette::dim);
    g.setFont (fonts.get (15.0f, true));
    g.drawText ("M", juce::Rectangle<float> (20, 16).withCentre ({ c.x + 11, c.y - r + 9 }), juce::Justification::centred);
    g.drawText ("L", juce::Rectangle<float> (20, 16).withCentre ({ c.x - d - 4, c.y - d - 8 }), juce::Justification::centred);
    g.drawText ("R", juce::Rectangle<float> (20, 16).withCentre ({ c.x + d + 4, c.y - d - 8 }), juce::Justification::centred);
    g.drawText ("S", juce::Rectangle<float> (20, 16).withCentre ({ c.x - r + 8, c.y - 10 }), juce::Justification::centred);
    g.drawText ("S", juce::Rectangle<float> (20, 16).withCentre ({ c.x + r - 8, c.y - 10 }), juce::Justification::centred);

    // The title and subtitle share one header row, one aligned left and the other right.
    auto header = area.reduced (18, 12).removeFromTop (30);
    g.setColour (colour);
    g.setFont (fonts.get (22.0f, true));
    g.drawText (title, header, juce::Justification::centredLeft);
    g.setColour (palette::dim);
    g.setFont (fonts.get (16.0f));
    g.drawText (subtitle, header, juce::Justification::centredRight);
}

// Three lines are stacked from the top of the block: a 20 px label, a 36 px value and a 20 px
// note.
void drawFigure (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> block, const juce::String& label,
                 const juce::String& value, const juce::String& note, juce::Colour valueColour)
{
    g.setColour (palette::dim);
    g.setFont (fonts.get (14.0f, true));
    g.drawText (label.toUpperCase(), block.removeFromTop (20), juce::Justification::centredLeft);
    g.setColour (valueColour);
    g.setFont (fonts.get (29.0f, true));
    g.drawText (value, block.removeFromTop (36), juce::Justification::centredLeft);
    g.setColour (palette::dim);
    g.setFont (fonts.get (15.0f));
    g.drawText (note, block.removeFromTop (20), juce::Justification::centredLeft);
}

void drawFigures (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> area, const Summary& s)
{
    drawPanel (g, area);
    auto inner = area.reduced (22, 18);
    // The four figures share the panel's inner height equally. Each call to next takes the next
    // row from the top.
    const int rowHeight = inner.getHeight() / 4;
    auto next = [&inner, rowHeight] { return inner.removeFromTop (rowHeight); };
    const juce::String arrow = juce::String::fromUTF8 ("  \xe2\x86\x92  "); // →

    drawFigure (g, fonts, next(), "Correlation", formatCorrelation (s.before.correlation()) + arrow + formatCorrelation (s.after.correlation()),
                "+1 is mono, 0 unrelated channels", palette::text);

    const double before = s.before.sideOverMidDb(), after = s.after.sideOverMidDb();
    // Negative infinity, meaning no side energy at all, is shown with its own symbol instead of
    // going through formatDb.
    auto db = [] (double v) { return std::isinf (v) && v < 0 ? juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e") : formatDb (v); };
    drawFigure (g, fonts, next(), "Side / mid energy", db (before) + arrow + db (after) + " dB", "the width the output gained", palette::output);

    // The fold-down error is reported only for a non-empty mono source. Its note and colour depend
    // on whether it stayed within single-precision rounding.
    if (s.frames > 0 && s.monoSource)
        drawFigure (g, fonts, next(), "Mono fold-down", formatLevelDbfs (s.foldDownMaxError),
                    s.foldDownWithinRounding ? juce::String::fromUTF8 ("max |L + R \xe2\x88\x92 2\xc2\xb7in|: single-precision rounding")
                                             : juce::String ("above single-precision rounding!"),
                    s.foldDownWithinRounding ? juce::Colour (0xff7ddc8a) : juce::Colour (0xffff6b6b));
    else
        drawFigure (g, fonts, next(), "Mono fold-down", "n/a", s.frames == 0 ? "the file is empty" : "the source is stereo", palette::dim);

    // Levels are converted with 20·log10. For example, a peak of 0.5 gives about −6.02 dBFS.
    drawFigure (g, fonts, next(), "Output peak", "L " + formatDb (20.0 * std::log10 (s.output[0].peak)) + "   R "
                                                    + formatDb (20.0 * std::log10 (s.output[1].peak)) + " dBFS",
                "RMS L " + formatDb (20.0 * std::log10 (s.output[0].rms())) + "  R "
                    + formatDb (20.0 * std::log10 (s.output[1].rms())) + " dBFS",
                palette::text);
}

// This returns the smallest step whose tick labels are at least 90 px apart. For 4 s over 1000 px:
// 0.25 needs 16 × 90 = 1440 px, too many, while 0.5 needs 720, so 0.5 is chosen.
double niceTimeStep (double seconds, int pixels)
{
    const double steps[] = { 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600 };
    for (double step : steps)
        if (seconds / step * 90.0 <= pixels)
            return step;
    // Beyond the table, steps are two hours.
    return 7200.0;
}

juce::String timeLabel (double t, double step)
{
    // From one-minute steps on, labels are whole minutes. Below that, seconds get two decimals for
    // steps under 0.1 s, one for steps under 1 s, and none otherwise.
    if (step >= 60.0)
        return juce::String (static_cast<int> (t / 60.0)) + " min";
    return juce::String (t, step < 0.1 ? 2 : step < 1.0 ? 1 : 0) + " s";
}

void drawTimeline (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<int> area, const RenderAnalysis& analysis)
{
    drawPanel (g, area);
    const auto& s = analysis.summary();
    // A zero sample rate gives zero duration, which stops drawing after the axes.
    const double duration = s.sampleRate > 0.0 ? static_cast<double> (s.frames) / s.sampleRate : 0.0;

    auto inner = area.reduced (18, 12);
    auto header = inner.removeFromTop (30);
    g.setColour (palette::text);
    g.setFont (fonts.get (22.0f, true));
    g.drawText ("Correlation over time", header, juce::Justification::centredLeft);

    // legend
    auto legend = header.removeFromRight (330);
    g.setFont (fonts.get (16.0f));
    for (const auto& [name, colour] : { std::pair<const char*, juce::Colour> { "input", palette::input }, { "output", palette::output } })
    {
        auto item = legend.removeFromLeft (110);
        g.setColour (colour);
        g.fillRoundedRectangle (item.removeFromLeft (22).withSizeKeepingCentre (22, 4).toFloat(), 2.0f);
        g.setColour (palette::dim);
        g.drawText (name, item.withTrimmedLeft (8), juce::Justification::centredLeft);
    }
    auto amountKey = legend;
    g.setColour (palette::output.withAlpha (0.35f));
    g.fillRect (amountKey.removeFromLeft (14).withSizeKeepingCentre (14, 12));
    g.setColour (palette::dim);
    g.drawText ("Amount", amountKey.withTrimmedLeft (8), juce::Justification::centredLeft);

    // The layout, from the bottom: a 22 px time axis, a 44 px Amount lane, a 10 px gap, and the
    // correlation chart above. All three lose the same label width on the left so their x
    // positions agree.
    inner.removeFromTop (6);
    auto axis = inner.removeFromBottom (22);
    auto lane = inner.removeFromBottom (44);
    inner.removeFromBottom (10);
    const int labelWidth = 46;
    auto chart = inner.withTrimmedLeft (labelWidth);
    lane = lane.withTrimmedLeft (labelWidth);
    axis = axis.withTrimmedLeft (labelWidth);

    // yFor maps correlation +1 to the chart's top, −1 to its bottom and 0 to the middle.
    auto yFor = [&chart] (double c) { return static_cast<float> (chart.getY() + (1.0 - c) * 0.5 * chart.getHeight()); };
    g.setFont (fonts.get (15.0f));
    for (double c : { 1.0, 0.5, 0.0, -0.5, -1.0 })
    {
        // 0 and ±1 get the brighter guide colour; ±0.5 get the fainter grid colour.
        g.setColour (c == 0.0 || std::abs (c) == 1.0 ? palette::guide : palette::grid);
        g.drawHorizontalLine (juce::roundToInt (yFor (c)), static_cast<float> (chart.getX()), static_cast<float> (chart.getRight()));
        g.setColour (palette::dim);
        // Whole values print without decimals, so the labels read +1, +0.5, 0, −0.5, −1.
        g.drawText ((c > 0 ? "+" : "") + juce::String (c, c == std::floor (c) ? 0 : 1),
                    juce::Rectangle<int> (chart.getX() - labelWidth, juce::roundToInt (yFor (c)) - 9, labelWidth - 8, 18),
                    juce::Justification::centredRight);
    }

    // Returning here also keeps xFor from dividing by zero.
    if (duration <= 0.0)
        return;

    auto xFor = [&chart, duration] (double t) { return static_cast<float> (chart.getX() + t / duration * chart.getWidth()); };

    // time grid
    const double step = niceTimeStep (duration, chart.getWidth());
    // The small tolerance keeps a tick that falls exactly on the end from being lost to rounding
    // in the repeated additions.
    for (double t = 0.0; t <= duration + 1e-9; t += step)
    {
        const float x = xFor (t);
        g.setColour (palette::grid);
        g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (chart.getY()), static_cast<float> (lane.getBottom()));
        g.setColour (palette::dim);
        g.drawText (timeLabel (t, step), juce::Rectangle<float> (80.0f, static_cast<float> (axis.getHeight())).withCentre ({ x, axis.toFloat().getCentreY() }),
                    juce::Justification::centred);
    }

    // correlation in a window of at least 100 ms around each column
    const auto& chunks = analysis.chunks();
    // This is the length of one analysis chunk in seconds; chunk k covers k × chunkSeconds onward.
    const double chunkSeconds = analysis.chunkLength() / s.sampleRate;
    // The half-width is at least 50 ms, or one column's time when columns are wider. For 4 s over
    // 1000 px, 2 × 4 / 1000 = 0.008 < 0.1, so it is 0.05 s.
    const double halfWindow = 0.5 * std::max (0.1, 2.0 * duration / chart.getWidth());
    for (const bool after : { false, true })
    {
        juce::Path line;
        bool drawing = false;
        for (int column = 0; column < chart.getWidth(); ++column)
        {
            const double t = (column + 0.5) / chart.getWidth() * duration;
            // first is rounded down and last, exclusive, is rounded down plus one, so every chunk
            // touching the window is summed, clamped to the chunks there are.
            const auto first = static_cast<size_t> (std::max (0.0, (t - halfWindow) / chunkSeconds));
            const auto last = std::min (chunks.size(), static_cast<size_t> (std::max (0.0, (t + halfWindow) / chunkSeconds)) + 1);
            PairSums sums;
            for (size_t k = first; k < last; ++k)
                sums.add (after ? chunks[k].after : chunks[k].before);
            // min(first, last) turns a window that starts past the last chunk into zero frames
            // instead of a wrapped count.
            const double frames = static_cast<double> (last - std::min (first, last)) * analysis.chunkLength();
            // The correlation is empty when it is undefined for these sums, and such columns are
            // skipped.
            const auto c = sums.correlation();
            // below -80 dBFS the correlation of what is left is noise, not music
            if (! c || frames <= 0.0 || (sums.ll + sums.rr) / (2.0 * frames) < 1.0e-8)
            {
                drawing = false;
                continue;
            }
            const float x = static_cast<float> (chart.getX() + column) + 0.5f;
            if (drawing)
                line.lineTo (x, yFor (*c));
            else
                line.startNewSubPath (x, yFor (*c));
            drawing = true;
        }
        g.setColour (after ? palette::output : palette::input);
        g.strokePath (line, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Amount as handed to the processor, block by block
    g.setColour (palette::grid);
    g.fillRect (lane);
    const auto& steps = analysis.amountSteps();
    juce::Path amountShape;
    // The shape starts and ends on the lane's bottom edge, so the closed path fills down to zero.
    amountShape.startNewSubPath (static_cast<float> (lane.getX()), static_cast<float> (lane.getBottom()));
    for (size_t k = 0; k < steps.size(); ++k)
    {
        // Each step's value holds until the next step's frame; the last one runs to the lane's
        // right edge.
        const float x0 = xFor (static_cast<double> (steps[k].frame) / s.sampleRate);
        const float x1 = k + 1 < steps.size() ? xFor (static_cast<double> (steps[k + 1].frame) / s.sampleRate)
                                              : static_cast<float> (lane.getRight());
        // Amount is clamped to 0–1, so an out-of-range value still stays inside the lane.
        const float y = static_cast<float> (lane.getBottom()) - juce::jlimit (0.0f, 1.0f, steps[k].amount) * static_cast<float> (lane.getHeight());
        amountShape.lineTo (x0, y);
        amountShape.lineTo (x1, y);
    }
    amountShape.lineTo (static_cast<float> (lane.getRight()), static_cast<float> (lane.getBottom()));
    amountShape.closeSubPath();
    g.setColour (palette::output.withAlpha (0.35f));
    g.fillPath (amountShape);
    g.setColour (palette::dim);
    g.setFont (fonts.get (14.0f));
    // These labels mark the lane's scale: 1 at the top, 0 at the bottom.
    g.drawText ("1", juce::Rectangle<int> (lane.getX() - labelWidth, lane.getY() - 2, labelWidth - 8, 16), juce::Justification::centredRight);
    g.drawText ("0", juce::Rectangle<int> (lane.getX() - labelWidth, lane.getBottom() - 14, labelWidth - 8, 16), juce::Justification::centredRight);
}
} // namespace

juce::String plotDetails (const Summary& summary, const RenderSettings& settings)
{
    const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    juce::String details;
    const double rate = summary.sampleRate;
    // Rates of 1000 Hz and above are shown in kHz, whole when exact: 48000 gives "48 kHz" and
    // 44100 gives "44.1 kHz".
    details << (rate >= 1000.0 ? juce::String (rate / 1000.0, rate == std::floor (rate / 1000.0) * 1000.0 ? 0 : 1) + " kHz" : juce::String (rate) + " Hz");
    details << dot << (summary.inputChannels == 1 ? "mono" : "stereo") << " in, stereo out";
    details << dot << formatSeconds (summary.sampleRate > 0 ? static_cast<double> (summary.frames) / summary.sampleRate : 0.0);
    // A fixed Amount is shown in both the host's and the editor's percentages. An automated one
    // shows only its number of points.
    if (settings.automation.empty())
        details << dot << "Amount " << hostPercent (settings.amount) << " (editor " << editorPercent (settings.amount) << ")";
    else
        details << dot << "Amount automated, " << static_cast<int> (settings.automation.size()) << " points";
    details << dot << "blocks of " << settings.blockSize;
    return details;
}

juce::Image drawPlot (const RenderAnalysis& analysis, const PlotCaption& caption)
{
    // The fonts are loaded again on every call; nothing is cached between plots.
    const auto fonts = loadFonts();
    // An opaque RGB image is used, so the background fill below sets every pixel.
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (palette::background);

    auto bounds = image.getBounds().reduced (24, 18);

    auto header = bounds.removeFromTop (62);
    auto titleLine = header.removeFromTop (36);
    g.setFont (fonts.get (30.0f, true));
    g.setColour (palette::output);
    const juce::String brand ("Brevane");
    g.drawText (brand, titleLine, juce::Justification::centredLeft);
    // The brand's width plus two spaces sets where the title starts, so the title follows the
    // brand on the same line.
    const int brandWidth = fonts.get (30.0f, true).getStringWidth (brand + "  ");
    g.setColour (palette::text);
    g.setFont (fonts.get (30.0f));
    g.drawText (caption.title, titleLine.withTrimmedLeft (brandWidth), juce::Justification::centredLeft);
    g.setColour (palette::dim);
    g.setFont (fonts.get (17.0f));
    g.drawText (caption.details, header, juce::Justification::centredLeft);

    bounds.removeFromTop (10);
    // The top row is 430 px high: two 400 px scopes, 16 px gaps, and the figures panel taking what
    // is left. The timeline gets everything below.
    auto top = bounds.removeFromTop (430);
    bounds.removeFromTop (16);

    const auto& s = analysis.summary();
    // Both scopes share one scale, taken from the larger extent of the two, so their widths can be
    // compared directly.
    const float extent = std::max (scopeExtent (analysis.scope (false)), scopeExtent (analysis.scope (true)));
    // This repeats drawScope's arithmetic (430 − 2 × 14 − 40 = 362) and must change together with
    // the row height and drawScope's insets.
    const int scopeSize = 430 - 14 * 2 - 40;
    // The largest point lands 0.46 × 362 ≈ 166.5 px from the centre, on the outer ring at 0.92 of
    // the 181 px radius. With no extent the scale is 1, and all points sit at the centre.
    const float pixelsPerUnit = extent > 0.0f ? 0.46f * static_cast<float> (scopeSize) / extent : 1.0f;

    drawScope (g, fonts, top.removeFromLeft (400), "Input", "correlation " + formatCorrelation (s.before.correlation()),
               analysis.scope (false), pixelsPerUnit, palette::input);
    top.removeFromLeft (16);
    drawScope (g, fonts, top.removeFromLeft (400), "Output", "correlation " + formatCorrelation (s.after.correlation()),
               analysis.scope (true), pixelsPerUnit, palette::output);
    top.removeFromLeft (16);
    drawFigures (g, fonts, top, s);

    drawTimeline (g, fonts, bounds, analysis);
    return image;
}

bool writePng (const juce::Image& image, juce::OutputStream& stream)
{
    juce::PNGImageFormat png;
    // The result is false when the PNG could not be written to the stream.
    return png.writeImageToStream (image, stream);
}

} // namespace brevane::render
