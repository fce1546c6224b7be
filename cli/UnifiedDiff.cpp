/*
 * Builds a git-style patch for one file from its old and new bytes. Split cuts each text into
 * LF-ended lines. Marked turns the runs from DiffLines into one list of ' ', '-' and '+' lines,
 * each with its old and new line number. UnifiedDiff writes the headers, then groups that list
 * into hunks with up to kContext unchanged lines around each change. PatchQuoted quotes the names
 * in the headers, and PatchPath turns a path into the relative, '/'-joined form that UnifiedDiff
 * takes as its path.
 */
#include "cli/UnifiedDiff.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "text/LineDiff.h"

namespace {

// Unchanged lines shown before and after each change; two changes with at most 2 * kContext
// unchanged lines between them share one hunk.
constexpr std::size_t kContext = 3;

// A file's lines as a patch sees them: split after every LF, each kept without it; the last
// one may lack its LF.
struct TSplit {
    std::vector<std::string_view> Lines;
    bool LastEnded = true; // the last line ends with LF (true for an empty file)
};

// Example: "a\nb" gives ["a", "b"] with LastEnded false; "a\n" gives ["a"] with LastEnded true,
// with no empty line after the last LF; "" gives no lines.
TSplit Split(std::string_view text) {
    TSplit split;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            split.Lines.push_back(text.substr(at));
            split.LastEnded = false;
            break;
        }
        split.Lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return split;
}

// The kinds of line end a text holds, as a set of bits.
enum : unsigned { kCrLf = 1, kLf = 2, kCr = 4 };

// A CR followed by LF counts only as CR LF, and the LF is skipped so it is not also counted as LF;
// a CR anywhere else counts as CR. Example: "x\r\ny\n" gives kCrLf | kLf = 3, and a text with no
// line end gives 0.
unsigned LineEnds(std::string_view text) {
    unsigned kinds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
            kinds |= pair ? kCrLf : kCr;
            i += pair ? 1 : 0;
        } else if (text[i] == '\n') {
            kinds |= kLf;
        }
    }
    return kinds;
}

// Names the set bits in the fixed order CR LF, LF, CR, joined by " and ". Example: 3 gives "CR LF
// and LF", and 0 gives an empty text.
std::string KindsText(unsigned kinds) {
    std::string text;
    for (const auto& [bit, name] : {std::pair{kCrLf, "CR LF"}, {kLf, "LF"}, {kCr, "CR"}}) {
        if ((kinds & bit) != 0) {
            text += text.empty() ? "" : " and ";
            text += name;
        }
    }
    return text;
}

// One line of the diff: its mark and its text.
struct TLine {
    char Mark;
    std::string_view Text;
    std::size_t Before = 0; // its number in the old lines (of the next old line, for '+')
    std::size_t After = 0;
    bool Unended; // the file's last line, without LF
};

// start is the zero-based place of the hunk's first line. Example: Range(4, 3) gives "5,3";
// Range(4, 1) gives "5", because a count of one is left out; Range(4, 0) gives "4,0".
std::string Range(std::size_t start, std::size_t count) {
    // An empty range names the line before it, as diff does.
    const std::size_t first = count == 0 ? start : start + 1;
    std::string range = std::to_string(first);
    if (count != 1) {
        // Two appends: GCC 12 at -O3 warns (-Wrestrict) about `"," + std::to_string(count)`.
        range += ',';
        range += std::to_string(count);
    }
    return range;
}

// b and a are the next old and new line: a Same line advances both, a Removed line only b and an
// Added line only a. The runs must therefore cover both line lists exactly. Before and After are
// left at 0 here and filled in after the reordering.
std::vector<TLine> Marked(const TSplit& old, const TSplit& now) {
    std::vector<TLine> lines;
    std::size_t b = 0;
    std::size_t a = 0;
    const auto oldUnended = [&](std::size_t i) {
        return !old.LastEnded && i + 1 == old.Lines.size();
    };
    const auto nowUnended = [&](std::size_t i) {
        return !now.LastEnded && i + 1 == now.Lines.size();
    };
    for (const TDiffRun& run : DiffLines(old.Lines, now.Lines)) {
        for (std::size_t i = 0; i < run.Count; ++i) {
            switch (run.Kind) {
            case TDiffRun::TKind::Same:
                // The same text, one with LF and one without, is a change for a patch.
                if (oldUnended(b) != nowUnended(a)) {
                    // Example: old "a\nb" against new "a\nb\n". DiffLines calls b Same, but here
                    // it becomes '-b' marked unended and '+b' not, so the patch adds the final LF.
                    lines.push_back({'-', old.Lines[b], 0, 0, oldUnended(b)});
                    lines.push_back({'+', now.Lines[a], 0, 0, nowUnended(a)});
                } else {
                    lines.push_back({' ', old.Lines[b], 0, 0, oldUnended(b)});
                }
                ++b;
                ++a;
                break;
            case TDiffRun::TKind::Removed:
                lines.push_back({'-', old.Lines[b], 0, 0, oldUnended(b)});
                ++b;
                break;
            case TDiffRun::TKind::Added:
                lines.push_back({'+', now.Lines[a], 0, 0, nowUnended(a)});
                ++a;
                break;
            }
        }
    }
    // Within a run of changes, removed lines come before added ones, as diff writes them.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t end = i;
        while (end < lines.size() && lines[end].Mark != ' ') {
            ++end;
        }
        // Same lines with different ends can leave a run ordered -, +, -, +; stable_partition
        // moves every '-' ahead and keeps the order within each mark.
        std::stable_partition(lines.begin() + static_cast<std::ptrdiff_t>(i),
                              lines.begin() + static_cast<std::ptrdiff_t>(end),
                              [](const TLine& line) { return line.Mark == '-'; });
        // A ' ' line gives an empty run (end == i) and is stepped over; otherwise the loop goes on
        // after the run.
        i = end == i ? i + 1 : end;
    }
    // Each line's place, counted afresh after the reordering.
    std::size_t before = 0;
    std::size_t after = 0;
    for (TLine& line : lines) {
        // Before counts every line but '+', and After every line but '-'. A '+' line therefore
        // carries the old number of the line after it, which Range needs when the old side of a
        // hunk is empty.
        line.Before = before;
        line.After = after;
        before += line.Mark != '+' ? 1 : 0;
        after += line.Mark != '-' ? 1 : 0;
    }
    return lines;
}

} // namespace

// Bytes 0x80 and above stay as they are. Only '"', '\\', bytes below 0x20 and 0x7F bring in the
// quotes. Example: a"b becomes "a\"b", quotes included.
std::string PatchQuoted(std::string_view name) {
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
    if (plain) {
        return std::string(name);
    }
    std::string quoted = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\a':
            quoted += "\\a";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\v':
            quoted += "\\v";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char octal[5];
                // A backslash, three octal digits and the terminator fill the five bytes. Example:
                // 0x1B becomes \033, and the largest, 0x7F, becomes \177.
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                quoted += octal;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

// Example: "/home/u/q/x" seen from "/home/u/p" shares two names, so one ".." goes before the rest,
// giving "../q/x"; seen from "/home/u/q" it gives "x". When either side is not absolute, path's
// own names are joined with '/'. ".." names are kept as they stand.
std::string PatchPath(std::string_view path, std::string_view workingDirectory,
                      bool backslashSeparates) {
    const auto isSeparator = [&](char c) { return c == '/' || (backslashSeparates && c == '\\'); };
    const auto names = [&](std::string_view text) {
        std::vector<std::string_view> parts;
        std::size_t at = 0;
        // Using at <= size lets the name after the last separator be taken. An empty part, from a
        // leading, trailing or doubled separator, is dropped like ".".
        while (at <= text.size()) {
            std::size_t end = at;
            while (end < text.size() && !isSeparator(text[end])) {
                ++end;
            }
            const std::string_view part = text.substr(at, end - at);
            if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            at = end + 1;
        }
        return parts;
    };
    // Absolute: starts with a separator, or with a drive ("C:") where backslash separates.
    const auto absolute = [&](std::string_view text) {
        return (!text.empty() && isSeparator(text[0])) ||
               (backslashSeparates && text.size() >= 2 && text[1] == ':');
    };
    std::vector<std::string_view> target = names(path);
    if (absolute(path) && absolute(workingDirectory)) {
        const std::vector<std::string_view> here = names(workingDirectory);
        // Example, where backslash separates: "C:\a\b" seen from "c:\a" shares "C:" and "a",
        // giving "b".
        const auto same = [&](std::string_view a, std::string_view b) {
            // Drive letters are one in either case.
            return a == b || (backslashSeparates && a.size() == 2 && b.size() == 2 && a[1] == ':' &&
                              b[1] == ':' && (a[0] | 0x20) == (b[0] | 0x20));
        };
        std::size_t shared = 0;
        while (shared < here.size() && shared < target.size() &&
               same(here[shared], target[shared])) {
            ++shared;
        }
        // One ".." for each name of the working directory after the shared ones.
        std::vector<std::string_view> relative(here.size() - shared, "..");
        relative.insert(relative.end(), target.begin() + static_cast<std::ptrdiff_t>(shared),
                        target.end());
        target = std::move(relative);
    }
    std::string joined;
    for (const std::string_view part : target) {
        joined += joined.empty() ? "" : "/";
        joined += part;
    }
    return joined;
}

// The three header lines are written even when before and after are the same; hunks are added only
// where lines change.
std::string UnifiedDiff(const std::string& path, std::string_view before, std::string_view after,
                        const std::function<std::string(std::string_view)>& shown, bool colour) {
    const TSplit old = Split(before);
    const TSplit now = Split(after);
    const char* bold = colour ? "\033[1m" : "";
    const char* red = colour ? "\033[31m" : "";
    const char* green = colour ? "\033[32m" : "";
    const char* cyan = colour ? "\033[36m" : "";
    const char* reset = colour ? "\033[m" : "";

    std::string out;
    const unsigned oldEnds = LineEnds(before);
    const unsigned newEnds = LineEnds(after);
    // The note appears only when both texts hold line ends and their sets differ. A file that
    // gains its first line end gets no note.
    if (oldEnds != newEnds && oldEnds != 0 && newEnds != 0) {
        out += "# " + PatchQuoted(path) + ": line ends " + KindsText(oldEnds) + " become " +
               KindsText(newEnds) + "\n";
    }
    const std::string oldName = PatchQuoted("a/" + path);
    const std::string newName = PatchQuoted("b/" + path);
    // A name with a space ends with a tab, so that patch does not take the space for its end.
    const char* tab = path.find(' ') != std::string::npos ? "\t" : "";
    out += std::string(bold) + "diff --git " + oldName + " " + newName + reset + "\n";
    out += std::string(bold) + "--- " + oldName + tab + reset + "\n";
    out += std::string(bold) + "+++ " + newName + tab + reset + "\n";

    const std::vector<TLine> lines = Marked(old, now);
    // Hunks: each change with up to three unchanged lines around it; changes that close
    // together share one hunk.
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].Mark == ' ') {
            ++i;
            continue;
        }
        // The hunk starts up to kContext lines before its first change. The previous hunk ended at
        // most kContext lines after its last change, and at least 2 * kContext + 1 unchanged lines
        // separate the two, so hunks never overlap.
        const std::size_t start = i >= kContext ? i - kContext : 0;
        std::size_t end = i;
        std::size_t sameRun = 0;
        // Extends end over changes and over runs of up to 2 * kContext unchanged lines, stopping
        // at the seventh unchanged line in a row. Example: changes at 10 and 17, with six
        // unchanged lines between, share a hunk; changes at 10 and 18 do not.
        for (std::size_t j = i; j < lines.size(); ++j) {
            sameRun = lines[j].Mark == ' ' ? sameRun + 1 : 0;
            if (sameRun > 2 * kContext) {
                break;
            }
            end = j + 1;
        }
        std::size_t trailing = 0;
        // Trims the unchanged tail to kContext lines. The bound end - i keeps the count from ever
        // reaching the change at i.
        while (trailing < end - i && lines[end - 1 - trailing].Mark == ' ') {
            ++trailing;
        }
        if (trailing > kContext) {
            end -= trailing - kContext;
        }
        std::size_t beforeCount = 0;
        std::size_t afterCount = 0;
        for (std::size_t j = start; j < end; ++j) {
            beforeCount += lines[j].Mark != '+';
            afterCount += lines[j].Mark != '-';
        }
        // The hunk head takes its line numbers from the hunk's first line, context included.
        out += std::string(cyan) + "@@ -" + Range(lines[start].Before, beforeCount) + " +" +
               Range(lines[start].After, afterCount) + " @@" + reset + "\n";
        for (std::size_t j = start; j < end; ++j) {
            const char* tint = lines[j].Mark == '-' ? red : lines[j].Mark == '+' ? green : "";
            out += tint;
            out += lines[j].Mark;
            if (colour) {
                // shown may change the bytes, so a coloured patch is only for reading.
                out += shown(lines[j].Text);
            } else {
                out += lines[j].Text;
            }
            // The reset follows only a tinted line. Without colour, tint is always empty and
            // nothing is added.
            out += *tint != '\0' ? reset : "";
            out += "\n";
            // The marker follows whichever line is the file's last without LF, context lines
            // included.
            if (lines[j].Unended) {
                out += "\\ No newline at end of file\n";
            }
        }
        i = end;
    }
    return out;
}
