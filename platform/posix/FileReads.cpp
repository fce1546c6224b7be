/*
 * Reads file content fully: a positioned read of an exact byte count, and a whole named file into
 * a string.
 */
#include "platform/FileReads.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/Native.h"

bool ReadExactlyAt(const TFileHandle& file, std::uint64_t offset, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so the loop resumes at offset + done; the file
        // position is left untouched.
        const ssize_t got =
            ::pread(Fd(file), out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // With size 100 on a 60-byte file, 60 bytes arrive, then 0, and the call fails with out
        // partly filled.
        if (got == 0) {
            errno = ENODATA; // the file ends before: say so, not what an earlier call left
            return false;
        }
        if (got < 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadNamedFile(const std::string& path, std::string& content) {
    const TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) {
        return false;
    }
    // Cleared only once the open has succeeded; on a read error content keeps the bytes read so
    // far.
    content.clear();
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(Fd(file), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}
