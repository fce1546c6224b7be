/*
 * Builds the messages of the two rule exceptions, counting pairs and characters from 1 for the
 * reader. Example: pair 0 of a search text of length 3 with position 3 reads "Pair 1, search text:
 * reason (at its end)"; position 2 reads "(at character 3)".
 */
#include "text/RuleErrors.h"

namespace {

std::string RuleMessage(std::size_t pair, bool inReplacement, std::size_t position,
                        const std::string& reason, std::size_t length) {
    std::string message = "Pair " + std::to_string(pair + 1) + ", " +
                          (inReplacement ? "replacement" : "search text") + ": " + reason;
    // "At its end" needs the length to be known; without it, a position past the end is still
    // given as a character number.
    if (position != ERuleError::npos && length != ERuleError::npos && position >= length) {
        message += " (at its end)";
    } else if (position != ERuleError::npos) {
        message += " (at character " + std::to_string(position + 1) + ")";
    }
    return message;
}

} // namespace

ERuleError::ERuleError(std::size_t pair, bool inReplacement, std::size_t position,
                       std::string reason, std::size_t length)
    : Exception(RuleMessage(pair, inReplacement, position, reason, length)), FPair(pair),
      FInReplacement(inReplacement), FPosition(position), FReason(std::move(reason)),
      FLength(length) {}

// Unlike ERuleError, this message names neither the search text nor the replacement, since the
// fault lies in matching one text.
EMatchLimit::EMatchLimit(std::size_t pair, std::string reason)
    : Exception("Pair " + std::to_string(pair + 1) + ": the regular expression gave up on " +
                "this text: " + reason),
      FPair(pair), FReason(std::move(reason)) {}
