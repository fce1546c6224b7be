#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/JournalIndex.h"

// What a batch wrote over a file's former content, worked out again from the rules it was
// written with and the code page they name (the batch's, where they name none); nothing where
// they do not give what the journal says was written (newSize bytes, of that checksum).
std::optional<std::string> WrittenContent(const std::string& former, const TRecordedRules& rules,
                                          const std::string& batchCodePage, std::uint64_t newSize,
                                          std::uint32_t newChecksum);
