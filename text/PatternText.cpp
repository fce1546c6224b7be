/*
 * Splits a regular-expression pattern into characters and reads two facts from them. PatternChars
 * decodes by the code page, folding CR LF, a lone CR and a lone LF into one '\n' that keeps its
 * bytes; the other two functions take that list. LiteralOfPattern gives the plain text a pattern
 * stands for when it has no unescaped metacharacter. RequiredBytes gives the longest byte run
 * outside groups that any match must hold, or nothing when the pattern is too involved to follow.
 */
#include "text/PatternText.h"

#include "platform/CodePoints.h"

namespace {

bool IsMeta(char32_t c) {
    switch (c) {
    case '\\':
    case '^':
    case '$':
    case '.':
    case '|':
    case '?':
    case '*':
    case '+':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Punctuation that a backslash makes literal: the metacharacters and ASCII punctuation that
// has no escape of its own (\< \> \` \' are word and buffer assertions).
bool IsLiteralEscape(char32_t c) {
    // Space counts as escapable. Letters and digits are excluded because they begin escapes such
    // as \d or \1, and so are controls and non-ASCII.
    if (c == ' ') {
        return true;
    }
    if (c < 0x21 || c > 0x7E || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
        (c >= 'A' && c <= 'Z')) {
        return false;
    }
    return c != '<' && c != '>' && c != '`' && c != '\'';
}

bool IsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::vector<TPatternChar> PatternChars(std::string_view pattern, const TCodePoints& points) {
    std::vector<TPatternChar> chars;
    for (std::size_t i = 0; i < pattern.size();) {
        char32_t cp;
        std::size_t n;
        if (pattern[i] == '\r' || pattern[i] == '\n') {
            cp = '\n';
            // For "\r\n", the single character '\n' keeps both bytes in Bytes.
            n = pattern[i] == '\r' && i + 1 < pattern.size() && pattern[i + 1] == '\n' ? 2 : 1;
        } else {
            n = points.Decode(pattern, i, cp);
        }
        chars.push_back({cp, pattern.substr(i, n)});
        i += n;
    }
    return chars;
}

std::optional<std::string> LiteralOfPattern(const std::vector<TPatternChar>& chars) {
    if (chars.empty()) {
        return std::nullopt;
    }
    std::string literal;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].Cp;
        if (c == '\\' && i + 1 < chars.size() && IsLiteralEscape(chars[i + 1].Cp)) {
            // The escaped character is ASCII punctuation or space, so one byte holds it: "a\.b"
            // gives "a.b", while "a.b" gives nothing. A trailing lone backslash falls to IsMeta
            // and gives nothing.
            literal.push_back(static_cast<char>(chars[++i].Cp));
        } else if (IsMeta(c)) {
            return std::nullopt;
        } else if (c == '\n') {
            // A CR LF of the pattern becomes a single LF here.
            literal.push_back('\n');
        } else {
            literal.append(chars[i].Bytes);
        }
    }
    return literal;
}

std::string RequiredBytes(const std::vector<TPatternChar>& chars, bool uniqueEncoding) {
    std::string best;
    std::string current;
    std::size_t lastLength = 0; // bytes of the last character of current
    // close keeps the longer of best and current and starts a fresh run; lastLength lets a
    // quantifier take back only its own character.
    auto close = [&] {
        if (current.size() > best.size()) {
            best = current;
        }
        current.clear();
        lastLength = 0;
    };
    auto dropLast = [&] {
        current.resize(current.size() - lastLength);
        close();
    };
    auto add = [&](std::string_view bytes) {
        current.append(bytes);
        lastLength = bytes.size();
    };
    const std::size_t n = chars.size();
    auto at = [&](std::size_t i) { return i < n ? chars[i].Cp : char32_t(0); };
    int depth = 0;
    for (std::size_t i = 0; i < n;) {
        const char32_t c = chars[i].Cp;
        if (c == '\\') {
            const char32_t d = at(i + 1);
            if (d == 'Q' || d == 'E') {
                return {}; // quoted text: not worth following
            }
            // Escaped literals count only outside groups, like plain characters.
            if (IsLiteralEscape(d)) {
                if (depth == 0) {
                    add(chars[i + 1].Bytes);
                }
                i += 2;
                continue;
            }
            // A class, an assertion, a back-reference or a character by number, with what
            // it takes after it.
            close();
            i += 2;
            // Skips names and numbers that follow, as in \x{41} or \k<name>; letters right after
            // such an escape are never counted.
            while (i < n && (IsAsciiAlnum(at(i)) || at(i) == '{' || at(i) == '}' || at(i) == '<' ||
                             at(i) == '>' || at(i) == '\'')) {
                ++i;
            }
            continue;
        }
        if (c == '(') {
            if (at(i + 1) == '*') {
                return {}; // a verb such as (*ACCEPT) may end the match early
            }
            if (at(i + 1) == '?') {
                const char32_t k = at(i + 2);
                // (?<= and (?<! pass as plain groups, as does (?<name>.
                const bool plain = k == ':' || k == '=' || k == '!' || k == '>' || k == '|' ||
                                   k == 'P' || k == '\'' || (k == '<' && at(i + 3) != 0);
                if (k == '#') {
                    while (i < n && at(i) != ')') {
                        ++i;
                    }
                    close();
                    ++i;
                    continue;
                }
                if (!plain) {
                    return {}; // options such as (?i), recursion, conditions
                }
            }
            // Anything inside a group may be optional or alternated, so a depth above 0 adds
            // nothing.
            close();
            ++depth;
            ++i;
            continue;
        }
        if (c == ')') {
            close();
            --depth;
            ++i;
            continue;
        }
        if (c == '[') {
            std::size_t j = i + 1;
            if (at(j) == '^') {
                ++j;
            }
            // A ']' right after '[' or '[^' is a member, not the end of the class.
            if (at(j) == ']') {
                ++j;
            }
            while (j < n && at(j) != ']') {
                if (at(j) == '\\') {
                    j += 2;
                } else if (at(j) == '[' &&
                           (at(j + 1) == ':' || at(j + 1) == '.' || at(j + 1) == '=')) {
                    const char32_t kind = at(j + 1);
                    j += 2;
                    while (j < n && !(at(j) == kind && at(j + 1) == ']')) {
                        ++j;
                    }
                    j += 2;
                } else {
                    ++j;
                }
            }
            close();
            i = j + 1;
            continue;
        }
        if (c == '|') {
            // Alternation at the top level means no byte is required.
            if (depth == 0) {
                return {};
            }
            ++i;
            continue;
        }
        if (c == '?' || c == '*') {
            // The quantified character may be absent: in "ab?c", b is dropped and "a" is closed,
            // so "c" starts a new run.
            dropLast();
            ++i;
            continue;
        }
        if (c == '{') {
            dropLast();
            while (i < n && at(i) != '}') {
                ++i;
            }
            ++i;
            continue;
        }
        // '+' keeps its character, which occurs at least once, but the run ends because repeats
        // may follow.
        if (c == '+' || c == '.' || c == '^' || c == '$' || c == '\n') {
            close();
            ++i;
            continue;
        }
        if (depth == 0) {
            // Non-ASCII characters count only with uniqueEncoding; otherwise they end the run.
            if (c < 0x80 || uniqueEncoding) {
                add(chars[i].Bytes);
            } else {
                close();
            }
        }
        ++i;
    }
    // Example: "ab+c?de" closes "ab" at '+' and drops c; "de" is not longer, so the answer is
    // "ab".
    close();
    return best;
}
