/*
 * Rewrites text with CR LF after every line: SizeWithCrLf counts CRs, LFs and CR LF pairs to give
 * the exact output size for a reserve, and AppendLines copies the bytes between the lone line ends
 * FindLoneLineEnd reports, writing CR LF in place of each.
 */
#include "text/CrLfLines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/Search.h"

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
    // The second load reads one byte past the block to pair a CR with a following LF, so 17 bytes
    // must remain; 255 rounds keep each 8-bit lane from overflowing.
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
    // A pair counts as one CR and one LF, so subtracting it twice leaves one extra byte per lone
    // end: "a\r\nb\n" gives 5 + 1 + 2 - 2 = 6.
    std::size_t size = text.size() + cr + lf - 2 * crLf;
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        size += 2;
    }
    return size;
}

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
    // Only a range reaching the end of the text can hold an unterminated last line.
    if (to == end && to > from && to[-1] != '\r' && to[-1] != '\n') {
        out.append("\r\n", 2); // the last line had no line end
    }
}
