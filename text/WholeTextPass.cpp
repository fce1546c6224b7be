#include "text/WholeTextPass.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/PairPass.h"
#include "text/Search.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The size of text split into lines and written out with CR LF after every line: every
// lone CR or LF grows by one byte, a last line without a line end by two.
std::size_t SizeWithCrLf(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t cr = 0;
    std::size_t lf = 0;
    std::size_t crLf = 0;
#if defined(__SSE2__)
    // Counted in byte lanes (a match subtracts -1), summed before a lane can overflow.
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    auto sum = [&](__m128i lanes) {
        const __m128i halves = _mm_sad_epu8(lanes, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    while (end - p >= 17) {
        __m128i crLanes = zero;
        __m128i lfLanes = zero;
        __m128i pairLanes = zero;
        for (int round = 0; round < 255 && end - p >= 17; ++round, p += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i isCr = _mm_cmpeq_epi8(block, crs);
            crLanes = _mm_sub_epi8(crLanes, isCr);
            lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(block, lfs));
            pairLanes = _mm_sub_epi8(pairLanes, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lfs)));
        }
        cr += sum(crLanes);
        lf += sum(lfLanes);
        crLf += sum(pairLanes);
    }
#endif
    for (; p < end; ++p) {
        cr += *p == '\r';
        lf += *p == '\n';
        crLf += *p == '\r' && p + 1 < end && p[1] == '\n';
    }
    std::size_t size = text.size() + cr + lf - 2 * crLf;
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        size += 2;
    }
    return size;
}

// Appends the whole lines of base[from, to) with CR LF after each; to begins a line or is
// the end of the text. Runs of lines that already end in CR LF go in as they are.
void AppendLines(std::string& out, const char* base, const char* from, const char* to,
                 const char* end) {
    const char* run = from;
    for (const char* p = from; p < to;) {
        const char* lone = FindLoneLineEnd(base, p, to);
        if (lone == to) {
            break;
        }
        out.append(run, static_cast<std::size_t>(lone - run));
        out.append("\r\n", 2);
        run = p = lone + 1;
    }
    out.append(run, static_cast<std::size_t>(to - run));
    if (to == end && to > from && to[-1] != '\r' && to[-1] != '\n') {
        out.append("\r\n", 2); // the last line had no line end
    }
}

} // namespace

bool ReplaceInText(std::string_view text, const TReplacePairs& pairs, const TCodePage& codePage,
                   std::string& out) {
    std::array<std::string_view, kPairCount> searches;
    std::array<std::size_t, kPairCount> next{};
    std::size_t count = 0;
    for (const TReplacePair& pair : pairs) {
        const std::string_view search = pair.Search;
        const auto known = searches.begin() + static_cast<std::ptrdiff_t>(count);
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
