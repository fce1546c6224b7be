/*
 * Translates between errno values and the portable TErrorCode through one table, in both
 * directions, and gives the system's message for an error.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

#include "platform/posix/Native.h"

namespace {

struct TErrnoCode {
    int Errno;
    TErrorCode Code;
};

// Searched in order, first match wins: EDQUOT and ENOSYS map forward to NoSpace and NotSupported,
// but ErrnoOf gives ENOSPC and EOPNOTSUPP for those codes, since their rows come first.
constexpr TErrnoCode kCodes[] = {
    {ENOENT, TErrorCode::NotFound},         {EACCES, TErrorCode::AccessDenied},
    {EPERM, TErrorCode::NotPermitted},      {EROFS, TErrorCode::ReadOnlyFilesystem},
    {ENOSPC, TErrorCode::NoSpace},          {EDQUOT, TErrorCode::NoSpace},
    {EFBIG, TErrorCode::FileTooLarge},      {ELOOP, TErrorCode::TooManyLinks},
    {ENOTDIR, TErrorCode::NotDirectory},    {EISDIR, TErrorCode::IsDirectory},
    {EEXIST, TErrorCode::Exists},           {ENAMETOOLONG, TErrorCode::NameTooLong},
    {EOPNOTSUPP, TErrorCode::NotSupported}, {ENOSYS, TErrorCode::NotSupported},
    {ENODATA, TErrorCode::NoData},
};

} // namespace

TSystemError ErrnoError(int error) {
    // Zero means no error, so a default TSystemError is returned.
    if (error == 0) {
        return {};
    }
    for (const TErrnoCode& code : kCodes) {
        if (code.Errno == error) {
            return {code.Code, error};
        }
    }
    // An errno the table lacks keeps its native value under Other.
    return {TErrorCode::Other, error};
}

int ErrnoOf(TErrorCode code) {
    for (const TErrnoCode& entry : kCodes) {
        if (entry.Code == code) {
            return entry.Errno;
        }
    }
    // Codes with no table row, such as Other, fall back to EIO; only None gives 0.
    return code == TErrorCode::None ? 0 : EIO;
}

TSystemError LastError() {
    return ErrnoError(errno);
}

TSystemError ErrorOf(TErrorCode code) {
    return {code, ErrnoOf(code)};
}

std::string TSystemError::Text() const {
    // The native value comes first, so an EDQUOT error shows its own message, not the one for
    // ENOSPC.
    return std::strerror(Native != 0 ? Native : ErrnoOf(Code));
}
