// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the leak checker of the sanitizer build (make asan) is not to report in the test program.
// The framework's LV2 host carries its own copy of lilv, which loses a few hundred small blocks
// each time the host's plug-in world is loaded again (the list of plug-in classes, and the LV2
// path it was given). That is the test's host, not the plug-in: the plug-in's own leaks are still
// reported, in the test program and in the VST2 host alike.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_load_plugin_classes\n"
           "leak:lilv_world_set_option\n";
}
