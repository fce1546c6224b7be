#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TCodePoints;

// The characters of one text as the matching modes see them: the code page's characters
// (TCodePoints), where a line end of the line list (CR LF, a lone CR or a lone LF) is one
// character, '\n'. A match begins and ends only where a character begins (or at the end).
class TPageChars {
public:
    TPageChars(const TCodePoints& points, std::string_view text) : FPoints(points), FText(text) {}

    // The character at pos (< the size): its code point in cp, its length as the answer.
    std::size_t Decode(std::size_t pos, char32_t& cp) const;
    // Every character: cps their code points, offsets where each begins and then the size
    // (room for as many as the text has bytes, and one more offset). Answers how many. The
    // text must be shorter than 4 GiB.
    std::size_t DecodeAll(char32_t* cps, std::uint32_t* offsets) const;

    // Whether a character begins at pos (0 and the end included). Calls with positions that
    // do not decrease cost time linear in the text, in all.
    bool IsStart(std::size_t pos);
    // The character that ends at pos (> 0, a start).
    char32_t Before(std::size_t pos);
    // The character at pos (< the size).
    char32_t At(std::size_t pos) const;

private:
    // Where the character that holds pos begins.
    std::size_t StartOf(std::size_t pos);

    const TCodePoints& FPoints;
    std::string_view FText;
    std::size_t FKnownStart = 0; // a position known to begin a character
};

// The line end that a line end inside a replacement takes with --keep-line-ends: that of the
// line where the match begins; on a last line without one, that of the line before; in a
// text without any, LF. Calls with positions that do not decrease cost time linear in the
// text, in all.
class TLineEndOfLine {
public:
    explicit TLineEndOfLine(std::string_view text) : FText(text) {}
    std::string_view At(std::size_t pos);

private:
    std::string_view FText;
    std::size_t FFrom = 1; // positions from FFrom up to FEnd lie in one line (none yet)
    std::size_t FEnd = 0;
    std::string_view FLineEnd;
};
