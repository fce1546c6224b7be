#pragma once

#include <cstddef>
#include <cstdint>

// Reads size bytes of fd from offset on into out, however many requests that takes; false on
// a read error (errno as the read set it) or when the file ends before (errno ENODATA).
bool ReadExactlyAt(int fd, std::uint64_t offset, char* out, std::size_t size);
