#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCodePoints;

// A regular expression as the matching modes read it: the characters of the code page (a
// line end, CR LF or CR or LF, is one character '\n'), each with its bytes, so that the
// second byte of a double-byte character is never taken for a metacharacter.
struct TPatternChar {
    char32_t Cp;
    std::string_view Bytes; // in the pattern as typed
};

std::vector<TPatternChar> PatternChars(std::string_view pattern, const TCodePoints& points);

// The text a pattern matches when it is only that text: no metacharacter, or only
// metacharacters and other punctuation escaped with a backslash ("\$#\$", "a\.b"). Such a
// pattern is looked for byte for byte rather than by the regular expression library.
std::optional<std::string> LiteralOfPattern(const std::vector<TPatternChar>& chars);

// Bytes that every match of the pattern holds, as they stand in the page (the longest such
// run found outside groups); empty where none is sure. A page without them holds no match.
// Only characters whose bytes in any page of the code page are the same as in the pattern
// are taken: ASCII, and others where the code page writes each character one way only.
std::string RequiredBytes(const std::vector<TPatternChar>& chars, bool uniqueEncoding);
