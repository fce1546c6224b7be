#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

// The program's own files (journals, indexes) in a directory already trusted (TrustedPath.h):
// never reached through a link, and each one opened checked as a file of the user's that no
// one else may write.

// Reads the whole file name of the directory into text; false when it is missing, cannot be
// read, may not be trusted, or is larger than maxSize.
bool ReadUserFile(int directoryFd, const std::string& name, std::uint64_t maxSize,
                  std::string& text);

// A new file name, the user's alone (mode 0600), open for reading and writing; an invalid
// descriptor with errno when it exists already or cannot be made.
TFd CreateUserFile(int directoryFd, const std::string& name);

// The file name open for reading (and writing, with writable); an invalid descriptor with
// errno when it cannot be opened, and EPERM when it may not be trusted.
TFd OpenUserFile(int directoryFd, const std::string& name, bool writable);

// The file name written whole with content, in place of the one before (or made, 0600): it
// holds either the old content or the new. False when it cannot be written.
bool WriteUserFile(int directoryFd, const std::string& name, std::string_view content);
