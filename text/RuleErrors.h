#pragma once

#include <cstddef>
#include <string>

#include "platform/Exceptions.h"

// A pair that cannot be used: a regular expression that does not compile or that matches the
// empty text, a replacement that names a group the expression lacks. Raised when the rules
// are compiled, before any file is read.
class ERuleError : public Exception {
public:
    // pair: 0-based; position: the character (counted from 0) of the text at fault, or npos
    // where no one character is (length: the text's, in characters, when the fault may lie
    // at its end); inReplacement: whether that text is the replacement.
    ERuleError(std::size_t pair, bool inReplacement, std::size_t position, std::string reason,
               std::size_t length = npos);

    std::size_t Pair() const noexcept { return FPair; }
    bool InReplacement() const noexcept { return FInReplacement; }
    std::size_t Position() const noexcept { return FPosition; }
    const std::string& Reason() const noexcept { return FReason; }
    std::size_t Length() const noexcept { return FLength; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::size_t FPair;
    bool FInReplacement;
    std::size_t FPosition;
    std::string FReason;
    std::size_t FLength;
};

// A regular expression that the matching library gave up on for one text: too many steps
// (a pattern that backtracks without end) or too deep. Nothing of that text was replaced;
// the caller names the page.
class EMatchLimit : public Exception {
public:
    EMatchLimit(std::size_t pair, std::string reason);

    std::size_t Pair() const noexcept { return FPair; }
    const std::string& Reason() const noexcept { return FReason; }

private:
    std::size_t FPair;
    std::string FReason;
};
