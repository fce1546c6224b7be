/*
 * Checks Crc32c and Checksum against slow reference versions built here, for every data length
 * from 0 to 300. The reference is a bit-at-a-time CRC-32C plus a three-lane scheme that spreads
 * each 24-byte block over three CRC registers and then folds the registers together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Checksum.h"

namespace {

// CRC-32C one bit at a time, straight from its definition.
std::uint32_t BitwiseCrc32c(std::string_view data, std::uint32_t crc = 0) {
    // The register starts and ends inverted, so a crc of 0 means the usual all-ones start.
    crc = ~crc;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // 0x82F63B78 is the bit-reversed CRC-32C polynomial, shifted in from the low bit.
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0x82F63B78u : 0);
        }
    }
    return ~crc;
}

std::uint32_t RawCrc(std::uint32_t state, std::string_view data) {
    // Undoes both inversions, so state goes in and out as the bare register.
    return ~BitwiseCrc32c(data, ~state);
}

// The lanes as the journal's format defines them.
std::uint32_t LaneChecksum(std::string_view data) {
    std::uint32_t lanes[3] = {~0u, ~0u, ~0u};
    std::size_t at = 0;
    // at never passes size, so the unsigned subtraction cannot wrap. For 50 bytes, two blocks run
    // and 2 bytes remain.
    for (; data.size() - at >= 24; at += 24) {
        for (int lane = 0; lane < 3; ++lane) {
            lanes[lane] = RawCrc(lanes[lane], data.substr(at + 8 * lane, 8));
        }
    }
    // The tail of fewer than 24 bytes goes into lane 0 alone.
    lanes[0] = RawCrc(lanes[0], data.substr(at));
    char values[12];
    // The three registers are copied in host byte order as 12 bytes, then checksummed afresh.
    std::memcpy(values, lanes, 12);
    return ~RawCrc(~0u, std::string_view(values, 12));
}

} // namespace

TEST(Checksum, AgreesWithTheDefinitionAtEveryLength) {
    EXPECT_EQ(Crc32c("123456789"), 0xE3069283u); // the standard check value
    std::string data;
    // The lengths run from 0 to 300, so every tail length from 0 to 23 is met with 0 to 12 whole
    // blocks before it.
    for (int i = 0; i < 300; ++i) {
        data.push_back(static_cast<char>(i * 37 + 11));
    }
    for (std::size_t length = 0; length <= data.size(); ++length) {
        const std::string_view piece = std::string_view(data).substr(0, length);
        ASSERT_EQ(Crc32c(piece), BitwiseCrc32c(piece)) << length;
        ASSERT_EQ(Checksum(piece), LaneChecksum(piece)) << length;
    }
    // Passing an earlier result as crc continues the sum, so it can be taken in pieces.
    EXPECT_EQ(Crc32c("56789", Crc32c("1234")), Crc32c("123456789"));
}
