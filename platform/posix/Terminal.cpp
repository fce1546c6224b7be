#include "platform/Terminal.h"

#include <algorithm>
#include <cwchar>

#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

std::size_t TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

int DisplayWidth(wchar_t character) {
    return std::max(0, ::wcwidth(character));
}
