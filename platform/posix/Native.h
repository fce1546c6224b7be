#pragma once

// What the POSIX side of the platform shares among its files: descriptors, statuses and
// errors in the system's terms. Nothing outside platform/posix/ includes it.

#include <sys/stat.h>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"
#include "platform/SystemError.h"

inline int Fd(const TFileHandle& handle) {
    return static_cast<int>(handle.Get());
}

inline TFileStamp StampOf(const struct stat& st) {
    constexpr std::int64_t kNs = 1000000000;
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(st.st_nlink)};
}

inline TFileInfo InfoOf(const struct stat& st) {
    TFileInfo info;
    info.Kind = S_ISREG(st.st_mode)   ? TFileKind::Regular
                : S_ISDIR(st.st_mode) ? TFileKind::Directory
                : S_ISLNK(st.st_mode) ? TFileKind::Link
                                      : TFileKind::Other;
    info.Permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    info.Owner = st.st_uid;
    info.Group = st.st_gid;
    info.Stamp = StampOf(st);
    info.Allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    info.Sticky = (st.st_mode & S_ISVTX) != 0;
    return info;
}

// The program's error for an errno, and back.
TSystemError ErrnoError(int error);
int ErrnoOf(TErrorCode code);
