#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/FileDescriptor.h"

// The directories of the file system by their bytes, as the directory chooser needs them.

// The process's current directory; "/" when it cannot be told.
std::string CurrentDirectory();

// The absolute path of an existing path with every symbolic link, "." and ".." resolved;
// empty when it cannot be resolved.
std::string CanonicalPath(const std::string& path);

// Makes the directory path with every missing directory above it, each new one with mode
// (less the umask); a relative path is taken below the directory open as at (AT_FDCWD: the
// current one). Answers whether the directory exists afterwards.
bool MakeDirectoriesAt(int at, const std::string& path, mode_t mode);

// The same for an absolute path; a relative one is refused, as where it would be made hangs
// on wherever the process happens to stand.
bool MakeDirectories(const std::string& path, mode_t mode = 0777);

// Where a path's entry lies: the directory it names the entry in, opened (nothing is opened
// for a bare name, which lies in the current directory: At is AT_FDCWD then), and the entry's
// name there (empty for a path that ends in "/").
struct TEntryPlace {
    TFd Directory;
    int At;
    std::string Name;
};
// False, with errno, when the directory cannot be opened.
bool OpenEntryPlace(std::string_view path, TEntryPlace& place);
