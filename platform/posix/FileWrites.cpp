/*
 * Writes complete buffers with pwrite and pwritev, retrying partial writes and EINTR, and reserves
 * or resizes file space. The single-buffer writer starts at file offset 0 and checks an injected
 * fault for its step before every chunk. The gather writer walks an iovec list that it trims as
 * bytes go out.
 */
#include "platform/FileWrites.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/posix/Native.h"

TSystemError WriteAllAt(const TFileHandle& file, std::string_view data, TWriteStep step) {
    std::size_t done = 0;
    while (done < data.size()) {
        // Checked before every attempt, including retries after EINTR, so a fault can stop the
        // write partway.
        if (const int fault = InjectedFault(step)) {
            return ErrnoError(fault);
        }
        // Each call is capped at MaxWriteChunk() bytes.
        const std::size_t chunk = std::min(data.size() - done, MaxWriteChunk());
        // The file offset equals done, so the data is placed from the start of the file.
        const ssize_t put = ::pwrite(Fd(file), data.data() + done, chunk, static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        // A zero-byte write would loop forever, so it is reported as EIO.
        if (put == 0) {
            return ErrnoError(EIO);
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

TSystemError WriteAllAt(const TFileHandle& file, std::uint64_t offset,
                        std::vector<std::string_view> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        // Empty pieces are dropped. The const_cast is needed only because iovec's base pointer is
        // non-const; the bytes are only read.
        if (!piece.empty()) {
            vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
        }
    }
    std::size_t first = 0;
    while (first < vectors.size()) {
        // At most IOV_MAX vectors go into one call; the rest follow in later rounds.
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
        const ssize_t put =
            ::pwritev(Fd(file), vectors.data() + first, count, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (put == 0) {
            return ErrnoError(EIO);
        }
        offset += static_cast<std::uint64_t>(put);
        auto left = static_cast<std::size_t>(put);
        // Drops the vectors written in full and moves into the partly written one. With pieces of
        // 10, 20 and 5 bytes and put 15, the second vector is left starting at its 6th byte, 15
        // bytes long.
        while (first < vectors.size() && left >= vectors[first].iov_len) {
            left -= vectors[first].iov_len;
            ++first;
        }
        if (first < vectors.size()) {
            vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
            vectors[first].iov_len -= left;
        }
    }
    return {};
}

TSystemError ReserveRoom(const TFileHandle& file, std::uint64_t offset, std::uint64_t length) {
    // FALLOC_FL_KEEP_SIZE allocates blocks for the range without changing the file's size.
    return ::fallocate(Fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(length)) == 0
               ? TSystemError{}
               : LastError();
}

TSystemError ResizeFile(const TFileHandle& file, std::uint64_t size) {
    // Grows the file with a hole or cuts it to size bytes.
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? TSystemError{} : LastError();
}
