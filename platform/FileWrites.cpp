/*
 * Writes a buffer from offset 0 in chunks of at most MaxWriteChunk(), returning 0 or an errno
 * value.
 */
#include "platform/FileWrites.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

int WriteAllAt(int fd, std::string_view data, TWriteStep step) {
    std::size_t done = 0;
    while (done < data.size()) {
        // A nonzero injected fault ends the write with that value before the chunk is tried.
        if (const int fault = InjectedFault(step)) {
            return fault;
        }
        const std::size_t chunk = std::min(data.size() - done, MaxWriteChunk());
        const ssize_t put = ::pwrite(fd, data.data() + done, chunk, static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A write that puts nothing would loop forever, so it is reported as EIO.
        if (put == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}
