#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/FileHandle.h"

// Reads size bytes of file from offset on into out, however many requests that takes; false on
// a read error (LastError() tells it) or when the file ends before (NoData).
bool ReadExactlyAt(const TFileHandle& file, std::uint64_t offset, char* out, std::size_t size);
