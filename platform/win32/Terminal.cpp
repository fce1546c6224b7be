/*
 * Tells the program what it needs about a standard stream on Windows: whether it is a console, how
 * wide its window is, whether it takes escape sequences, and how many columns each character fills
 * and whether it is printable. Text reaches a console through WriteConsoleW as UTF-16, so the
 * console's own code page never matters. Any other stream gets the UTF-8 bytes unchanged, which is
 * why the terminal code page reported is UTF-8.
 */
#include "platform/Terminal.h"

#include <io.h>

#include "platform/CodePage.h"
#include "platform/Utf8.h"
#include "platform/win32/Native.h"

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
    // _get_osfhandle gives -1 for a stream with no handle; GetConsoleMode succeeds only on a
    // console, so a file or pipe yields null.
    const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
    DWORD mode = 0;
    const auto console = reinterpret_cast<HANDLE>(handle);
    return handle != -1 && ::GetConsoleMode(console, &mode) ? console : nullptr;
}

struct TRange {
    char32_t First;
    char32_t Last;
};

// Characters a console shows two columns wide: East Asian wide and full-width ones.
constexpr TRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

} // namespace

bool IsTerminal(std::FILE* stream) {
    return ConsoleOf(stream) != nullptr;
}

bool TerminalTakesSequences(std::FILE* stream) {
    const HANDLE console = ConsoleOf(stream);
    DWORD mode = 0;
    if (console == nullptr || !::GetConsoleMode(console, &mode)) {
        return false;
    }
    // Escape processing is switched on when it is not on yet; false when the console refuses it.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::size_t TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = ConsoleOf(stream);
    if (console != nullptr && ::GetConsoleScreenBufferInfo(console, &info)) {
        // Width of the visible window, not of the screen buffer: Left 0 and Right 119 give 120.
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) {
            return static_cast<std::size_t>(columns);
        }
    }
    // Not a console, or no usable size: 80 columns.
    return 80;
}

int DisplayWidth(char32_t character) {
    // C0 and C1 control characters take no column.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
        return 0;
    }
    // Nothing below U+0300 is wide or combining, so the table and the system lookup are skipped.
    if (character < 0x300) {
        return 1;
    }
    for (const TRange& range : kWide) {
        if (character >= range.First && character <= range.Last) {
            return 2;
        }
    }
    // GetStringTypeW is given one UTF-16 unit, so combining marks are recognised only below
    // U+10000; others count as one column.
    if (character < 0x10000) {
        const wchar_t unit = static_cast<wchar_t>(character);
        WORD type = 0;
        if (::GetStringTypeW(CT_CTYPE3, &unit, 1, &type) && (type & C3_NONSPACING) != 0) {
            return 0; // a combining mark
        }
    }
    return 1;
}

const TCodePage& TerminalCodePage() {
    static const TCodePage utf8("UTF-8");
    return utf8;
}

std::size_t TerminalCharacter(std::string_view text, char32_t& character) {
    const std::size_t length = DecodeUtf8(text, character);
    // A decoding failure and a NUL character both give length 0.
    return length == 0 || character == 0 ? 0 : length;
}

bool IsPrintable(char32_t character) {
    // Surrogates and values past U+10FFFF are never printable; below U+10000 the system's tables
    // decide, and above it every character counts as printable.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF)) {
        return false;
    }
    if (character < 0x10000) {
        const wchar_t unit = static_cast<wchar_t>(character);
        WORD type = 0;
        return ::GetStringTypeW(CT_CTYPE1, &unit, 1, &type) && (type & C1_DEFINED) != 0 &&
               (type & C1_CNTRL) == 0;
    }
    return true;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    // What went through the stream before goes out first.
    std::fflush(stream);
    const std::wstring wide = WideText(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        // At most 16384 units per call; done advances by what was actually written, and a write of
        // nothing ends with false instead of looping.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}
