/*
 * Answers questions about the terminal behind a stdio stream, and decodes, measures and tests
 * characters by the current C locale.
 */
#include "platform/Terminal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

#include "platform/CodePage.h"

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

// The stream is ignored; only TERM decides, and an unset, empty or "dumb" TERM means no escape
// sequences.
bool TerminalTakesSequences(std::FILE*) {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // 80 when the ioctl fails, as for a file or pipe, or when it reports zero columns.
    return 80;
}

int DisplayWidth(char32_t character) {
    // wcwidth gives -1 for a character with no width, which is clamped to 0.
    return std::max(0, ::wcwidth(static_cast<wchar_t>(character)));
}

const TCodePage& TerminalCodePage() {
    return TCodePage::FromLocale();
}

std::size_t TerminalCharacter(std::string_view text, char32_t& character) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    // A fresh state on each call, so no shift state carries over from one character to the next.
    const std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
    // Both error results, (size_t)-1 and (size_t)-2, exceed any size; empty text yields -2 and so
    // 0.
    if (length == 0 || length > text.size()) {
        return 0; // a NUL, or no whole character of the locale
    }
    character = static_cast<char32_t>(wide);
    return length;
}

bool IsPrintable(char32_t character) {
    return std::iswprint(static_cast<wint_t>(character)) != 0;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    // True only if every byte was accepted.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}
