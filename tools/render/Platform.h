// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What the renderer needs from the operating system beyond the framework: its arguments, its
// standard streams and replacing a file. On Windows the C library works in the system's code page
// and text mode, which would garble Unicode names and turn "\n" into "\r\n".
namespace brevane::render::platform
{

// The program's arguments (without its own name) as UTF-8, whatever the system's code page.
std::vector<std::string> arguments (int argc, char* argv[]);

// Standard output and error write the bytes they are given: "\n" stays "\n".
void useBinaryStandardStreams();

bool isTerminal (std::FILE* stream);

// Writes UTF-8 text; to a Windows console as the characters themselves, whatever its code page.
void write (std::FILE* stream, const std::string& utf8);

// Moves `from` over `to` in one step, replacing `to` if it exists: readers see the old file or
// the new one, never half of either. Both names are UTF-8. Empty, or the system's reason.
std::string replaceFile (const std::string& from, const std::string& to);

} // namespace brevane::render::platform
