#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/WriteFaults.h"

// Writes all of data to fd from offset 0 on, looping on short writes; 0, or the errno of the
// failure. Each request passes the write seam as step.
int WriteAllAt(int fd, std::string_view data, TWriteStep step);

// Writes the pieces one after the other to fd from offset on, in as few requests as it takes;
// 0, or the errno of the failure (some of the bytes may stand then).
int WriteAllAt(int fd, std::uint64_t offset, std::vector<std::string_view> pieces);

// Takes room for length bytes from offset on without changing the file's size, so that a full
// disk shows before anything is written there; 0, or the errno (EOPNOTSUPP where the
// filesystem cannot).
int ReserveRoom(int fd, std::uint64_t offset, std::uint64_t length);

// Cuts or extends the file to size bytes; 0, or the errno.
int ResizeFile(int fd, std::uint64_t size);
