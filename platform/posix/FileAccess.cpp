/*
 * Opens and inspects files through handles, mostly relative to an open directory descriptor. The
 * *At calls resolve a single name against the directory handle and don't follow a symlink in that
 * final name. The path-based calls follow links as plain stat and open do.
 */
#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Native.h"

namespace {

// O_NONBLOCK keeps an open from waiting on a FIFO or device; O_CLOEXEC keeps descriptors out of
// executed child programs.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

} // namespace

bool InfoOf(const TFileHandle& file, TFileInfo& info) {
    struct stat st;
    if (::fstat(Fd(file), &st) != 0) {
        return false;
    }
    info = InfoOf(st);
    return true;
}

bool InfoAt(const TFileHandle& directory, const std::string& name, TFileInfo& info) {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW describes a link itself, unlike InfoOfPath, which follows it.
    if (::fstatat(Fd(directory), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    info = InfoOf(st);
    return true;
}

bool InfoOfPath(const std::string& path, TFileInfo& info) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    info = InfoOf(st);
    return true;
}

TFileHandle OpenFileAt(const TFileHandle& directory, const std::string& name, TAccess access) {
    // O_NOFOLLOW makes the open fail with ELOOP when name is a symlink; O_NOCTTY stops a terminal
    // from becoming the controlling one.
    return TFileHandle(::openat(Fd(directory), name.c_str(),
                                (access == TAccess::Read ? O_RDONLY : O_RDWR) | O_NOFOLLOW |
                                    O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

TFileHandle CreateFileAt(const TFileHandle& directory, const std::string& name,
                         std::uint32_t permissions) {
    // O_EXCL with O_CREAT fails with EEXIST if name exists, even as a link, so an existing file is
    // never reused.
    return TFileHandle(::openat(Fd(directory), name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                static_cast<mode_t>(permissions)));
}

TFileHandle OpenDirectoryAt(const TFileHandle& directory, const std::string& name) {
    return TFileHandle(::openat(Fd(directory), name.c_str(), kDirectoryFlags | O_NOFOLLOW));
}

TFileHandle OpenDirectory(const std::string& path) {
    return TFileHandle(::open(path.c_str(), kDirectoryFlags));
}

TFileHandle OpenCurrentDirectory() {
    return TFileHandle(::open(".", kDirectoryFlags));
}

TFileHandle DuplicateHandle(const TFileHandle& handle) {
    // F_DUPFD_CLOEXEC takes the lowest free descriptor and sets close-on-exec on it; the copy
    // shares its offset and status flags with the original.
    return TFileHandle(::fcntl(Fd(handle), F_DUPFD_CLOEXEC, 0));
}
