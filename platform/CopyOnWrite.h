#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/FileDescriptor.h"

// On a copy-on-write filesystem an overwrite in place writes new blocks: space reserved
// beforehand does not guarantee it, and even putting the former bytes back can run out of
// room. What does hold there is a clone: a file's content given to another file by sharing its
// blocks, which takes no room for the content. These answer for one open file.

// Whether overwriting the file's bytes may need new room: the file lies on a copy-on-write
// filesystem (btrfs, bcachefs, nilfs2, ZFS), or shares blocks with another file.
bool OverwriteNeedsRoom(int fd);

// Whether the filesystem of fd has room for bytes more, with a margin for its own needs.
bool HasRoomFor(int fd, std::size_t bytes);

// Makes fileFd hold the content of sourceFd (sourceSize bytes long) by sharing its blocks,
// cutting fileFd first where it is longer (a clone may only end inside a file on a block's
// end); 0, or the errno. Nothing is written: no room is taken for the content.
int CloneInto(int fileFd, int sourceFd, std::uint64_t sourceSize);

// A new unnamed file beside an open file, in the directory directoryFd, for content to be
// staged in before it is cloned into the file; invalid where the filesystem makes none.
TFd MakeStagingFile(int directoryFd);

// A copy of an open file that shares the file's blocks (a reflink), unnamed, beside it:
// making it and putting it back take no room for the content.
class TSharedCopy {
public:
    // Copies fileFd into a new unnamed file in directoryFd; Valid() tells whether that worked.
    TSharedCopy(int fileFd, int directoryFd);
    bool Valid() const { return FCopy.Valid(); }
    // Makes fileFd hold the copied content again, size bytes long; 0, or the errno.
    int PutBack(int fileFd, std::size_t size) const;

private:
    TFd FCopy;
};
