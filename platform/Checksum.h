#pragma once

#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli) of data, continuing from crc (0 to start): fast where the processor
// computes it, so that checking a record costs little beside writing it.
std::uint32_t Crc32c(std::string_view data, std::uint32_t crc = 0);
