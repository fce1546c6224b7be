/*
 * Builds case-ignoring byte runs from an upper-cased search text and finds them in a page left as
 * it is. MakeFoldedRun and FoldWhole decode the text character by character and let FoldChar
 * append each character's bytes and mask. Scan proposes positions where the run's first and last
 * bytes agree, sixteen at a time under SSE2 and then one by one, and a verify callback confirms
 * each. MayHoldFolded confirms every candidate, while FindFolded charges each confirmation to a
 * budget and answers kGaveUp once it runs short.
 */
#include "text/FoldedSearch.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePoints.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A run this long is rare enough in a page that looking further buys nothing, and it bounds
// the comparisons made at each place where its first and last byte agree.
constexpr std::size_t kLongestRun = 32;

// The caller makes sure run.Bytes.size() bytes follow at; a run byte 'a' with mask 0x20 agrees
// with text 'A' because 0x41 | 0x20 is 0x61.
bool Agrees(const char* at, const TFoldedRun& run) {
    for (std::size_t i = 0; i < run.Bytes.size(); ++i) {
        if (static_cast<char>(at[i] | run.Mask[i]) != run.Bytes[i]) {
            return false;
        }
    }
    return true;
}

// How a character of an upper-cased text goes into a run: its bytes and mask, or false.
bool FoldChar(const TCodePoints& points, char32_t cp, std::string_view bytes, TFoldedRun& run) {
    const std::vector<char32_t> lowers =
        TCodePoints::IsOpaque(cp) ? std::vector<char32_t>{} : points.LowerForms(cp);
    // A single-byte capital is stored as its small letter with mask 0x20, so either case agrees,
    // but only when that small letter is its sole lower form.
    if (cp >= 'A' && cp <= 'Z' && bytes.size() == 1) {
        if (lowers.size() != 1 || lowers[0] != cp + 0x20) {
            return false;
        }
        run.Bytes.push_back(static_cast<char>(cp | 0x20));
        run.Mask.push_back(0x20);
        return true;
    }
    // Any other character must have no lower form and no different upper form; opaque bytes pass
    // and must then match exactly under a zero mask.
    if (!lowers.empty() || (!TCodePoints::IsOpaque(cp) && points.Upper(cp) != cp)) {
        return false;
    }
    run.Bytes.append(bytes);
    run.Mask.append(bytes.size(), '\0');
    return true;
}

// Where the candidates of one pass begin: the first and the last byte of the run agree.
template <class Verify>
std::size_t Scan(std::string_view text, const TFoldedRun& run, std::size_t from, Verify verify) {
    const std::size_t m = run.Bytes.size();
    if (from > text.size() || text.size() - from < m) {
        return npos;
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
    // Both 16-byte loads, at i and at i + last, must lie inside the text.
    for (; i + last + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + last));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMask), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, lastMask), final))));
        while (mask != 0) {
            // The lowest set bit is the earliest candidate; clearing it below moves on to the
            // next.
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (const std::size_t found = verify(at); found != npos) {
                return found;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i + last < size; ++i) {
        if (const std::size_t found = verify(i); found != npos) {
            return found;
        }
    }
    return npos;
}

} // namespace

TFoldedRun MakeFoldedRun(std::string_view upper, const TCodePoints& points) {
    TFoldedRun best;
    TFoldedRun current;
    auto close = [&] {
        // On a tie the earlier run stays.
        if (current.Bytes.size() > best.Bytes.size()) {
            best = current;
        }
        current = {};
    };
    for (std::size_t i = 0; i < upper.size();) {
        char32_t cp;
        const std::size_t n = points.Decode(upper, i, cp);
        if (!FoldChar(points, cp, upper.substr(i, n), current)) {
            close();
        } else if (current.Bytes.size() >= kLongestRun) {
            current.Bytes.resize(kLongestRun);
            current.Mask.resize(kLongestRun);
            close();
            break;
        }
        i += n;
    }
    close();
    return best;
}

std::optional<TFoldedRun> FoldWhole(std::string_view upper, const TCodePoints& points) {
    TFoldedRun run;
    for (std::size_t i = 0; i < upper.size();) {
        char32_t cp;
        const std::size_t n = points.Decode(upper, i, cp);
        if (!FoldChar(points, cp, upper.substr(i, n), run)) {
            return std::nullopt;
        }
        i += n;
    }
    return run;
}

bool AgreesAt(std::string_view text, std::size_t pos, const TFoldedRun& run) {
    return pos <= text.size() && text.size() - pos >= run.Bytes.size() &&
           Agrees(text.data() + pos, run);
}

// An empty run demands no bytes, so any text may hold the match.
bool MayHoldFolded(std::string_view text, const TFoldedRun& run, std::size_t from) {
    if (run.Empty()) {
        return true;
    }
    // The run is short: a comparison at each candidate costs a few bytes at most.
    return Scan(text, run, from,
                [&](std::size_t at) { return Agrees(text.data() + at, run) ? at : npos; }) != npos;
}

std::size_t FindFolded(std::string_view text, const TFoldedRun& run, std::size_t from,
                       std::size_t& budget) {
    if (run.Empty()) {
        return npos;
    }
    const std::size_t cost = run.Bytes.size();
    return Scan(text, run, from, [&](std::size_t at) {
        // kGaveUp is not npos, so Scan returns it at once: with a run of 8 bytes and a budget of
        // 20, two checks spend 16 and the third gives up.
        if (budget < cost) {
            return kGaveUp;
        }
        budget -= cost;
        return Agrees(text.data() + at, run) ? at : npos;
    });
}
