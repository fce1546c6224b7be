#pragma once

#include <cstdint>

// What a file was when it was looked at: which file (device and inode; on Windows the volume
// and the file's number), and the size, times and link count that any change to it moves. Two
// stamps of one file differ once it has been written, grown, truncated, renamed over or
// deleted in between.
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
