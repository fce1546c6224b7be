#include "cli/UnifiedDiff.h"

#include <algorithm>
#include <vector>

#include "text/LineDiff.h"

namespace {

constexpr std::size_t kContext = 3;

struct TSplit {
    std::vector<std::string_view> Lines;
    bool AllCrLf = true; // every line ended by CR LF
};

// The lines of text by the line rules: CR LF, a lone CR and a lone LF each end one.
TSplit Split(std::string_view text) {
    TSplit split;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            split.Lines.push_back(text.substr(at));
            split.AllCrLf = false;
            break;
        }
        split.Lines.push_back(text.substr(at, end - at));
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        split.AllCrLf = split.AllCrLf && crLf;
        at = end + (crLf ? 2 : 1);
    }
    return split;
}

// One line of the diff: its mark and its text.
struct TLine {
    char Mark;
    std::string_view Text;
    std::size_t Before; // its number in the old lines (of the next old line, for '+')
    std::size_t After;
};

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

} // namespace

std::string UnifiedDiff(const std::string& shownPath, std::string_view before,
                        std::string_view after,
                        const std::function<std::string(std::string_view)>& shown, bool colour) {
    const TSplit old = Split(before);
    const TSplit now = Split(after);
    const char* bold = colour ? "\033[1m" : "";
    const char* red = colour ? "\033[31m" : "";
    const char* green = colour ? "\033[32m" : "";
    const char* cyan = colour ? "\033[36m" : "";
    const char* reset = colour ? "\033[m" : "";

    std::string out;
    if (!old.AllCrLf && !old.Lines.empty()) {
        out += std::string(bold) + "(line ends become CR LF)" + reset + "\n";
    }
    out += std::string(bold) + "--- " + shownPath + reset + "\n";
    out += std::string(bold) + "+++ " + shownPath + reset + "\n";

    std::vector<TLine> lines;
    std::size_t b = 0;
    std::size_t a = 0;
    for (const TDiffRun& run : DiffLines(old.Lines, now.Lines)) {
        for (std::size_t i = 0; i < run.Count; ++i) {
            switch (run.Kind) {
            case TDiffRun::TKind::Same:
                lines.push_back({' ', old.Lines[b], b, a});
                ++b;
                ++a;
                break;
            case TDiffRun::TKind::Removed:
                lines.push_back({'-', old.Lines[b], b, a});
                ++b;
                break;
            case TDiffRun::TKind::Added:
                lines.push_back({'+', now.Lines[a], b, a});
                ++a;
                break;
            }
        }
    }
    // Hunks: each change with up to three unchanged lines around it; changes that close
    // together share one hunk.
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].Mark == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i >= kContext ? i - kContext : 0;
        std::size_t end = i;
        std::size_t sameRun = 0;
        for (std::size_t j = i; j < lines.size(); ++j) {
            sameRun = lines[j].Mark == ' ' ? sameRun + 1 : 0;
            if (sameRun > 2 * kContext) {
                break;
            }
            end = j + 1;
        }
        std::size_t trailing = 0;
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
        out += std::string(cyan) + "@@ -" + Range(lines[start].Before, beforeCount) + " +" +
               Range(lines[start].After, afterCount) + " @@" + reset + "\n";
        for (std::size_t j = start; j < end; ++j) {
            const char* tint = lines[j].Mark == '-' ? red : lines[j].Mark == '+' ? green : "";
            out += std::string(tint) + lines[j].Mark + shown(lines[j].Text) +
                   (*tint != '\0' ? reset : "") + "\n";
        }
        i = end;
    }
    return out;
}
