#pragma once

#include <exception>
#include <optional>
#include <string>

// What the standard error box says of a failure (in the code page): an Exception its
// message, std::bad_alloc "Out of memory", any other std::exception its what(), anything else
// "Unexpected failure"; nothing for EAbort, which ends a handler silently.
std::optional<std::string> FailureMessage(const std::exception_ptr& failure);

// The message as the standard error box shows it: a full stop is appended unless the last
// byte is "." or one whose code is below it (a double-byte or UTF-8 character never ends in
// such a byte, so this is the character rule).
std::string ErrorBoxText(std::string message);
