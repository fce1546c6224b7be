/*
 * Builds the fixed messages of the failure classes: a set pattern with a file name or index
 * appended.
 */
#include "platform/Exceptions.h"

namespace {
// The pattern carries its own trailing space, so "Cannot open file " and "a.ini" give "Cannot open
// file a.ini".
std::string WithName(std::string_view pattern, std::string_view name) {
    std::string text(pattern);
    text.append(name);
    return text;
}
} // namespace

EFOpenError::EFOpenError(std::string_view fileName, std::string reason, TSystemError error)
    : EStreamError(WithName("Cannot open file ", fileName)), FFileName(fileName),
      FReason(std::move(reason)), FError(error) {}

EFCreateError::EFCreateError(std::string_view fileName, TSystemError error)
    : EStreamError(WithName("Cannot create file ", fileName)), FError(error) {}

EStringListError::EStringListError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

EIniFileException::EIniFileException(std::string_view fileName)
    : Exception(WithName("Unable to write to ", fileName)) {}
