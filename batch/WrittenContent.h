#pragma once

#include <array>
#include <optional>
#include <string>

#include "rules/RuleLayout.h"

// What a batch wrote over a file's former content, worked out again from the rules it was
// written with (the rule fields by edit number) and the batch's code page; nothing where they
// do not give what the journal says was written (newSize bytes, of that checksum).
std::optional<std::string> WrittenContent(const std::string& former,
                                          const std::array<std::string, kRuleFieldCount>& rules,
                                          const std::string& codePage, std::uint64_t newSize,
                                          std::uint32_t newChecksum);
