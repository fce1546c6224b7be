#pragma once

#include <string>

#include <sys/types.h>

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
