#include "platform/SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/FileHandle.h"
#include "platform/FileReads.h"
#include "platform/FileWrites.h"
#include "platform/Signals.h"
#include "platform/posix/CopyOnWrite.h"
#include "platform/posix/Native.h"
#include "platform/posix/ProcFd.h"

namespace {

// Where the file lies: the directory that lists it, its name there, and whether that name is
// a symbolic link to it.
struct TTarget {
    const TFileHandle& Directory;
    std::string Name;
    bool ViaLink;
    const TFileHandle* Reader = nullptr; // the handle that read the file, where it was read
};

int Truncate(const TFileHandle& file, std::size_t size) {
    if (const int fault = InjectedFault(TWriteStep::Truncate)) {
        return fault;
    }
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// Writes content over the open file of size bytes and cuts it to the content's length; 0 or
// the errno of the failure. A file no longer than the content already has that length.
int WriteOver(const TFileHandle& file, std::string_view content, std::size_t size) {
    if (const TSystemError error = WriteAllAt(file, content, TWriteStep::Write)) {
        return error.Native;
    }
    return size > content.size() ? Truncate(file, content.size()) : 0;
}

// Writes the former bytes back after a failed write; whether that worked.
bool PutBackBytes(const TFileHandle& file, std::string_view old) {
    const int fd = Fd(file);
    if (InjectedFault(TWriteStep::PutBack) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < old.size()) {
        const ssize_t put =
            ::pwrite(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0;
}

// The failure of a write after its first byte: the file has its former content again, or
// where putBack failed, it is damaged and left as it now stands.
[[noreturn]] void FailAfterFirstByte(const TFileHandle& file, int error, bool putBack) {
    if (putBack) {
        throw EWriteError(ErrnoError(error));
    }
    TFileStamp left;
    struct stat st;
    if (::fstat(Fd(file), &st) == 0) {
        left = StampOf(st);
    }
    throw EWriteError(ErrnoError(error), left);
}

bool HasExtendedAttributes(const TFileHandle& file) {
    const ssize_t size = ::flistxattr(Fd(file), nullptr, 0);
    return size != 0; // an error counts as "may have some": keep the file in place
}

// Whether a new file put in place of this one would still be what it is: its only name is the
// one the batch holds (no other hard link, not reached through a symbolic link), it has no
// extended attributes (ACLs among them), and its owner can be given to the new file.
bool MayReplaceByRename(const struct stat& st, const TFileHandle& file, const TTarget& target) {
    const uid_t user = ::geteuid();
    return !target.ViaLink && st.st_nlink == 1 && !HasExtendedAttributes(file) &&
           (user == 0 || user == st.st_uid);
}

// Raises EFileChanged when the open file fd is no longer what expected says: another file, or
// written, grown, cut, linked or otherwise changed since. Without withTimes its times are not
// compared: reserving room moves them, though nothing else.
void ChangedSince(const TFileHandle& file, const TFileStamp& expected, const std::string& path,
                  bool withTimes) {
    struct stat st;
    if (::fstat(Fd(file), &st) != 0) {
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

// One write of content into the open file fd (its status st, its former content old), by the
// first of the ways below that can be used there; each keeps the file whole old or whole new on
// the failures it can see.
class TWrite {
public:
    TWrite(const std::string& path, TFileHandle& fd, const struct stat& st,
           std::string_view content, std::string_view old, const TTarget& target,
           const TWriteObserver* observer)
        : FPath(path), FFd(fd), FStatus(st), FContent(content), FOld(old), FTarget(target),
          FObserver(observer), FExpected(StampOf(st)) {}

    TFileStamp Run();

private:
    enum class TMethod {
        InPlace,         // room reserved first, overwritten, the former bytes put back on failure
        ThroughClone,    // staged in a file of its own and cloned in; put back from a clone
        ThroughExchange, // a new file, exchanged with the old one in one step
        InPlaceCheckingRoom, // overwritten where room for it and a put-back was seen free
    };
    // Each answers the stamp of the file written, or nothing where the way cannot be used
    // here (nothing was changed then).
    std::optional<TFileStamp> Write(TMethod method);
    std::optional<TFileStamp> InPlace();
    std::optional<TFileStamp> ThroughClone();
    std::optional<TFileStamp> ThroughExchange();
    TFileStamp InPlaceCheckingRoom();
    // Closes the file written; where the close reports a failure the writes did not, the
    // former content goes back (putBack) and the write fails.
    TFileStamp Closed(const std::function<bool(const TFileHandle& file)>& putBack);

    const std::string& FPath;
    TFileHandle& FFd;
    const struct stat& FStatus;
    std::string_view FContent;
    std::string_view FOld;
    const TTarget& FTarget;
    const TWriteObserver* FObserver;
    // What the file must still be when the first byte is written.
    const TFileStamp FExpected;
    bool FReservationUnsupported = false;
};

TFileStamp TWrite::Run() {
    // On a copy-on-write filesystem (or for a file sharing its blocks) an overwrite needs
    // new room that no reservation guarantees: the new content is staged first.
    const TMethod first = OverwriteNeedsRoom(FFd) ? TMethod::ThroughClone : TMethod::InPlace;
    if (std::optional<TFileStamp> written = Write(first)) {
        return *written;
    }
    if (MayReplaceByRename(FStatus, FFd, FTarget)) {
        if (std::optional<TFileStamp> written = Write(TMethod::ThroughExchange)) {
            return *written;
        }
    }
    return *Write(TMethod::InPlaceCheckingRoom);
}

std::optional<TFileStamp> TWrite::Write(TMethod method) {
    switch (method) {
    case TMethod::InPlace:
        return InPlace();
    case TMethod::ThroughClone:
        return ThroughClone();
    case TMethod::ThroughExchange:
        return ThroughExchange();
    case TMethod::InPlaceCheckingRoom:
        break;
    }
    return InPlaceCheckingRoom();
}

std::optional<TFileStamp> TWrite::InPlace() {
    // A file whose every block is there already, and whose blocks hold the new content too (a
    // page that grows a little stays within its last block), needs no new room.
    const auto blocks = static_cast<std::uint64_t>(FStatus.st_blocks) * 512;
    const bool covered = blocks >= static_cast<std::uint64_t>(FStatus.st_size) &&
                         blocks >= static_cast<std::uint64_t>(FContent.size());
    if (!FContent.empty() && !covered) {
        // Reserved without changing the size, so that a full disk fails here, before any
        // byte moves.
        int reserve = InjectedFault(TWriteStep::Reserve);
        if (reserve == 0 && ::fallocate(Fd(FFd), FALLOC_FL_KEEP_SIZE, 0,
                                        static_cast<off_t>(FContent.size())) != 0) {
            reserve = errno;
        }
        if (reserve == EOPNOTSUPP) {
            FReservationUnsupported = true;
            return std::nullopt;
        }
        if (reserve != 0) {
            throw EWriteError(ErrnoError(reserve));
        }
        // A reservation moves the file's times, never its size: the last look before the
        // first byte.
        ChangedSince(FFd, FExpected, FPath, false);
    }
    const TInterruptionsHeld held;
    if (const int rc = WriteOver(FFd, FContent, static_cast<std::size_t>(FStatus.st_size))) {
        FailAfterFirstByte(FFd, rc, PutBackBytes(FFd, FOld));
    }
    return Closed([&](const TFileHandle& file) { return PutBackBytes(file, FOld); });
}

std::optional<TFileStamp> TWrite::ThroughClone() {
    const TSharedCopy copy(FFd, FTarget.Directory);
    if (!copy.Valid()) {
        return std::nullopt; // no clones on this filesystem
    }
    const TFileHandle staged = MakeStagingFile(FTarget.Directory);
    if (!staged.Valid()) {
        return std::nullopt;
    }
    // The new content takes its room here, before the file changes at all.
    if (const TSystemError error = WriteAllAt(staged, FContent, TWriteStep::TempWrite)) {
        throw EWriteError(error);
    }
    // The last look, on the open file, after what took its time: someone else's write since
    // it was read would be lost.
    ChangedSince(FFd, FExpected, FPath, true);
    const TInterruptionsHeld held;
    int rc = InjectedFault(TWriteStep::Write);
    if (rc == 0) {
        rc = CloneInto(FFd, staged, FContent.size());
    }
    auto putBack = [&](const TFileHandle& file) {
        return InjectedFault(TWriteStep::PutBack) == 0 && copy.PutBack(file, FOld.size()) == 0;
    };
    if (rc != 0) {
        FailAfterFirstByte(FFd, rc, putBack(FFd));
    }
    return Closed(putBack);
}

std::optional<TFileStamp> TWrite::ThroughExchange() {
    TTempReplace how;
    how.Replaced = &FExpected;
    if (FObserver != nullptr) {
        how.BeforePut = FObserver->BeforeExchange;
    }
    TFileStamp written = FExpected;
    const TTempReplaceResult result = ReplaceThroughTemporary(
        FTarget.Directory, FTarget.Name, FContent,
        {FStatus.st_uid, FStatus.st_gid, FStatus.st_mode, true}, how, &written);
    const int error = errno;
    switch (result) {
    case TTempReplaceResult::Done:
        return written;
    case TTempReplaceResult::Changed:
        throw EFileChanged(FPath);
    case TTempReplaceResult::Failed:
        throw EWriteError(ErrnoError(error));
    case TTempReplaceResult::NotStarted:
        break;
    }
    return std::nullopt; // in place, then
}

TFileStamp TWrite::InPlaceCheckingRoom() {
    // Without a reservation that holds, the write and a put-back of the former bytes must
    // both find room: it is looked for before the first byte.
    if (!FReservationUnsupported && !HasRoomFor(FFd, FContent.size() + FOld.size())) {
        throw EWriteError(ErrorOf(TErrorCode::NoSpace));
    }
    ChangedSince(FFd, FExpected, FPath, true);
    const TInterruptionsHeld held;
    if (const int rc = WriteOver(FFd, FContent, static_cast<std::size_t>(FStatus.st_size))) {
        FailAfterFirstByte(FFd, rc, PutBackBytes(FFd, FOld));
    }
    return Closed([&](const TFileHandle& file) { return PutBackBytes(file, FOld); });
}

TFileStamp TWrite::Closed(const std::function<bool(const TFileHandle& file)>& putBack) {
    // A close can report what the writes did not (a network filesystem's full disk): then the
    // former content goes back through a second handle, the one that read the file or, for
    // a file opened here, a copy of this one.
    TFileHandle spare = FTarget.Reader != nullptr ? TFileHandle() : DuplicateHandle(FFd);
    int closeFault = InjectedFault(TWriteStep::Close);
    if (closeFault == 0 && !FFd.Close()) {
        closeFault = errno;
    }
    if (closeFault != 0) {
        FFd.Reset();
        if (FTarget.Reader != nullptr) {
            spare = ReopenThroughProc(*FTarget.Reader, O_RDWR | O_NONBLOCK | O_NOCTTY);
        }
        if (!spare.Valid()) {
            throw EWriteError(ErrnoError(closeFault), TFileStamp{});
        }
        FailAfterFirstByte(spare, closeFault, putBack(spare));
    }
    // The same file, now as long as its new content (its times are not looked at again).
    TFileStamp written = FExpected;
    written.Size = static_cast<std::int64_t>(FContent.size());
    return written;
}

constexpr int kWriteFlags = O_RDWR | O_NONBLOCK | O_NOCTTY;

// The name loaded was read by, opened again for writing (through the link it was read through,
// else never through a link) and accepted only if it is the same file; st: its status.
TFileHandle OpenByName(const std::string& path, const TFileContent& loaded, struct stat& st) {
    TFileHandle file(::openat(Fd(*loaded.Directory), loaded.Name.c_str(),
                              kWriteFlags | O_CLOEXEC | (loaded.ViaLink ? 0 : O_NOFOLLOW)));
    if (!file.Valid()) {
        if (errno == ENOENT || errno == ELOOP) {
            throw EFileChanged(path);
        }
        throw EFCreateError(path, LastError());
    }
    if (::fstat(Fd(file), &st) != 0 || !StampOf(st).SameFile(loaded.Stamp)) {
        throw EFileChanged(path);
    }
    return file;
}

// A handle open for writing on the very file that loaded read, under the name it was read by:
// a name that no longer leads to that file (renamed over, moved away, deleted, a link put in
// its place) is someone else's change. Where others may change the names in the directory,
// the name is only looked at, never opened: the file is reopened from the handle that read
// it, so that nothing they put there (a FIFO, a device node) is opened. st: the status of the
// file so opened.
TFileHandle OpenForWriting(const std::string& path, const TFileContent& loaded, struct stat& st) {
    if (loaded.NamesOurs && !loaded.ViaLink) {
        return OpenByName(path, loaded, st);
    }
    // Its own name, and never a link put in its place; or the link it was read through.
    if (::fstatat(Fd(*loaded.Directory), loaded.Name.c_str(), &st,
                  loaded.ViaLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0 ||
        !StampOf(st).SameFile(loaded.Stamp)) {
        throw EFileChanged(path);
    }
    TFileHandle file = ReopenThroughProc(loaded.File, kWriteFlags);
    if (!file.Valid() && errno == ENOENT) {
        return OpenByName(path, loaded, st); // no /proc to reopen through
    }
    if (!file.Valid() || ::fstat(Fd(file), &st) != 0) {
        throw EFCreateError(path, LastError());
    }
    return file;
}

// The write-back of a file that was read, through the handles that read it.
TFileStamp WriteBack(const std::string& path, std::string_view content, const TFileContent& loaded,
                     const TWriteObserver* observer) {
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, ErrnoError(fault));
    }
    if ((loaded.Mode & 0222) == 0) {
        // Read-only when it was read (a change shows below).
        throw EFCreateError(path, ErrorOf(TErrorCode::AccessDenied));
    }
    struct stat now;
    TFileHandle file = OpenForWriting(path, loaded, now);
    // Written, grown, truncated, made read-only, or its last name gone since it was read:
    // someone else's change would be lost, or a deleted file made again.
    if (StampOf(now) != loaded.Stamp || now.st_nlink == 0) {
        throw EFileChanged(path);
    }
    const TTarget target{*loaded.Directory, loaded.Name, loaded.ViaLink, &loaded.File};
    return TWrite(path, file, now, content, loaded.Bytes, target, observer).Run();
}

// The write to a path that was not read before: the file is opened (or created) here.
TFileStamp WriteToPath(const std::string& path, std::string_view content,
                       const TWriteObserver* observer) {
    TEntryPlace place;
    if (!OpenEntryPlace(path, place)) {
        throw EFCreateError(path, LastError());
    }
    const int directoryFd = Fd(place.Directory);
    const std::string& name = place.Name;
    if (name.empty()) {
        throw EFCreateError(path, ErrorOf(TErrorCode::IsDirectory));
    }
    struct stat st;
    bool viaLink = false;
    if (::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        viaLink = S_ISLNK(st.st_mode);
        // What is not a regular file that may be written is never opened for writing.
        if ((viaLink && ::fstatat(directoryFd, name.c_str(), &st, 0) == 0 &&
             !S_ISREG(st.st_mode)) ||
            (!viaLink && !S_ISREG(st.st_mode))) {
            throw EFCreateError(path, ErrnoError(EINVAL));
        }
    }
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, ErrnoError(fault));
    }
    TFileHandle file(
        ::openat(directoryFd, name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    bool created = false;
    if (!file.Valid() && errno == ENOENT) {
        // Exclusive, and never through a link: a dangling link makes nothing elsewhere.
        file.Reset(::openat(directoryFd, name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        created = file.Valid();
    }
    if (!file.Valid()) {
        throw EFCreateError(path, LastError());
    }
    if (::fstat(Fd(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw EFCreateError(path, ErrnoError(EINVAL));
    }
    if (!created && (st.st_mode & 0222) == 0) {
        throw EFCreateError(path, ErrorOf(TErrorCode::AccessDenied));
    }
    std::string old;
    old.resize(static_cast<std::size_t>(st.st_size));
    if (!ReadExactlyAt(file, 0, old.data(), old.size())) {
        throw EFCreateError(path, LastError());
    }
    try {
        const TTarget target{place.Directory, name, viaLink};
        return TWrite(path, file, st, content, old, target, observer).Run();
    } catch (...) {
        if (created) {
            ::unlinkat(directoryFd, name.c_str(), 0);
        }
        throw;
    }
}

} // namespace

TFileStamp WriteFileSafely(const std::string& path, std::string_view content,
                           const TFileContent* loaded, const TWriteObserver* observer) {
    if (loaded != nullptr && loaded->Problem == TReadProblem::LinkNotFollowed) {
        // Never written through a link that was not followed.
        throw EFCreateError(path, ErrorOf(TErrorCode::TooManyLinks));
    }
    if (loaded != nullptr && loaded->File.Valid() && loaded->Directory &&
        loaded->Directory->Valid() && loaded->Path == path) {
        return WriteBack(path, content, *loaded, observer);
    }
    return WriteToPath(path, content, observer);
}

TSystemError WriteBackRefusal(const TFileContent& loaded) {
    if ((loaded.Mode & 0222) == 0) {
        return ErrorOf(TErrorCode::AccessDenied);
    }
    if (!loaded.File.Valid()) {
        return {};
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd(loaded.File));
    if (::faccessat(AT_FDCWD, self, W_OK, AT_EACCESS) == 0) {
        return {};
    }
    if (errno != ENOENT || !loaded.Directory || !loaded.Directory->Valid()) {
        return LastError();
    }
    return ::faccessat(Fd(*loaded.Directory), loaded.Name.c_str(), W_OK, AT_EACCESS) == 0
               ? TSystemError{}
               : LastError();
}
