/*
 * Draws a throttled status line on a terminal, fitted to its width. Show records the newest text
 * and draws at most every 250 ms. Hide and Restore erase the line and draw it again around other
 * output, and End erases it and forgets the text. FDrawn tracks whether the line is on screen.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <chrono>

#include "cli/ShellQuote.h"
#include "platform/Terminal.h"

namespace {

constexpr long long kDrawIntervalMs = 250;
constexpr const char* kEraseLine = "\r\033[K";

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The longest start of text that takes fewer than columns cells, so that the cursor never
// reaches the last column and the line never wraps.
std::string FittedTo(const std::string& text, std::size_t columns) {
    std::size_t pos = 0;
    std::size_t used = 0;
    while (pos < text.size()) {
        char32_t character = 0;
        std::size_t length = TerminalCharacter(std::string_view(text).substr(pos), character);
        int width = 1;
        if (length == 0) {
            // Escaped text is printable, so this is no more than a stray byte.
            length = 1;
        } else {
            width = DisplayWidth(character);
        }
        // The extra cell keeps one column free. With 80 columns at most 79 cells are used, and a
        // two-cell character that would reach the 80th is cut.
        if (used + static_cast<std::size_t>(width) + 1 > columns) {
            break;
        }
        used += static_cast<std::size_t>(width);
        pos += length;
    }
    return text.substr(0, pos);
}

} // namespace

bool TProgressLine::IsCapableTerminal(std::FILE* stream) {
    return IsTerminal(stream) && TerminalTakesSequences(stream);
}

void TProgressLine::Show(const std::string& text) {
    if (FTerminal == nullptr) {
        return;
    }
    // The text is kept even when drawing is skipped, so the next draw or Restore shows the newest
    // one. FLastDrawMs starts at -1, so the first Show draws at once.
    FText = text;
    const long long now = NowMs();
    if (FLastDrawMs >= 0 && now - FLastDrawMs < kDrawIntervalMs) {
        return;
    }
    FLastDrawMs = now;
    Draw();
}

void TProgressLine::Hide() {
    if (FDrawn) {
        Erase();
    }
}

void TProgressLine::Restore() {
    if (FTerminal != nullptr && !FText.empty() && !FDrawn) {
        Draw();
    }
}

void TProgressLine::End() {
    Hide();
    FText.clear();
}

void TProgressLine::Draw() {
    // Escaping comes before fitting, so the width is measured on what is actually printed.
    const std::string shown = FittedTo(ShellEscaped(FText), TerminalColumns(FTerminal));
    std::fputs(kEraseLine, FTerminal);
    WriteText(FTerminal, shown);
    std::fflush(FTerminal);
    FDrawn = true;
}

void TProgressLine::Erase() {
    std::fputs(kEraseLine, FTerminal);
    std::fflush(FTerminal);
    FDrawn = false;
}
