#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/FileHandle.h"

// On a copy-on-write filesystem an overwrite in place writes new blocks: space reserved
// beforehand does not guarantee it, and even putting the former bytes back can run out of
// room. What does hold there is a clone: a file's content given to another file by sharing its
// blocks, which takes no room for the content. These answer for one open file.

// Whether overwriting the file's bytes may need new room: the file lies on a copy-on-write
// filesystem (btrfs, bcachefs, nilfs2, ZFS), or shares blocks with another file.
bool OverwriteNeedsRoom(const TFileHandle& file);

// Whether the filesystem of file has room for bytes more, with a margin for its own needs.
bool HasRoomFor(const TFileHandle& file, std::size_t bytes);

// Makes file hold the content of source (sourceSize bytes long) by sharing its blocks, cutting
// file first where it is longer (a clone may only end inside a file on a block's end); 0, or
// the errno. Nothing is written: no room is taken for the content.
int CloneInto(const TFileHandle& file, const TFileHandle& source, std::uint64_t sourceSize);

// A new unnamed file in the open directory, for content to be staged in before it is cloned
// into a file beside it; invalid where the filesystem makes none.
TFileHandle MakeStagingFile(const TFileHandle& directory);

// A copy of an open file that shares the file's blocks (a reflink), unnamed, beside it:
// making it and putting it back take no room for the content.
class TSharedCopy {
public:
    // Copies file into a new unnamed file in directory; Valid() tells whether that worked.
    TSharedCopy(const TFileHandle& file, const TFileHandle& directory);
    bool Valid() const { return FCopy.Valid(); }
    // Makes file hold the copied content again, size bytes long; 0, or the errno.
    int PutBack(const TFileHandle& file, std::size_t size) const;

private:
    TFileHandle FCopy;
};
