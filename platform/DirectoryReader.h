#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"

// One entry of a directory as its listing gives it.
struct TDirectoryEntry {
    std::string Name;
    TEntryKind Kind = TEntryKind::Unknown;
    // A directory itself (a link to one is of kind Link).
    bool IsDirectory = false;
};

// Lists an open directory in the order the system lists it, "." and ".." left out, one entry
// at a time: nothing is gathered first. An entry whose kind the listing does not tell is
// looked at (not followed, if a link) before it is handed out.
class TDirectoryReader {
public:
    // Takes directory over; an invalid one lists nothing.
    explicit TDirectoryReader(TFileHandle directory);
    ~TDirectoryReader();
    TDirectoryReader(const TDirectoryReader&) = delete;
    TDirectoryReader& operator=(const TDirectoryReader&) = delete;

    bool Valid() const { return FStream != nullptr; }
    // The directory, for opening its entries relative to it.
    const TFileHandle& Directory() const { return FDirectory; }
    // The next entry into entry (whose room is reused); false at the end, or at the first
    // entry that cannot be read.
    bool Next(TDirectoryEntry& entry);

private:
    TFileHandle FDirectory;
    void* FStream = nullptr;
};
