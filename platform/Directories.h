#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"

// The directories of the file system by their bytes, as the directory chooser needs them.

// The process's current directory; "/" when it cannot be told.
std::string CurrentDirectory();

// The absolute path of an existing path with every symbolic link, "." and ".." resolved;
// empty when it cannot be resolved.
std::string CanonicalPath(const std::string& path);

// Makes the directory at path (an absolute one) with every missing directory above it, each
// new one with the permissions given (less the umask); a relative path is refused, as where it
// would be made hangs on wherever the process happens to stand. Answers whether the directory
// exists afterwards.
bool MakeDirectories(const std::string& path, std::uint32_t permissions = 0777);

// Where a path's entry lies: the directory it names the entry in, opened (the current one for
// a bare name), and the entry's name there (empty for a path that ends in "/").
struct TEntryPlace {
    TFileHandle Directory;
    std::string Name;
};
// False, with LastError() set, when the directory cannot be opened.
bool OpenEntryPlace(std::string_view path, TEntryPlace& place);

// The longest path, in bytes, the system takes; an entry whose path would be longer cannot be
// reached by it.
std::size_t LongestPath();
