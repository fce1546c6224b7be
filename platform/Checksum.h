#pragma once

#include <cstdint>
#include <string_view>

// A checksum of data for records that must be found whole again: CRC-32C (Castagnoli) run
// over three interleaved lanes of 8-byte words (word i goes to lane i mod 3), whose three
// values are then run through it once more. The lanes let a processor that computes CRC-32C
// work on three words at once, so that checking a record costs little beside writing it.
std::uint32_t Checksum(std::string_view data);

// Plain CRC-32C of data, continuing from crc (0 to start).
std::uint32_t Crc32c(std::string_view data, std::uint32_t crc = 0);
