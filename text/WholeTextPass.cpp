/*
 * Keeps the next occurrence of each distinct usable search text and walks the nearest one each
 * time. The lines before the hit's line are copied by AppendLines, the hit's line runs through
 * ApplyPairs with all pairs, and each search that falls behind the lines written is searched again
 * from there.
 */
#include "text/WholeTextPass.h"

#include <algorithm>
#include <array>

#include "text/CrLfLines.h"
#include "text/PairPass.h"
#include "text/Search.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

} // namespace

bool ReplaceInText(std::string_view text, const TReplacePairs& pairs, const TCodePage& codePage,
                   std::string& out) {
    std::array<std::string_view, kPairCount> searches;
    std::array<std::size_t, kPairCount> next{};
    std::size_t count = 0;
    for (const TReplacePair& pair : pairs) {
        const std::string_view search = pair.Search;
        const auto known = searches.begin() + static_cast<std::ptrdiff_t>(count);
        // Empty searches, those holding CR or LF, and duplicates get no position, but every pair
        // still reaches PreparePairs.
        if (search.empty() || search.find_first_of("\r\n") != npos ||
            std::find(searches.begin(), known, search) != known) {
            continue;
        }
        searches[count] = search;
        next[count] = FindBytes(text, search);
        ++count;
    }
    auto nearest = [&] {
        std::size_t hit = npos;
        for (std::size_t k = 0; k < count; ++k) {
            hit = std::min(hit, next[k]);
        }
        return hit;
    };
    std::size_t hit = nearest();
    // If nothing occurs, out is left untouched and no pairs are prepared.
    if (hit == npos) {
        return false;
    }

    const TPreparedPairs prepared = PreparePairs(pairs, codePage);
    TLineScratch scratch;
    out.clear();
    out.reserve(SizeWithCrLf(text));
    const char* const base = text.data();
    const char* const end = base + text.size();
    const char* done = base; // the lines before done are in out
    while (hit != npos) {
        const char* const at = base + hit;
        const char* lineStart = at;
        // The line start is looked for only back to done, since the lines before it are already in
        // out.
        while (lineStart > done && lineStart[-1] != '\n' && lineStart[-1] != '\r') {
            --lineStart;
        }
        const char* const lineEnd = FindLineEnd(at, end);
        AppendLines(out, base, done, lineStart, end);
        bool changed = false;
        out.append(ApplyPairs({lineStart, static_cast<std::size_t>(lineEnd - lineStart)}, prepared,
                              codePage, scratch, changed));
        out.append("\r\n", 2);
        done = SkipLineEnd(lineEnd, end);
        const std::size_t from = static_cast<std::size_t>(done - base);
        // Only positions now behind from are searched again. For example, two hits inside the
        // rewritten line both fall behind and move forward, so the line is rewritten once.
        for (std::size_t k = 0; k < count; ++k) {
            if (next[k] < from) {
                next[k] = FindBytes(text, searches[k], from);
            }
        }
        hit = nearest();
    }
    AppendLines(out, base, done, end, end);
    return true;
}
