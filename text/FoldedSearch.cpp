#include "text/FoldedSearch.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePoints.h"

namespace {

// A run this long is rare enough in a page that looking further buys nothing, and it bounds
// the comparisons made at each place where its first and last byte agree.
constexpr std::size_t kLongestRun = 32;

bool AgreesAt(const char* at, const TFoldedRun& run) {
    for (std::size_t i = 0; i < run.Bytes.size(); ++i) {
        if (static_cast<char>(at[i] | run.Mask[i]) != run.Bytes[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

TFoldedRun MakeFoldedRun(std::string_view upper, const TCodePoints& points) {
    TFoldedRun best;
    TFoldedRun current;
    auto close = [&] {
        if (current.Bytes.size() > best.Bytes.size()) {
            best = current;
        }
        current = {};
    };
    for (std::size_t i = 0; i < upper.size();) {
        char32_t cp;
        const std::size_t n = points.Decode(upper, i, cp);
        const std::string_view bytes = upper.substr(i, n);
        i += n;
        const std::vector<char32_t> lowers =
            TCodePoints::IsOpaque(cp) ? std::vector<char32_t>{} : points.LowerForms(cp);
        if (cp >= 'A' && cp <= 'Z' && n == 1) {
            if (lowers.size() != 1 || lowers[0] != cp + 0x20) {
                close();
                continue;
            }
            current.Bytes.push_back(static_cast<char>(cp | 0x20));
            current.Mask.push_back(0x20);
        } else if (lowers.empty() && (TCodePoints::IsOpaque(cp) || points.Upper(cp) == cp)) {
            current.Bytes.append(bytes);
            current.Mask.append(n, '\0');
        } else {
            close();
            continue;
        }
        if (current.Bytes.size() >= kLongestRun) {
            current.Bytes.resize(kLongestRun);
            current.Mask.resize(kLongestRun);
            close();
            break;
        }
    }
    close();
    return best;
}

bool MayHoldFolded(std::string_view text, const TFoldedRun& run, std::size_t from) {
    const std::size_t m = run.Bytes.size();
    if (m == 0) {
        return true;
    }
    if (from > text.size() || text.size() - from < m) {
        return false;
    }
    const char* const p = text.data();
    const std::size_t size = text.size();
    const std::size_t last = m - 1;
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i firstMask = _mm_set1_epi8(run.Mask[0]);
    const __m128i first = _mm_set1_epi8(run.Bytes[0]);
    const __m128i lastMask = _mm_set1_epi8(run.Mask[last]);
    const __m128i final = _mm_set1_epi8(run.Bytes[last]);
    for (; i + last + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + last));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMask), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, lastMask), final))));
        while (mask != 0) {
            if (AgreesAt(p + i + static_cast<std::size_t>(__builtin_ctz(mask)), run)) {
                return true;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i + last < size; ++i) {
        if (AgreesAt(p + i, run)) {
            return true;
        }
    }
    return false;
}
