/*
 * Computes CRC-32C in two forms. Crc32c is the plain checksum, inverted on the way in and out so
 * that it can continue from an earlier value. Checksum feeds three interleaved lanes and combines
 * their values with one more CRC. Each form has a table-driven path and, on x86-64 where the
 * processor reports SSE4.2, a path using its CRC-32C instruction that takes the same steps.
 */
#include "platform/Checksum.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78; // reflected

// Built at compile time: entry i is the CRC of the single byte i, shifted out least significant
// bit first, as the reflected polynomial requires.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

// One table step per byte. crc is not inverted on entry or on return; callers do that.
std::uint32_t Software(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    for (std::size_t i = 0; i < n; ++i) {
        crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

// memcpy puts the word's bytes back in memory order, so a lane fed this way matches feeding those
// 8 bytes one by one.
std::uint32_t SoftwareWord(std::uint32_t crc, std::uint64_t word) {
    unsigned char bytes[8];
    std::memcpy(bytes, &word, 8);
    return Software(bytes, 8, crc);
}

// The three lanes and the tail, then the lanes' values run through once more.
template <class Word, class Bytes>
std::uint32_t Lanes(const unsigned char* p, std::size_t n, Word word, Bytes bytes) {
    std::uint32_t lane[3] = {~0u, ~0u, ~0u};
    // Example: 50 bytes make two rounds of 24. Words 0 and 3 go to lane 0, words 1 and 4 to lane
    // 1, and so on, and the 2 bytes left go into lane 0 alone. Data under 24 bytes goes entirely
    // into lane 0, leaving lanes 1 and 2 at ~0.
    for (; n >= 24; n -= 24, p += 24) {
        std::uint64_t w[3];
        std::memcpy(w, p, 24);
        lane[0] = word(lane[0], w[0]);
        lane[1] = word(lane[1], w[1]);
        lane[2] = word(lane[2], w[2]);
    }
    lane[0] = bytes(p, n, lane[0]);
    // The three 32-bit lane values, as 12 bytes in the machine's byte order, feed a final CRC that
    // starts from ~0 and is inverted at the end.
    unsigned char values[12];
    std::memcpy(values, lane, 12);
    return ~bytes(values, 12, ~0u);
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t Hardware(const unsigned char* p, std::size_t n,
                                                         std::uint32_t crc) {
    // The instruction takes and returns a 64-bit register whose upper half stays zero, so
    // narrowing it after the loop keeps the whole CRC.
    std::uint64_t wide = crc;
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        wide = _mm_crc32_u64(wide, word);
    }
    crc = static_cast<std::uint32_t>(wide);
    for (; n > 0; --n, ++p) {
        crc = _mm_crc32_u8(crc, *p);
    }
    return crc;
}

// The lanes of Lanes, with the processor's instruction: three words at a time in flight.
__attribute__((target("sse4.2"))) std::uint32_t HardwareLanes(const unsigned char* p,
                                                              std::size_t n) {
    std::uint64_t lane0 = ~0u;
    std::uint64_t lane1 = ~0u;
    std::uint64_t lane2 = ~0u;
    for (; n >= 24; n -= 24, p += 24) {
        std::uint64_t w[3];
        std::memcpy(w, p, 24);
        lane0 = _mm_crc32_u64(lane0, w[0]);
        lane1 = _mm_crc32_u64(lane1, w[1]);
        lane2 = _mm_crc32_u64(lane2, w[2]);
    }
    // As in Lanes, the tail goes into lane 0, so the two paths agree.
    const std::uint32_t lane[3] = {Hardware(p, n, static_cast<std::uint32_t>(lane0)),
                                   static_cast<std::uint32_t>(lane1),
                                   static_cast<std::uint32_t>(lane2)};
    unsigned char values[12];
    std::memcpy(values, lane, 12);
    return ~Hardware(values, 12, ~0u);
}

bool HasSse42() {
    // Asked once and kept in the function-local static.
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

std::uint32_t Crc32c(std::string_view data, std::uint32_t crc) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // Because crc is inverted on the way in and out, Crc32c(b, Crc32c(a)) equals Crc32c of a
    // followed by b.
    crc = ~crc;
#if defined(__x86_64__)
    if (HasSse42()) {
        return ~Hardware(p, data.size(), crc);
    }
#endif
    return ~Software(p, data.size(), crc);
}

std::uint32_t Checksum(std::string_view data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
#if defined(__x86_64__)
    if (HasSse42()) {
        return HardwareLanes(p, data.size());
    }
#endif
    return Lanes(p, data.size(), SoftwareWord, Software);
}
