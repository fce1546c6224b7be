#pragma once

#include <cstdint>

#include <sys/stat.h>

// What a file was when it was looked at: which file (device and inode), and the size, times
// and link count that any change to it moves. Two stamps of one file differ once it has been
// written, grown, truncated, renamed over or deleted in between.
struct TFileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    std::uint64_t Links = 0;
    bool operator==(const TFileStamp&) const = default;

    bool SameFile(const TFileStamp& other) const {
        return Device == other.Device && Inode == other.Inode;
    }

    // The same file, and nothing written to it, grown, cut or linked since: all but the
    // change time, which a rename or a reservation of room moves as well.
    bool SameContent(const TFileStamp& other) const {
        return SameFile(other) && Size == other.Size && ModifiedNs == other.ModifiedNs &&
               Links == other.Links;
    }
};

inline TFileStamp StampOf(const struct stat& st) {
    constexpr std::int64_t kNs = 1000000000;
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(st.st_nlink)};
}
