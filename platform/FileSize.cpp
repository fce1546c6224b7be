/*
 * Reads the open file's size by fstat; on failure size stays untouched.
 */
#include "platform/FileSize.h"

#include <sys/stat.h>

bool FileSizeOf(int fd, std::uint64_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}
