#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"
#include "platform/FileStamp.h"

// Why a file was read but must not be written back, or was not read at all.
enum class TReadProblem {
    None,
    ChangedWhileRead, // it changed size (or was replaced) while it was read
    LinkNotFollowed,  // a symbolic link the batch does not follow: nothing was read
    NotRegular,       // a FIFO, socket, device or directory: nothing was read
    TooLarge,         // larger than half the machine's memory: nothing was read
    Deferred,         // the caller's admission left it for later: nothing was read
};

// Asked with a regular file's size before any of it is read: false leaves it unread
// (Deferred), so that a caller reading many files at once can bound what they hold.
using TReadAdmission = std::function<bool(std::uint64_t size)>;

// A file as it was read: its bytes, what it was then, and the open descriptors that a write
// back goes through, so that it reaches this file and no other.
struct TFileContent {
    std::string Bytes;
    TFileStamp Stamp;
    // The file's permission bits and owner when it was read.
    std::uint32_t Mode = 0;
    TUserId Owner = 0;
    TReadProblem Problem = TReadProblem::None;

    // The path the file was read as, the descriptor that read it, and the directory that
    // lists it with the file's name there; ViaLink when that name is a symbolic link to it.
    std::string Path;
    TFileHandle File;
    std::shared_ptr<const TFileHandle> Directory;
    std::string Name;
    bool ViaLink = false;
    // Whether nobody but the user reading and root could change the names in that directory
    // when the file was read, so that its name may be opened again directly.
    bool NamesOurs = false;
};

// Reads the whole regular file at path with as many requests as it takes. Raises
// EFOpenError when the path cannot be opened or read, and std::bad_alloc when the file is
// larger than the memory available now could hold. What is not a regular file, or is larger
// than half the machine's memory, is not read (the content tells why).
TFileContent ReadWholeFile(const std::string& path);

// The same for the entry name in the open directory, which the listing says is of kind (one
// listed as neither a file nor a link is passed over unopened); path names the file in the
// error. Whatever the name has become since it was listed, nothing but a regular file
// is opened. A symbolic link is followed only as FollowLink allows: every link on the way
// belongs to the user reading or to the owner of what it points to, and the chain does not
// end on a kernel pseudo-filesystem; otherwise the content comes back empty, with the
// problem LinkNotFollowed, so that a link planted by another user cannot lead a batch to
// someone else's file.
// directoryHandle, when given, is a handle of that same directory for the content to keep
// (one for all the files of a directory); otherwise one is made. admission, when given,
// decides whether the file is read now.
TFileContent ReadWholeFileAt(const TFileHandle& directory, const std::string& name,
                             const std::string& path, TEntryKind kind = TEntryKind::Unknown,
                             std::shared_ptr<const TFileHandle> directoryHandle = nullptr,
                             const TReadAdmission* admission = nullptr);

// Whether the file at path exists and none of its write bits is set: such a file is
// read-only for everyone, root included.
bool IsReadOnlyFile(const std::string& path);
