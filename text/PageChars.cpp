/*
 * Decodes a page's bytes into characters as matching sees them, with CR LF, a lone CR and a lone
 * LF each read as one '\n'. Decode reads one character, and DecodeAll reads a whole text, with an
 * SSE2 path for ASCII. StartOf finds where the character around a position begins: it walks
 * forward from the point SafeStartBefore gives, reusing FKnownStart so that rising positions cost
 * little. TLineEndOfLine keeps the span of its last lookup for the same reason.
 */
#include "text/PageChars.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePoints.h"
#include "text/Search.h"

std::size_t TPageChars::Decode(std::size_t pos, char32_t& cp) const {
    const char b = FText[pos];
    if (b == '\r' || b == '\n') {
        cp = '\n';
        // For "\r\n" at 0 the length is 2; a lone CR or LF has length 1.
        return b == '\r' && pos + 1 < FText.size() && FText[pos + 1] == '\n' ? 2 : 1;
    }
    return FPoints.Decode(FText, pos, cp);
}

std::size_t TPageChars::DecodeAll(char32_t* cps, std::uint32_t* offsets) const {
    const std::size_t size = FText.size();
    const auto* s = reinterpret_cast<const unsigned char*>(FText.data());
    const bool asciiIsItself = FPoints.AsciiIsItself();
    std::size_t count = 0;
    for (std::size_t i = 0; i < size;) {
#if defined(__SSE2__)
        // Runs of ASCII without CR, the bulk of a page, sixteen bytes at a time.
        if (asciiIsItself) {
            const __m128i cr = _mm_set1_epi8('\r');
            while (size - i >= 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                // The mask is nonzero when any byte has its top bit set (not ASCII) or is CR; LF
                // may stay, as its code point is itself.
                if (_mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, cr))) != 0) {
                    break;
                }
                // Widened to 32 bits: bytes to words, words to code points.
                const __m128i zero = _mm_setzero_si128();
                const __m128i low = _mm_unpacklo_epi8(block, zero);
                const __m128i high = _mm_unpackhi_epi8(block, zero);
                const __m128i quads[4] = {
                    _mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                    _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
                // Offsets of the sixteen bytes are i..i+15, stored four at a time.
                __m128i at =
                    _mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), _mm_setr_epi32(0, 1, 2, 3));
                for (int q = 0; q < 4; ++q) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(cps + count + 4 * q), quads[q]);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + count + 4 * q), at);
                    at = _mm_add_epi32(at, _mm_set1_epi32(4));
                }
                count += 16;
                i += 16;
            }
            if (i >= size) {
                break;
            }
        }
#endif
        const unsigned char b = s[i];
        offsets[count] = static_cast<std::uint32_t>(i);
        if (b < 0x80 && b != '\r' && asciiIsItself) {
            cps[count++] = b;
            ++i;
            continue;
        }
        char32_t cp;
        i += Decode(i, cp);
        cps[count++] = cp;
    }
    // The extra offset is the size: "a\r\nb" gives cps a, '\n', b and offsets 0, 1, 3, 4.
    offsets[count] = static_cast<std::uint32_t>(size);
    return count;
}

std::size_t TPageChars::StartOf(std::size_t pos) {
    std::size_t safe = FPoints.SafeStartBefore(FText, pos);
    // The code page's characters begin there; of a CR LF only the CR begins one here.
    if (safe > 0 && FText[safe] == '\n' && FText[safe - 1] == '\r') {
        // In "x\r\ny", a start given at the LF (2) moves back to the CR (1); decoding from 1 then
        // spans both bytes, so StartOf(2) is 1 and IsStart(2) is false.
        --safe;
    }
    // FKnownStart is reused only when it lies between that point and pos, which keeps
    // non-decreasing calls linear in all.
    std::size_t start = FKnownStart <= pos && FKnownStart > safe ? FKnownStart : safe;
    while (true) {
        char32_t cp;
        const std::size_t n = Decode(start, cp);
        if (start + n > pos) {
            break;
        }
        start += n;
    }
    FKnownStart = start;
    return start;
}

bool TPageChars::IsStart(std::size_t pos) {
    return pos == 0 || pos >= FText.size() || StartOf(pos) == pos;
}

char32_t TPageChars::Before(std::size_t pos) {
    char32_t cp;
    // pos - 1 is the last byte of the character before pos, so a CR LF just before pos yields
    // '\n'.
    Decode(StartOf(pos - 1), cp);
    return cp;
}

char32_t TPageChars::At(std::size_t pos) const {
    char32_t cp;
    Decode(pos, cp);
    return cp;
}

std::string_view TLineEndOfLine::At(std::size_t pos) {
    // FFrom 1 above FEnd 0 makes the first call miss.
    if (pos >= FFrom && pos <= FEnd) {
        return FLineEnd;
    }
    const char* const base = FText.data();
    const char* const end = base + FText.size();
    // The span cached below runs from pos, not from the line's start, up to the line end.
    const std::size_t lineEnd = static_cast<std::size_t>(FindLineEnd(base + pos, end) - base);
    if (lineEnd < FText.size()) {
        FLineEnd = FText[lineEnd] == '\n'                                     ? "\n"
                   : lineEnd + 1 < FText.size() && FText[lineEnd + 1] == '\n' ? "\r\n"
                                                                              : "\r";
        FFrom = pos;
        FEnd = lineEnd;
        return FLineEnd;
    }
    // The last line, without a line end: the one before it lends its own.
    std::size_t start = pos;
    while (start > 0 && FText[start - 1] != '\n' && FText[start - 1] != '\r') {
        --start;
    }
    // With no line end before or after, the text has none at all, so LF is used.
    if (start == 0) {
        FLineEnd = "\n";
    } else if (FText[start - 1] == '\r') {
        FLineEnd = "\r";
    } else {
        // An LF after a CR was one CR LF.
        FLineEnd = start >= 2 && FText[start - 2] == '\r' ? "\r\n" : "\n";
    }
    FFrom = start;
    FEnd = FText.size();
    return FLineEnd;
}
