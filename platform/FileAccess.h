#pragma once

#include <cstdint>
#include <string>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"

// Looking at files and opening them, relative to an open directory wherever a path could be
// changed under the program: a name there is never followed through a link unless said, and
// nothing opened blocks (a FIFO opened by mistake returns at once). Failures leave
// LastError() (SystemError.h) telling why; a handle is then invalid.

// What the open file (or directory) is now.
bool InfoOf(const TFileHandle& file, TFileInfo& info);
// What the entry name of directory is (a link itself, not what it points to).
bool InfoAt(const TFileHandle& directory, const std::string& name, TFileInfo& info);
// What path leads to, every link followed as the system follows it: for a path the user gave.
bool InfoOfPath(const std::string& path, TFileInfo& info);

enum class TAccess { Read, ReadWrite };

// The file name of directory, opened; never through a link.
TFileHandle OpenFileAt(const TFileHandle& directory, const std::string& name, TAccess access);
// A new file name in directory, open for reading and writing, with permissions; none is made
// where the name exists (a link included).
TFileHandle CreateFileAt(const TFileHandle& directory, const std::string& name,
                         std::uint32_t permissions);
// The directory name of directory ("." for itself), opened for listing; never through a link.
TFileHandle OpenDirectoryAt(const TFileHandle& directory, const std::string& name);
// The directory at path, opened for listing, every link followed: for the directory the user
// named, such as where a walk starts.
TFileHandle OpenDirectory(const std::string& path);
// The process's current directory, opened.
TFileHandle OpenCurrentDirectory();
// A second handle of the same open file, to be kept on its own.
TFileHandle DuplicateHandle(const TFileHandle& handle);
