/*
 * Decodes, encodes and validates UTF-8 by byte arithmetic alone. Utf8SequenceLength classifies a
 * lead byte, and DecodeUtf8 builds on it and rejects malformed forms. SkipUtf8 and IsValidUtf8
 * both go through DecodeUtf8, so all three share one rule of what is well formed.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

// Lead bytes 0x80–0xC1 and 0xF5–0xFF give 0. These are continuation bytes, the leads 0xC0 and 0xC1
// that can only start an overlong form, and leads that would go past U+10FFFF.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

std::size_t DecodeUtf8(std::string_view text, char32_t& cp) {
    if (text.empty()) {
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = Utf8SequenceLength(s[0]);
    if (n == 0 || n > text.size()) {
        return 0;
    }
    if (n == 1) {
        cp = s[0];
        return 1;
    }
    // 0x7F >> n keeps the payload bits of the lead byte. For n = 3, 0x7F >> 3 = 0x0F, so lead 0xE4
    // gives 4. Each continuation byte then shifts in six more bits.
    cp = s[0] & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
        cp = cp << 6 | (s[i] & 0x3F);
    }
    // kMin is indexed by sequence length. A 3-byte form must reach at least 0x800, so E0 80 80
    // (value 0) is rejected as overlong. Surrogates and values above 0x10FFFF are rejected as
    // well.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

std::size_t EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // Worked example: U+00E9 is below 0x800. The first byte is 0xC0 | 0x03 = 0xC3 and the
        // second is 0x80 | 0x29 = 0xA9.
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

std::size_t SkipUtf8(std::string_view text) {
    char32_t cp;
    const std::size_t n = DecodeUtf8(text, cp);
    // A malformed start advances exactly one byte, so a caller's loop always makes progress.
    return n == 0 ? 1 : n;
}

bool IsValidUtf8(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // Runs of ASCII, most of a page, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // A byte with its top bit set anywhere in the word ends the fast scan. The memcpy
            // reads the eight bytes without needing an aligned load.
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        // Bytes left after the fast scan, and ASCII bytes just before a non-ASCII one, are handled
        // one at a time here.
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const std::size_t n =
            DecodeUtf8(std::string_view(p, static_cast<std::size_t>(end - p)), cp);
        if (n == 0) {
            return false;
        }
        p += n;
    }
    return true;
}
