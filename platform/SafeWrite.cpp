#include "platform/SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/CopyOnWrite.h"
#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReads.h"
#include "platform/FileWrites.h"
#include "platform/ProcFd.h"
#include "platform/Signals.h"

namespace {

// Where the file lies: the directory that lists it, its name there, and whether that name is
// a symbolic link to it.
struct TTarget {
    int Directory;
    std::string Name;
    bool ViaLink;
    int Reader = -1; // the descriptor that read the file, where it was read before
};

int Truncate(int fd, std::size_t size) {
    if (const int fault = InjectedFault(TWriteStep::Truncate)) {
        return fault;
    }
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// Writes content over the open file of size bytes and cuts it to the content's length; 0 or
// the errno of the failure. A file no longer than the content already has that length.
int WriteInPlace(int fd, std::string_view content, std::size_t size) {
    if (const int rc = WriteAllAt(fd, content, TWriteStep::Write)) {
        return rc;
    }
    return size > content.size() ? Truncate(fd, content.size()) : 0;
}

// Puts the former content back after a failed write: from the shared copy where there is
// one (that takes no room), else by writing the bytes again.
void PutBack(int fd, std::string_view old, const std::optional<TSharedCopy>& copy) {
    if (copy && copy->PutBack(fd, old.size())) {
        return;
    }
    std::size_t done = 0;
    while (done < old.size()) {
        const ssize_t put =
            ::pwrite(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (put <= 0 && errno != EINTR) {
            return;
        }
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        }
    }
    [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(old.size()));
}

bool HasExtendedAttributes(int fd) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    return size != 0; // an error counts as "may have some": keep the file in place
}

// Whether a new file put in place of this one would still be what it is: its only name is the
// one the batch holds (no other hard link, not reached through a symbolic link), it has no
// extended attributes (ACLs among them), and its owner can be given to the new file.
bool MayReplaceByRename(const struct stat& st, int fd, const TTarget& target) {
    const uid_t user = ::geteuid();
    return !target.ViaLink && st.st_nlink == 1 && !HasExtendedAttributes(fd) &&
           (user == 0 || user == st.st_uid);
}

// Raises EFileChanged when the open file fd is no longer what expected says: another file, or
// written, grown, cut, linked or otherwise changed since. Without withTimes its times are not
// compared: reserving room moves them, though nothing else.
void ChangedSince(int fd, const TFileStamp& expected, const std::string& path, bool withTimes) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        throw EFileChanged(path);
    }
    TFileStamp now = StampOf(st);
    if (!withTimes) {
        now.ModifiedNs = expected.ModifiedNs;
        now.ChangedNs = expected.ChangedNs;
    }
    if (now != expected) {
        throw EFileChanged(path);
    }
}

// The new content into the open file fd (its status st, its former content old).
TFileStamp WriteInto(const std::string& path, TFd& fd, const struct stat& st,
                     std::string_view content, std::string_view old, const TTarget& target) {
    const bool needsRoom = OverwriteNeedsRoom(fd.Get());
    // What the file must still be when the first byte is written.
    const TFileStamp expected = StampOf(st);
    int reserve = 0;
    // A file whose every block is there already, and whose blocks hold the new content too (a
    // page that grows a little stays within its last block), needs no new room.
    const auto blocks = static_cast<std::uint64_t>(st.st_blocks) * 512;
    const bool covered = blocks >= static_cast<std::uint64_t>(st.st_size) &&
                         blocks >= static_cast<std::uint64_t>(content.size());
    if (!needsRoom && !content.empty() && !covered) {
        // Reserved without changing the size, so that a full disk fails here, before any
        // byte moves.
        reserve = InjectedFault(TWriteStep::Reserve);
        if (reserve == 0 && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0,
                                        static_cast<off_t>(content.size())) != 0) {
            reserve = errno;
        }
        if (reserve != 0 && reserve != EOPNOTSUPP) {
            throw EWriteError(reserve);
        }
        if (reserve == 0) {
            // A reservation moves the file's times, never its size: the last look before the
            // first byte.
            ChangedSince(fd.Get(), expected, path, false);
        }
    }
    std::optional<TSharedCopy> copy;
    if (needsRoom || reserve == EOPNOTSUPP) {
        if (MayReplaceByRename(st, fd.Get(), target)) {
            const TFileStamp replaced = StampOf(st);
            TFileStamp written = replaced;
            const TTempReplaceResult result = ReplaceThroughTemporary(
                target.Directory, target.Name, content, {st.st_uid, st.st_gid, st.st_mode, true},
                &replaced, &written);
            const int error = errno;
            switch (result) {
            case TTempReplaceResult::Done:
                return written;
            case TTempReplaceResult::Changed:
                throw EFileChanged(path);
            case TTempReplaceResult::Failed:
                throw EWriteError(error);
            case TTempReplaceResult::NotStarted:
                break; // in place, then
            }
        }
        if (needsRoom && !old.empty()) {
            copy.emplace(fd.Get(), target.Directory);
            if (!copy->Valid()) {
                copy.reset();
                // Without a shared copy the former bytes are written back if need be, and
                // that takes room too.
                if (!HasRoomFor(fd.Get(), content.size() + old.size())) {
                    throw EWriteError(ENOSPC);
                }
            }
        }
    }

    if (copy || reserve == EOPNOTSUPP) {
        // The last look, on the open file, after what took its time: someone else's write
        // since it was read would be lost. (Otherwise st was taken right before.)
        ChangedSince(fd.Get(), expected, path, true);
    }
    const TInterruptionsHeld held;
    if (const int rc = WriteInPlace(fd.Get(), content, static_cast<std::size_t>(st.st_size))) {
        PutBack(fd.Get(), old, copy);
        throw EWriteError(rc);
    }
    // A close can report what the writes did not (a network filesystem's full disk): then the
    // former content goes back through a second handle, the one that read the file or, for
    // a file opened here, a copy of this one.
    TFd spare(target.Reader >= 0 ? -1 : ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
    int closeFault = InjectedFault(TWriteStep::Close);
    if (closeFault == 0 && !fd.Close()) {
        closeFault = errno;
    }
    if (closeFault != 0) {
        fd.Reset();
        if (target.Reader >= 0) {
            spare = ReopenThroughProc(target.Reader, O_RDWR | O_NONBLOCK | O_NOCTTY);
        }
        if (spare.Valid()) {
            PutBack(spare.Get(), old, copy);
        }
        throw EWriteError(closeFault);
    }
    // The same file, now as long as its new content (its times are not looked at again).
    TFileStamp written = StampOf(st);
    written.Size = static_cast<std::int64_t>(content.size());
    return written;
}

constexpr int kWriteFlags = O_RDWR | O_NONBLOCK | O_NOCTTY;

// The name loaded was read by, opened again for writing (through the link it was read through,
// else never through a link) and accepted only if it is the same file; st: its status.
TFd OpenByName(const std::string& path, const TFileContent& loaded, struct stat& st) {
    TFd fd(::openat(loaded.Directory->Get(), loaded.Name.c_str(),
                    kWriteFlags | O_CLOEXEC | (loaded.ViaLink ? 0 : O_NOFOLLOW)));
    if (!fd.Valid()) {
        if (errno == ENOENT || errno == ELOOP) {
            throw EFileChanged(path);
        }
        throw EFCreateError(path, errno);
    }
    if (::fstat(fd.Get(), &st) != 0 || !StampOf(st).SameFile(loaded.Stamp)) {
        throw EFileChanged(path);
    }
    return fd;
}

// A descriptor open for writing on the very file that loaded read, under the name it was
// read by: a name that no longer leads to that file (renamed over, moved away, deleted, a
// link put in its place) is someone else's change. Where others may change the names in the
// directory, the name is only looked at, never opened: the file is reopened from the
// descriptor that read it, so that nothing they put there (a FIFO, a device node) is opened.
// st: the status of the file so opened.
TFd OpenForWriting(const std::string& path, const TFileContent& loaded, struct stat& st) {
    if (loaded.NamesOurs && !loaded.ViaLink) {
        return OpenByName(path, loaded, st);
    }
    // Its own name, and never a link put in its place; or the link it was read through.
    if (::fstatat(loaded.Directory->Get(), loaded.Name.c_str(), &st,
                  loaded.ViaLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0 ||
        !StampOf(st).SameFile(loaded.Stamp)) {
        throw EFileChanged(path);
    }
    TFd fd = ReopenThroughProc(loaded.File.Get(), kWriteFlags);
    if (!fd.Valid() && errno == ENOENT) {
        return OpenByName(path, loaded, st); // no /proc to reopen through
    }
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        throw EFCreateError(path, errno);
    }
    return fd;
}

// The write-back of a file that was read, through the descriptors that read it.
TFileStamp WriteBack(const std::string& path, std::string_view content,
                     const TFileContent& loaded) {
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, fault);
    }
    if ((loaded.Mode & 0222) == 0) {
        throw EFCreateError(path, EACCES); // read-only when it was read (a change shows below)
    }
    struct stat now;
    TFd fd = OpenForWriting(path, loaded, now);
    // Written, grown, truncated, made read-only, or its last name gone since it was read:
    // someone else's change would be lost, or a deleted file made again.
    if (StampOf(now) != loaded.Stamp || now.st_nlink == 0) {
        throw EFileChanged(path);
    }
    const TTarget target{loaded.Directory->Get(), loaded.Name, loaded.ViaLink, loaded.File.Get()};
    return WriteInto(path, fd, now, content, loaded.Bytes, target);
}

// The write to a path that was not read before: the file is opened (or created) here.
TFileStamp WriteToPath(const std::string& path, std::string_view content) {
    TEntryPlace place;
    if (!OpenEntryPlace(path, place)) {
        throw EFCreateError(path, errno);
    }
    const int directoryFd = place.At;
    const std::string& name = place.Name;
    if (name.empty()) {
        throw EFCreateError(path, EISDIR);
    }
    struct stat st;
    bool viaLink = false;
    if (::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        viaLink = S_ISLNK(st.st_mode);
        // What is not a regular file that may be written is never opened for writing.
        if ((viaLink && ::fstatat(directoryFd, name.c_str(), &st, 0) == 0 &&
             !S_ISREG(st.st_mode)) ||
            (!viaLink && !S_ISREG(st.st_mode))) {
            throw EFCreateError(path, EINVAL);
        }
    }
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, fault);
    }
    TFd fd(::openat(directoryFd, name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    bool created = false;
    if (!fd.Valid() && errno == ENOENT) {
        // Exclusive, and never through a link: a dangling link makes nothing elsewhere.
        fd.Reset(::openat(directoryFd, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        created = fd.Valid();
    }
    if (!fd.Valid()) {
        throw EFCreateError(path, errno);
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw EFCreateError(path, EINVAL);
    }
    if (!created && (st.st_mode & 0222) == 0) {
        throw EFCreateError(path, EACCES);
    }
    std::string old;
    old.resize(static_cast<std::size_t>(st.st_size));
    if (!ReadExactlyAt(fd.Get(), 0, old.data(), old.size())) {
        throw EFCreateError(path, errno);
    }
    try {
        return WriteInto(path, fd, st, content, old, {directoryFd, name, viaLink});
    } catch (...) {
        if (created) {
            ::unlinkat(directoryFd, name.c_str(), 0);
        }
        throw;
    }
}

} // namespace

TFileStamp WriteFileSafely(const std::string& path, std::string_view content,
                           const TFileContent* loaded) {
    if (loaded != nullptr && loaded->Problem == TReadProblem::LinkNotFollowed) {
        throw EFCreateError(path, ELOOP); // never written through a link that was not followed
    }
    if (loaded != nullptr && loaded->File.Valid() && loaded->Directory &&
        loaded->Directory->Valid() && loaded->Path == path) {
        return WriteBack(path, content, *loaded);
    }
    return WriteToPath(path, content);
}

int WriteBackRefusal(const TFileContent& loaded) {
    if ((loaded.Mode & 0222) == 0) {
        return EACCES;
    }
    if (!loaded.File.Valid()) {
        return 0;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", loaded.File.Get());
    if (::faccessat(AT_FDCWD, self, W_OK, AT_EACCESS) == 0) {
        return 0;
    }
    if (errno != ENOENT || !loaded.Directory || !loaded.Directory->Valid()) {
        return errno;
    }
    return ::faccessat(loaded.Directory->Get(), loaded.Name.c_str(), W_OK, AT_EACCESS) == 0 ? 0
                                                                                            : errno;
}
