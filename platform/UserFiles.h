#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"

// The program's own files (journals, indexes) in a directory already trusted (TrustedPath.h):
// never reached through a link, and each one opened checked as a file of the user's that no
// one else may write.

// Reads the whole file name of the directory into text; false when it is missing, cannot be
// read, may not be trusted, or is larger than maxSize.
bool ReadUserFile(const TFileHandle& directory, const std::string& name, std::uint64_t maxSize,
                  std::string& text);

// A new file name, the user's alone (mode 0600), open for reading and writing; invalid, with
// LastError() set, when it exists already or cannot be made.
TFileHandle CreateUserFile(const TFileHandle& directory, const std::string& name);

// The file name open for reading (and writing, with writable); invalid when it cannot be
// opened (LastError() tells why) or may not be trusted.
TFileHandle OpenUserFile(const TFileHandle& directory, const std::string& name, bool writable);

// The file name written whole with content, in place of the one before (or made, 0600): it
// holds either the old content or the new. False when it cannot be written.
bool WriteUserFile(const TFileHandle& directory, const std::string& name, std::string_view content);
