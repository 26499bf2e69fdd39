// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzzes the parameter's text parsing on both ways in: a host's typed value (getValueForText,
// which the host then sets), and the width control's entry field (stringToVal and what Return
// does with it: keep the number characters, read, limit to 0..1, set). A block is played after
// each.
//
// Input: byte 0 gives the block length; the rest is the text, as UTF-8 when it is valid UTF-8,
// otherwise one character per byte.

#include "FuzzHarness.h"

#include "Controllers.h"

using namespace brevane_fuzz;

namespace
{
struct TextFixture
{
    Player player;
    WideSlider slider { player.processor.amountParam };
};

TextFixture& fixture()
{
    static TextFixture f;
    return f;
}

juce::String textFrom (const std::uint8_t* bytes, size_t length)
{
    const auto* chars = reinterpret_cast<const char*> (bytes);
    if (juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (length)))
        return juce::String::fromUTF8 (chars, static_cast<int> (length));

    std::vector<juce::juce_wchar> wide (bytes, bytes + length);
    wide.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (wide.data()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, size_t length);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, size_t length)
{
    if (length == 0)
        return 0;

    auto& f = fixture();
    auto& param = *f.player.processor.amountParam;
    const int blockLength = input[0];
    const auto text = textFrom (input + 1, length - 1);

    // A host that lets the user type a value parses it and sets what it gets, unchecked.
    const float parsed = param.getValueForText (text);
    static_cast<juce::AudioProcessorParameter&> (param).setValue (parsed);
    f.player.playAndCheck (blockLength);

    // The entry field: the control's own reading may give anything, what it writes may not.
    // Whether Return writes is decided by what the field holds (the field may not keep every
    // character it is given), not by the text that was put into it.
    static_cast<void> (f.slider.stringToVal (text));
    auto& field = const_cast<juce::TextEditor&> (f.slider.getEntryField());
    field.setText (text, false);
    const bool writes = field.getText().containsAnyOf (WideSlider::numberCharacters);
    const auto before = bitsOf (param.get());
    f.slider.textEditorReturnKeyPressed (field);
    if (writes && ! usable (param.get()))
        fail ("typed entry wrote a value outside 0..1", static_cast<double> (param.get()));
    if (! writes && bitsOf (param.get()) != before)
        fail ("typed entry with no number character changed the value", static_cast<double> (param.get()));
    f.player.playAndCheck (blockLength + 1);
    return 0;
}
