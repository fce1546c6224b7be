/*
 * Decides whether overwriting a file in place can need fresh blocks, checks free room, and moves
 * content between files by cloning with FICLONE rather than copying bytes. OverwriteNeedsRoom
 * classifies the file by its statfs filesystem type. For the reflink-only types it also asks
 * FIEMAP whether any extent of this file is shared. TSharedCopy clones a file into an unnamed
 * O_TMPFILE made by MakeStagingFile, so the copy holds the content as it stood when the
 * constructor ran; PutBack returns that content through CloneInto.
 */
#include "platform/posix/CopyOnWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/posix/Native.h"

namespace {

constexpr long kBtrfsMagic = 0x9123683E;
constexpr long kBcachefsMagic = 0xCA451A4E;
constexpr long kNilfsMagic = 0x3434;
constexpr long kZfsMagic = 0x2FC12FC1;
// Filesystems where a file may share blocks with another (reflinked copies) though they
// overwrite in place otherwise.
constexpr long kXfsMagic = 0x58465342;
constexpr long kOcfs2Magic = 0x7461636F;

// Whether any block of the file is shared with another file; unknown counts as no.
bool HasSharedBlocks(int fd) {
    // The buffer holds a fiemap header followed by room for 64 extents; the kernel fills at most
    // fm_extent_count of them per call, so files with more extents take several rounds.
    constexpr std::uint32_t kExtentsPerCall = 64;
    std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtentsPerCall * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    std::uint64_t start = 0;
    while (true) {
        // Cleared each round so no flags or extents from the previous call linger in the header or
        // the array.
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kExtentsPerCall;
        // An ioctl failure, such as a filesystem without FIEMAP, and no extents past start, such
        // as holes only or an empty file, both end in false.
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
            return false;
        }
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
                return true;
            }
            if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) {
                return false;
            }
            // The next round starts at the end of the last extent seen: an extent at 0 of length
            // 4096 resumes the scan at 4096.
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

} // namespace

bool OverwriteNeedsRoom(const TFileHandle& file) {
    const int fd = Fd(file);
    struct statfs fs;
    // If the filesystem type can't be read, the extent check alone decides.
    if (::fstatfs(fd, &fs) != 0) {
        return HasSharedBlocks(fd);
    }
    const long type = static_cast<long>(fs.f_type);
    if (type == kBtrfsMagic || type == kBcachefsMagic || type == kNilfsMagic || type == kZfsMagic) {
        return true;
    }
    // Any other filesystem type counts as overwriting in place, needing no new room.
    return (type == kXfsMagic || type == kOcfs2Magic) && HasSharedBlocks(fd);
}

bool HasRoomFor(const TFileHandle& file, std::size_t bytes) {
    struct statvfs fs;
    if (::fstatvfs(Fd(file), &fs) != 0) {
        return false;
    }
    const unsigned long long room =
        static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize);
    // The margin is 1 MiB or an eighth of the request, whichever is larger: 16 MiB needs 18 MiB
    // free, 4 MiB needs 5 MiB.
    const unsigned long long margin = std::max<unsigned long long>(1ULL << 20, bytes / 8);
    return room >= bytes + margin;
}

int CloneInto(const TFileHandle& file, const TFileHandle& source, std::uint64_t sourceSize) {
    const int fileFd = Fd(file);
    struct stat st;
    if (::fstat(fileFd, &st) != 0) {
        return errno;
    }
    if (static_cast<std::uint64_t>(st.st_size) > sourceSize &&
        ::ftruncate(fileFd, static_cast<off_t>(sourceSize)) != 0) {
        return errno;
    }
    // A zero-length source needs only the truncation, so FICLONE is skipped.
    if (sourceSize > 0 && ::ioctl(fileFd, FICLONE, Fd(source)) != 0) {
        return errno;
    }
    return 0;
}

TFileHandle MakeStagingFile(const TFileHandle& directory) {
    return TFileHandle(::openat(Fd(directory), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

TSharedCopy::TSharedCopy(const TFileHandle& file, const TFileHandle& directory)
    : FCopy(MakeStagingFile(directory)) {
    // On a clone failure the staging file is closed, which discards the unnamed file, and Valid()
    // then reports false.
    if (FCopy.Valid() && ::ioctl(Fd(FCopy), FICLONE, Fd(file)) != 0) {
        FCopy.Reset();
    }
}

int TSharedCopy::PutBack(const TFileHandle& file, std::size_t size) const {
    return CloneInto(file, FCopy, size);
}
