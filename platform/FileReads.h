#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileHandle.h"

// Reads size bytes of file from offset on into out, however many requests that takes; false on
// a read error (LastError() tells it) or when the file ends before (NoData).
bool ReadExactlyAt(const TFileHandle& file, std::uint64_t offset, char* out, std::size_t size);

// The whole content of the file at path that the user named for the program to read (a list
// of files, a text of the rules): every link on the way followed, as the user's own choice,
// and a pipe (the shell's <(...)) read to its end as a regular file is. False on failure, with
// LastError() telling why (a directory: IsDirectory).
bool ReadNamedFile(const std::string& path, std::string& content);
