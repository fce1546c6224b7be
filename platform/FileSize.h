#pragma once

#include <cstdint>

// The size of the open file fd; false, with errno, when it cannot be told.
bool FileSizeOf(int fd, std::uint64_t& size);
