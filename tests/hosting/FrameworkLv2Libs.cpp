// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 host libraries that the framework's LV2 hosting class uses, for the tests only.

#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
