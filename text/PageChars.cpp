#include "text/PageChars.h"

#include "platform/CodePoints.h"
#include "text/Search.h"

std::size_t TPageChars::Decode(std::size_t pos, char32_t& cp) const {
    const char b = FText[pos];
    if (b == '\r' || b == '\n') {
        cp = '\n';
        return b == '\r' && pos + 1 < FText.size() && FText[pos + 1] == '\n' ? 2 : 1;
    }
    return FPoints.Decode(FText, pos, cp);
}

std::size_t TPageChars::StartOf(std::size_t pos) {
    std::size_t safe = FPoints.SafeStartBefore(FText, pos);
    // The code page's characters begin there; of a CR LF only the CR begins one here.
    if (safe > 0 && FText[safe] == '\n' && FText[safe - 1] == '\r') {
        --safe;
    }
    std::size_t start = FKnownStart <= pos && FKnownStart > safe ? FKnownStart : safe;
    while (true) {
        char32_t cp;
        const std::size_t n = Decode(start, cp);
        if (start + n > pos) {
            break;
        }
        start += n;
    }
    FKnownStart = start;
    return start;
}

bool TPageChars::IsStart(std::size_t pos) {
    return pos == 0 || pos >= FText.size() || StartOf(pos) == pos;
}

char32_t TPageChars::Before(std::size_t pos) {
    char32_t cp;
    Decode(StartOf(pos - 1), cp);
    return cp;
}

char32_t TPageChars::At(std::size_t pos) const {
    char32_t cp;
    Decode(pos, cp);
    return cp;
}

std::string_view TLineEndOfLine::At(std::size_t pos) {
    if (pos >= FFrom && pos <= FEnd) {
        return FLineEnd;
    }
    const char* const base = FText.data();
    const char* const end = base + FText.size();
    const std::size_t lineEnd = static_cast<std::size_t>(FindLineEnd(base + pos, end) - base);
    if (lineEnd < FText.size()) {
        FLineEnd = FText[lineEnd] == '\n'                                     ? "\n"
                   : lineEnd + 1 < FText.size() && FText[lineEnd + 1] == '\n' ? "\r\n"
                                                                              : "\r";
        FFrom = pos;
        FEnd = lineEnd;
        return FLineEnd;
    }
    // The last line, without a line end: the one before it lends its own.
    std::size_t start = pos;
    while (start > 0 && FText[start - 1] != '\n' && FText[start - 1] != '\r') {
        --start;
    }
    if (start == 0) {
        FLineEnd = "\n";
    } else if (FText[start - 1] == '\r') {
        FLineEnd = "\r";
    } else {
        FLineEnd = start >= 2 && FText[start - 2] == '\r' ? "\r\n" : "\n";
    }
    FFrom = start;
    FEnd = FText.size();
    return FLineEnd;
}
