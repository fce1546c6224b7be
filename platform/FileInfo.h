#pragma once

#include <cstdint>

#include "platform/FileStamp.h"

// Who a file belongs to, as the system numbers users and groups.
using TUserId = std::uint32_t;
using TGroupId = std::uint32_t;

// What kind of entry a name is.
enum class TFileKind { Regular, Directory, Link, Other };

// What a directory listing says an entry is, so that nothing but a regular file is ever
// opened for reading: a device node, FIFO or socket is refused from its kind alone.
enum class TEntryKind {
    Unknown, // the listing does not say: looked up before anything is opened
    Regular,
    Link, // a symbolic link (a reparse point on Windows): what it points to decides
    Other,
};

// What the system says of a file when it is looked at.
struct TFileInfo {
    TFileKind Kind = TFileKind::Other;
    // The permission bits (07777 of a POSIX mode); on Windows, 0444 for a read-only file and
    // 0666 otherwise.
    std::uint32_t Permissions = 0;
    TUserId Owner = 0;
    TGroupId Group = 0;
    // Which file it is, its size, times and links.
    TFileStamp Stamp;
    // Bytes the filesystem holds for it.
    std::uint64_t Allocated = 0;
    // A directory where only an entry's owner may rename or remove it (/tmp).
    bool Sticky = false;
};

// Whether none of the file's write bits is set: read-only for everyone, root included.
inline bool IsReadOnly(const TFileInfo& info) {
    return (info.Permissions & 0222) == 0;
}
