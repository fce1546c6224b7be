#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/SystemError.h"
#include "platform/WriteFaults.h"

// Writes all of data to file from offset 0 on, looping on short writes; the failure, if any.
// Each request passes the write seam as step.
TSystemError WriteAllAt(const TFileHandle& file, std::string_view data, TWriteStep step);

// Writes the pieces one after the other to file from offset on, in as few requests as it
// takes; the failure, if any (some of the bytes may stand then).
TSystemError WriteAllAt(const TFileHandle& file, std::uint64_t offset,
                        std::vector<std::string_view> pieces);

// Takes room for length bytes from offset on without changing the file's size, so that a full
// disk shows before anything is written there; NotSupported where the filesystem cannot.
TSystemError ReserveRoom(const TFileHandle& file, std::uint64_t offset, std::uint64_t length);

// Cuts or extends the file to size bytes.
TSystemError ResizeFile(const TFileHandle& file, std::uint64_t size);
