#pragma once

#include <cstdio>
#include <string>

// The line at the bottom of a terminal that tells where the walk is. It is drawn over itself
// (carriage return and erase to the end of the line), cut to the terminal's width so that it
// never wraps, and erased while another line is printed to the same terminal, so that no
// output line ever holds a piece of it. Without a terminal it draws nothing.
class TProgressLine {
public:
    // terminal: where to draw, or nullptr for no progress line at all.
    explicit TProgressLine(std::FILE* terminal) : FTerminal(terminal) {}
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // Whether stream shows on a terminal that can erase a line (TerminalTakesSequences: on
    // POSIX systems TERM unset, empty or "dumb" counts as none).
    static bool IsCapableTerminal(std::FILE* stream);

    // Shows text (a path, quoted as ShellQuote.h writes it); drawn at most a few times a
    // second, the latest text each time.
    void Show(const std::string& text);
    // Erases the line before another line is printed, and draws it again afterwards.
    void Hide();
    void Restore();
    // Erases the line for good.
    void End();

private:
    void Draw();
    void Erase();

    std::FILE* FTerminal;
    std::string FText;
    bool FDrawn = false;
    long long FLastDrawMs = -1;
};
