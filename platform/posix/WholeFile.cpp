#include "platform/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FollowLink.h"
#include "platform/FileAccess.h"
#include "platform/posix/Native.h"
#include "platform/posix/ProcFd.h"

namespace {

// Reads the file fd from offset 0 on: the expected bytes and, to show that it grew, one
// more at most; false on a read error. A file that grows while it is read is not taken
// whole, so reading it never outruns the memory measured for its size.
bool ReadAll(int fd, std::string& bytes, std::size_t expected) {
    bytes.resize(expected + 1);
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t got =
            ::pread(fd, bytes.data() + total, bytes.size() - total, static_cast<off_t>(total));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
        if (total == expected) {
            break; // the size the file had, and nothing more where one byte more was asked for
        }
    }
    bytes.resize(total);
    return true;
}

// Whether a file of size bytes can be loaded and rewritten (its bytes and the new content,
// a little more than twice its size) without the system running out of memory. Small files
// always can; a large one is measured against the memory the system has available, so that
// a huge or sparse file is refused as out of memory rather than the program being killed.
bool FitsInMemory(std::size_t size) {
    constexpr std::size_t kAlwaysFits = std::size_t{64} << 20;
    if (size <= kAlwaysFits) {
        return true;
    }
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kib = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:") {
            const unsigned long long available = kib * 1024;
            return size <= available / 11 * 5; // 2.2 times the size fits
        }
        meminfo.ignore(256, '\n');
    }
    return true; // the system does not tell: let the allocation decide
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
    throw EFOpenError(path, std::strerror(error), ErrnoError(error));
}

[[noreturn]] void FailNotRegular(const std::string& path) {
    throw EFOpenError(path, "not a regular file");
}

// Whether a file of size bytes is larger than half the machine's memory: no page is, and
// reading one (a sparse file of a terabyte, say) would only starve the machine.
bool LargerThanHalfTheMemory(std::size_t size) {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return false;
    }
    return size / 2 > static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(pageSize);
}

// Opens for reading the regular file that handle (opened with O_PATH) refers to, through
// /proc, so that no name is looked up again; its access time is left as it was where the
// system allows (the user owns the file, or may act as its owner), so that a batch does not
// mark every page it reads as read. Without /proc, the name is opened again and accepted
// only if it is the same file.
TFileHandle OpenForReading(const TFileHandle& handle, const TFileStamp& stamp, int directoryFd,
                           const char* name, bool viaLink, const std::string& path) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    TFileHandle file = ReopenThroughProc(handle, kFlags | O_NOATIME);
    if (!file.Valid() && errno == EPERM) {
        file = ReopenThroughProc(handle, kFlags);
    }
    if (!file.Valid() && errno == ENOENT) {
        file.Reset(::openat(directoryFd, name, kFlags | O_CLOEXEC | (viaLink ? 0 : O_NOFOLLOW)));
        struct stat again;
        if (file.Valid() && (::fstat(Fd(file), &again) != 0 || !StampOf(again).SameFile(stamp))) {
            FailNotRegular(path);
        }
    }
    if (!file.Valid()) {
        FailOpen(path, errno);
    }
    return file;
}

// Whether nobody but this user and root may change the names in the directory: then no one
// else can have put a FIFO or a device node in place of a file listed as a regular one, and
// the file may be opened by its name directly, without following a link.
bool NamesAreOurs(int directoryFd) {
    struct stat st;
    return ::fstatat(directoryFd, "", &st, AT_EMPTY_PATH) == 0 && (st.st_mode & 022) == 0 &&
           (st.st_uid == 0 || st.st_uid == ::geteuid());
}

// The same, asked once for all the files of a directory that share one handle: only the
// directory's owner or root could change the answer, and neither is someone else. The
// weak reference keeps the handle's control block, so no other handle can take its place.
bool NamesAreOurs(int directoryFd, const std::shared_ptr<const TFileHandle>& handle) {
    thread_local std::weak_ptr<const TFileHandle> known;
    thread_local bool ours = false;
    if (known.expired() || known.owner_before(handle) || handle.owner_before(known)) {
        ours = NamesAreOurs(directoryFd);
        known = handle;
    }
    return ours;
}

// Opens the regular file name for reading, not following a link, and leaves its access time
// as OpenForReading does.
int OpenRegular(int directoryFd, const char* name) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(directoryFd, name, kFlags | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(directoryFd, name, kFlags);
}

// A descriptor of the directory that holds the file, kept for a later write-back.
std::shared_ptr<const TFileHandle> DirectoryHandle(const TFileHandle& directory) {
    return std::make_shared<const TFileHandle>(DuplicateHandle(directory));
}

} // namespace

TFileContent ReadWholeFile(const std::string& path) {
    TEntryPlace place;
    if (!OpenEntryPlace(path, place)) {
        FailOpen(path, errno);
    }
    if (place.Name.empty()) {
        place.Name.push_back('.'); // a directory, refused as one
    }
    return ReadWholeFileAt(place.Directory, place.Name, path);
}

TFileContent ReadWholeFileAt(const TFileHandle& directory, const std::string& entryName,
                             const std::string& path, TEntryKind kind,
                             std::shared_ptr<const TFileHandle> directoryHandle,
                             const TReadAdmission* admission) {
    const int directoryFd = Fd(directory);
    const char* name = entryName.c_str();
    TFileContent content;
    if (kind == TEntryKind::Other) {
        content.Path = path;
        content.Problem = TReadProblem::NotRegular;
        return content; // never opened: a stranger's FIFO or device ends and starves nothing
    }
    content.Directory = directoryHandle ? std::move(directoryHandle) : DirectoryHandle(directory);
    content.Name = name;
    content.Path = path;
    content.NamesOurs = kind == TEntryKind::Regular && NamesAreOurs(directoryFd, content.Directory);
    TFollowedLink found;
    if (content.NamesOurs) {
        content.File.Reset(OpenRegular(directoryFd, name));
        if (content.File.Valid() && InfoOf(content.File, found.Info)) {
            found.Verdict = TLinkVerdict::Followed;
        } else if (errno != ELOOP) {
            FailOpen(path, errno);
        }
    }
    if (found.Verdict != TLinkVerdict::Followed) {
        // A handle that opens nothing: whatever the name has become since it was listed (a
        // FIFO, a device node), nothing but a regular file is ever opened for reading.
        found = FollowLink(directory, entryName);
    }
    content.ViaLink = found.WasLink;
    if (found.Verdict == TLinkVerdict::NotFollowed) {
        content.Problem = TReadProblem::LinkNotFollowed;
        return content; // not read at all
    }
    if (found.Verdict == TLinkVerdict::Failed) {
        FailOpen(path, found.Error.Native);
    }
    const TFileInfo& info = found.Info;
    if (info.Kind != TFileKind::Regular) {
        content.Problem = TReadProblem::NotRegular;
        return content;
    }
    const auto size = static_cast<std::size_t>(info.Stamp.Size);
    if (LargerThanHalfTheMemory(size)) {
        content.Problem = TReadProblem::TooLarge;
        return content;
    }
    if (admission != nullptr && *admission && !(*admission)(size)) {
        content.Problem = TReadProblem::Deferred;
        return content;
    }
    if (!content.File.Valid()) {
        content.File =
            OpenForReading(found.Handle, info.Stamp, directoryFd, name, found.WasLink, path);
        found.Handle.Reset();
    }
    content.Stamp = info.Stamp;
    content.Mode = info.Permissions;
    content.Owner = info.Owner;
    if (!FitsInMemory(size)) {
        throw std::bad_alloc();
    }
    if (!ReadAll(Fd(content.File), content.Bytes, size)) {
        FailOpen(path, errno);
    }
    if (content.Bytes.size() != size) {
        content.Problem = TReadProblem::ChangedWhileRead;
    }
    return content;
}

bool IsReadOnlyFile(const std::string& path) {
    TFileInfo info;
    return InfoOfPath(path, info) && IsReadOnly(info);
}
