// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Platform.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <fcntl.h>
 #include <io.h>
 #include <shellapi.h> // after windows.h, which it needs
#else
 #include <unistd.h>
#endif

namespace brevane::render::platform
{

#if defined(_WIN32)

namespace
{
std::wstring wide (const std::string& utf8)
{
    // MultiByteToWideChar treats a zero input length as a failure, so an empty string returns here
    // instead.
    if (utf8.empty())
        return {};
    // The function is called twice: first with no buffer to learn the UTF-16 length, then to fill
    // a string of exactly that length.
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), static_cast<int> (utf8.size()), nullptr, 0);
    std::wstring result (static_cast<size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.data(), static_cast<int> (utf8.size()), result.data(), length);
    return result;
}

std::string narrow (const wchar_t* text)
{
    // With −1 the input is read up to its NUL and the count includes the NUL. So 1 means an empty
    // string and 0 means the conversion failed.
    const int length = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string result (static_cast<size_t> (length), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.pop_back(); // the terminating NUL
    return result;
}

std::string describe (DWORD code)
{
    wchar_t* message = nullptr;
    FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                    nullptr, code, 0, reinterpret_cast<wchar_t*> (&message), 0, nullptr);
    // FormatMessageW allocates the buffer itself, so it is released with LocalFree once it has
    // been converted.
    std::string text = message != nullptr ? narrow (message) : std::string();
    LocalFree (message);
    // Trailing line breaks, spaces and the full stop are cut so the text reads well after "cannot
    // write …: ". For example, "Access is denied.\r\n" becomes "Access is denied".
    while (! text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // If no text could be had, the numeric code is reported instead, e.g. "error 5".
    return text.empty() ? "error " + std::to_string (code) : text;
}

HANDLE consoleOf (std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE> (_get_osfhandle (_fileno (stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console, so a stream redirected to a file or pipe gives
    // null and takes the byte path.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode (handle, &mode) != 0 ? handle : nullptr;
}
} // namespace

std::vector<std::string> arguments (int, char*[])
{
    // argv is in the system's code page: a name it cannot spell would arrive as question marks.
    std::vector<std::string> result;
    int count = 0;
    // The wide command line is split again because argv has already been narrowed to the code
    // page. If splitting fails, no arguments are returned.
    if (auto** list = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        // Entry 0 is the program's own name, so it is skipped.
        for (int i = 1; i < count; ++i)
            result.push_back (narrow (list[i]));
        LocalFree (list);
    }
    return result;
}

void useBinaryStandardStreams()
{
    // Flushing first lets anything already buffered go out under the mode it was written in.
    std::fflush (stdout);
    std::fflush (stderr);
    _setmode (_fileno (stdout), _O_BINARY);
    _setmode (_fileno (stderr), _O_BINARY);
}

// This is true only for a console, not for a redirected stream.
bool isTerminal (std::FILE* stream) { return consoleOf (stream) != nullptr; }

void write (std::FILE* stream, const std::string& utf8)
{
    if (auto console = consoleOf (stream))
    {
        // WriteConsoleW bypasses the C stream, so its buffer is flushed first to keep earlier
        // output ahead of this text.
        std::fflush (stream);
        const auto text = wide (utf8);
        DWORD written = 0;
        WriteConsoleW (console, text.data(), static_cast<DWORD> (text.size()), &written, nullptr);
        return;
    }
    // Without a console the UTF-8 bytes go out unchanged. Flushing keeps them in order with any
    // text sent straight to the console.
    std::fwrite (utf8.data(), 1, utf8.size(), stream);
    std::fflush (stream);
}

std::string replaceFile (const std::string& from, const std::string& to)
{
    // rename() on Windows refuses an existing target; this replaces it in one step.
    if (MoveFileExW (wide (from).c_str(), wide (to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return describe (GetLastError());
    return {};
}

#else

std::vector<std::string> arguments (int argc, char* argv[])
{
    // argv[0] is skipped. With argc 0 both ends are argv, so the list is empty.
    return std::vector<std::string> (argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

void useBinaryStandardStreams() {}

// This is true only when the descriptor is a terminal; files and pipes give false.
bool isTerminal (std::FILE* stream) { return isatty (fileno (stream)) != 0; }

void write (std::FILE* stream, const std::string& utf8)
{
    std::fwrite (utf8.data(), 1, utf8.size(), stream);
    std::fflush (stream);
}

std::string replaceFile (const std::string& from, const std::string& to)
{
    // rename swaps the target in one step when both names are on the same file system, which holds
    // for a temporary file created beside its target.
    if (std::rename (from.c_str(), to.c_str()) != 0)
        return std::strerror (errno);
    return {};
}

#endif

} // namespace brevane::render::platform
