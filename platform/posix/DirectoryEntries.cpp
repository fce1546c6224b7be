/*
 * Lists, removes and sizes the entries of a directory given by an open handle, resolving each name
 * relative to that handle.
 */
#include "platform/DirectoryEntries.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Native.h"

std::vector<std::string> ListEntryNames(const TFileHandle& directory) {
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a fresh
    // descriptor is opened through "." and the caller's handle stays open.
    const int fd = ::openat(Fd(directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

// Flag 0 removes files and links but not directories; a failure is ignored.
void RemoveEntry(const TFileHandle& directory, const std::string& name) {
    ::unlinkat(Fd(directory), name.c_str(), 0);
}

// Gives a link's own size, not its target's, and 0 when stat fails, the same as for an empty file.
std::uint64_t EntrySize(const TFileHandle& directory, const std::string& name) {
    struct stat st;
    return ::fstatat(Fd(directory), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
               ? static_cast<std::uint64_t>(st.st_size)
               : 0;
}
