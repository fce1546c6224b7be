#include "text/ReplacementText.h"

#include "platform/CodePoints.h"

namespace {

// The characters of a replacement with their bytes; a line end is one character '\n'.
struct TChar {
    char32_t Cp;
    std::string_view Bytes;
};

// Example: "a\r\nb" gives 'a', '\n' with the two bytes CR LF, and 'b'. Other bytes are decoded by
// points, whose returned count is the character's length.
std::vector<TChar> CharsOf(std::string_view text, const TCodePoints& points) {
    std::vector<TChar> chars;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n;
        if (text[i] == '\r' || text[i] == '\n') {
            n = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            cp = '\n';
        } else {
            n = points.Decode(text, i, cp);
        }
        chars.push_back({cp, text.substr(i, n)});
        i += n;
    }
    return chars;
}

bool IsDigit(char32_t cp) {
    return cp >= '0' && cp <= '9';
}

} // namespace

// Merging into the last part keeps literal text, such as "$" from "$$" and the letters after it,
// in a single part.
void TReplacementText::AddBytes(std::string_view bytes) {
    if (!FParts.empty() && FParts.back().Kind == TPart::TKind::Bytes) {
        FParts.back().Bytes.append(bytes);
    } else {
        FParts.push_back({TPart::TKind::Bytes, std::string(bytes), 0});
    }
}

void TReplacementText::AddLineEnd() {
    FParts.push_back({TPart::TKind::LineEnd, {}, 0});
    FHoldsLineEnd = true;
}

void TReplacementText::AddGroup(std::size_t group) {
    FParts.push_back({TPart::TKind::Group, {}, group});
    FHoldsGroup = true;
}

// Example: "x\r\ny\n" gives Bytes "x", LineEnd, Bytes "y", LineEnd; CR LF counts as one line end,
// not two.
TReplacementText TReplacementText::Literal(std::string_view text) {
    TReplacementText result;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\r' && text[i] != '\n') {
            ++i;
            continue;
        }
        result.AddBytes(text.substr(run, i - run));
        result.AddLineEnd();
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        run = i;
    }
    if (run < text.size()) {
        result.AddBytes(text.substr(run));
    }
    return result;
}

TReplacementText TReplacementText::Regex(std::string_view text, const TCodePoints& points,
                                         const TGroups& groups) {
    const std::vector<TChar> chars = CharsOf(text, points);
    TReplacementText result;
    auto group = [&](std::size_t number, std::size_t at) {
        if (number > groups.Count) {
            throw TSyntaxError{at, "the expression has no group " + std::to_string(number)};
        }
        result.AddGroup(number);
    };
    const std::size_t n = chars.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].Cp;
        const char32_t next = i + 1 < n ? chars[i + 1].Cp : 0;
        if (c == '\n') {
            result.AddLineEnd();
        } else if (c == '$' && IsDigit(next)) {
            std::size_t number = 0;
            std::size_t j = i + 1;
            for (; j < n && IsDigit(chars[j].Cp); ++j) {
                number = number < 1000000 ? number * 10 + (chars[j].Cp - '0') : number;
            }
            group(number, i);
            // The loop's ++i then moves past the last digit.
            i = j - 1;
        } else if (c == '$' && next == '{') {
            std::size_t close = i + 2;
            while (close < n && chars[close].Cp != '}') {
                ++close;
            }
            if (close >= n) {
                throw TSyntaxError{i, "\"${\" has no closing \"}\""};
            }
            std::u32string name;
            // Only a non-empty, all-digit name is a number; six digits at most keeps the value at
            // 999999, and longer ones go to the name lookup.
            bool numeric = close > i + 2;
            for (std::size_t j = i + 2; j < close; ++j) {
                name.push_back(chars[j].Cp);
                numeric = numeric && IsDigit(chars[j].Cp);
            }
            if (numeric && name.size() <= 6) {
                std::size_t number = 0;
                for (const char32_t d : name) {
                    number = number * 10 + (d - '0');
                }
                group(number, i);
            } else {
                // An empty name, as in "${}", or an expression without a name lookup, counts as no
                // such group.
                const int index = name.empty() || !groups.Named ? -1 : groups.Named(name);
                if (index < 0) {
                    throw TSyntaxError{i, "the expression has no group of this name"};
                }
                result.AddGroup(static_cast<std::size_t>(index));
            }
            i = close;
        } else if (c == '$' && (next == '$' || next == '&')) {
            if (next == '$') {
                result.AddBytes("$");
            } else {
                result.AddGroup(0);
            }
            ++i;
        } else if (c == '\\' && IsDigit(next)) {
            group(next - '0', i);
            ++i;
        } else if (c == '\\' && (next == '\\' || next == '$')) {
            result.AddBytes(next == '\\' ? "\\" : "$");
            ++i;
        } else if (c == '\\' && next == 'n') {
            result.AddLineEnd();
            ++i;
        } else if (c == '\\' && next == 't') {
            result.AddBytes("\t");
            ++i;
        } else {
            // Any other character keeps its bytes as typed, so a lone "$" or "\x" stays in the
            // output as written.
            result.AddBytes(chars[i].Bytes);
        }
    }
    return result;
}
