#include "text/Search.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The search whose time is linear in the text whatever the texts (Boyer-Moore with its good
// suffix rule), for a text that keeps almost matching.
std::size_t MemMem(const char* text, std::size_t size, std::string_view needle) {
    const std::boyer_moore_searcher searcher(needle.begin(), needle.end());
    const char* hit = std::search(text, text + size, searcher);
    return hit == text + size ? npos : static_cast<std::size_t>(hit - text);
}

// The few positions from i on that are left after the blocks, one by one.
std::size_t FindTail(const char* text, std::size_t size, std::string_view needle, std::size_t i) {
    const std::size_t last = needle.size() - 1;
    for (; i + last < size; ++i) {
        if (text[i] == needle[0] && std::memcmp(text + i + 1, needle.data() + 1, last) == 0) {
            return i;
        }
    }
    return npos;
}

// The candidates of one block (bit k of mask: position i + k, where the first and the last
// byte agree): a match position, npos once the linear search has taken over because the budget of
// failed comparisons is spent, or kGoOn for the next block.
constexpr std::size_t kGoOn = npos - 1;
std::size_t CheckCandidates(const char* text, std::size_t size, std::string_view needle,
                            std::size_t i, unsigned mask, std::size_t& budget) {
    const std::size_t last = needle.size() - 1;
    while (mask != 0) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
        if (last < 2 || std::memcmp(text + at + 1, needle.data() + 1, last - 1) == 0) {
            return at;
        }
        if (budget < last) {
            const std::size_t hit = MemMem(text + at, size - at, needle);
            return hit == npos ? npos : at + hit;
        }
        budget -= last;
        mask &= mask - 1;
    }
    return kGoOn;
}

// Block search: the first and the last byte of needle are tested on 16 (or 32) positions at
// once, and only where both agree are the bytes between compared. Every candidate that fails
// costs a comparison, so a text that keeps almost matching hands over to MemMem, whose time
// is linear whatever the text.
#if defined(__SSE2__)
std::size_t FindBlocks16(const char* text, std::size_t size, std::string_view needle) {
    const std::size_t last = needle.size() - 1;
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i final = _mm_set1_epi8(needle[last]);
    std::size_t budget = size / 4 + 64;
    std::size_t i = 0;
    for (; i + last + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + last));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        if (const std::size_t hit = CheckCandidates(text, size, needle, i, mask, budget);
            hit != kGoOn) {
            return hit;
        }
    }
    return FindTail(text, size, needle, i);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t FindBlocks32(const char* text, std::size_t size,
                                                         std::string_view needle) {
    const std::size_t last = needle.size() - 1;
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i final = _mm256_set1_epi8(needle[last]);
    std::size_t budget = size / 4 + 64;
    std::size_t i = 0;
    for (; i + last + 32 <= size; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + last));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, final))));
        if (const std::size_t hit = CheckCandidates(text, size, needle, i, mask, budget);
            hit != kGoOn) {
            return hit;
        }
    }
    return FindTail(text, size, needle, i);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

std::size_t FindBlocks(const char* text, std::size_t size, std::string_view needle) {
#if defined(__x86_64__)
    return HasAvx2() && size >= 64 ? FindBlocks32(text, size, needle)
                                   : FindBlocks16(text, size, needle);
#elif defined(__SSE2__)
    return FindBlocks16(text, size, needle);
#else
    return MemMem(text, size, needle);
#endif
}

// Where the first byte of needle is rare in the text, memchr finds the few places to compare
// faster than any block test; once it stops too often, the block search takes over.
std::size_t FindFirstByteThenBlocks(const char* text, std::size_t size, std::string_view needle) {
    const std::size_t last = needle.size() - 1;
    const std::size_t starts = size - last; // positions where needle can begin
    std::size_t misses = 0;
    for (std::size_t i = 0; i < starts;) {
        const void* found = std::memchr(text + i, needle[0], starts - i);
        if (found == nullptr) {
            return npos;
        }
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        if (std::memcmp(text + at + 1, needle.data() + 1, last) == 0) {
            return at;
        }
        i = at + 1;
        if (++misses > 4 && misses * 256 > i) {
            const std::size_t hit = FindBlocks(text + i, size - i, needle);
            return hit == npos ? npos : i + hit;
        }
    }
    return npos;
}

} // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t pos) {
    if (needle.empty() || pos > haystack.size() || needle.size() > haystack.size() - pos) {
        return npos;
    }
    const char* text = haystack.data() + pos;
    const std::size_t size = haystack.size() - pos;
    std::size_t at;
    if (needle.size() == 1) {
        const void* hit = std::memchr(text, needle[0], size);
        at = hit == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(hit) - text);
    } else {
        at = FindFirstByteThenBlocks(text, size, needle);
    }
    return at == npos ? npos : pos + at;
}

const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
        if (mask != 0) {
            return p + __builtin_ctz(mask);
        }
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') {
        ++p;
    }
    return p;
}

const char* SkipLineEnd(const char* e, const char* end) {
    if (e < end && *e == '\r') {
        ++e;
    }
    if (e < end && *e == '\n') {
        ++e;
    }
    return e;
}

const char* FindLoneLineEnd(const char* base, const char* p, const char* end) {
    if (p < end && *p == '\n' && (p == base || p[-1] != '\r')) {
        return p;
    }
    if (p < end && *p == '\r' && (p + 1 == end || p[1] != '\n')) {
        return p;
    }
    if (p < end) {
        ++p; // from here on p[-1] exists
    }
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 17; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i loneLf =
            _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(block, lf));
        const __m128i loneCr =
            _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(block, cr));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(loneLf, loneCr)));
        if (mask != 0) {
            return p + __builtin_ctz(mask);
        }
    }
#endif
    for (; p < end; ++p) {
        if ((*p == '\n' && p[-1] != '\r') || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
            return p;
        }
    }
    return end;
}
