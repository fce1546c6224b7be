#pragma once

#include <string>

// Why the system refused or failed a request, in the words the program acts on; the system's
// own code is kept for its message.
enum class TErrorCode {
    None,
    NotFound,           // no such file or directory
    AccessDenied,       // no permission (or none of the file's write bits set)
    NotPermitted,       // refused whatever the permissions (an immutable file)
    ReadOnlyFilesystem, // the filesystem is mounted read-only
    NoSpace,            // no room on the disk, or in the quota
    FileTooLarge,       // beyond the file-size limit
    TooManyLinks,       // a loop of links, or a link where none may be
    NotDirectory,
    IsDirectory,
    Exists,
    NameTooLong,
    NotSupported, // the filesystem cannot do this
    NoData,       // the file ended before what was to be read
    Other,
};

struct TSystemError {
    TErrorCode Code = TErrorCode::None;
    // The system's own code (errno; GetLastError on Windows), 0 for one the program made.
    int Native = 0;

    explicit operator bool() const { return Code != TErrorCode::None; }
    bool operator==(TErrorCode code) const { return Code == code; }
    // The system's message for it, in the user's language ("Permission denied").
    std::string Text() const;
};

// The error the last failed system call of this thread left.
TSystemError LastError();
// An error of the program's own, of that code.
TSystemError ErrorOf(TErrorCode code);
