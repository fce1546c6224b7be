#include "platform/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/ProcFd.h"

namespace {

// Reads everything from fd at offset 0 on, however much that is; false on a read error.
// One byte more than expected is asked for, so that a file that grew shows it.
bool ReadAll(int fd, std::string& bytes, std::size_t expected) {
    bytes.resize(expected + 1);
    std::size_t total = 0;
    while (true) {
        if (total == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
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
        if (total == expected && total < bytes.size()) {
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

TEntryKind KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        return TEntryKind::Regular;
    }
    return S_ISLNK(st.st_mode) ? TEntryKind::Link : TEntryKind::Other;
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
    throw EFOpenError(path, std::strerror(error));
}

[[noreturn]] void FailNotRegular(const std::string& path) {
    throw EFOpenError(path, "not a regular file");
}

// Opens, for reading, the regular file that the link name in directoryFd points to, without
// opening anything else on the way (a device node behind a link is never opened): the link
// is resolved to a handle that opens nothing, whose type is checked, and only then is that
// very file opened. st receives the file's status.
TFd OpenThroughLink(int directoryFd, const char* name, const std::string& path, struct stat& st) {
    const TFd target(::openat(directoryFd, name, O_PATH | O_CLOEXEC));
    if (!target.Valid()) {
        FailOpen(path, errno);
    }
    if (::fstat(target.Get(), &st) != 0) {
        FailOpen(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        FailNotRegular(path);
    }
    TFd file = ReopenThroughProc(target.Get(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!file.Valid() && errno == ENOENT) {
        // No /proc to reopen through: open the name again and make sure it is the same file.
        file.Reset(::openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat again;
        if (file.Valid() &&
            (::fstat(file.Get(), &again) != 0 || !StampOf(again).SameFile(StampOf(st)))) {
            FailNotRegular(path);
        }
    }
    if (!file.Valid()) {
        FailOpen(path, errno);
    }
    return file;
}

// Whether the link name in directoryFd may lead to a file owned by targetOwner: only a
// link that belongs to the user reading, or to the owner of what it points to. Answers the
// problem that keeps the file from being read, if any.
TReadProblem CheckLink(int directoryFd, const char* name, const struct stat& target,
                       bool& viaLink) {
    struct stat link;
    if (::fstatat(directoryFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0) {
        return TReadProblem::ChangedWhileRead; // gone since it was opened
    }
    if (S_ISLNK(link.st_mode)) {
        viaLink = true;
        return link.st_uid == ::geteuid() || link.st_uid == target.st_uid
                   ? TReadProblem::None
                   : TReadProblem::LinkNotFollowed;
    }
    // No longer a link: it must now name the very file that was opened.
    return StampOf(link).SameFile(StampOf(target)) ? TReadProblem::None
                                                   : TReadProblem::ChangedWhileRead;
}

// A descriptor of the directory that holds the file, kept for a later write-back.
std::shared_ptr<const TFd> DirectoryHandle(int directoryFd) {
    if (directoryFd == AT_FDCWD) {
        return std::make_shared<const TFd>(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return std::make_shared<const TFd>(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
}

// Opens the regular file name for reading; its access time is left as it was where the
// system allows (the user owns the file, or may act as its owner), so that a batch does not
// mark every page it reads as read.
int OpenRegular(int directoryFd, const char* name) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(directoryFd, name, kFlags | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(directoryFd, name, kFlags);
}

} // namespace

TFileContent ReadWholeFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        name.push_back('.'); // not `name = "."`, which GCC 12 at -O3 warns about (-Wrestrict)
    }
    if (slash == std::string::npos) {
        return ReadWholeFileAt(AT_FDCWD, name.c_str(), path);
    }
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    const TFd directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directoryFd.Valid()) {
        FailOpen(path, errno);
    }
    return ReadWholeFileAt(directoryFd.Get(), name.c_str(), path);
}

TFileContent ReadWholeFileAt(int directoryFd, const char* name, const std::string& path,
                             TEntryKind kind, std::shared_ptr<const TFd> directoryHandle) {
    struct stat st;
    if (kind == TEntryKind::Unknown) {
        if (::fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            FailOpen(path, errno);
        }
        kind = KindOf(st);
    }
    if (kind == TEntryKind::Other) {
        FailNotRegular(path);
    }
    TFileContent content;
    if (kind == TEntryKind::Regular) {
        content.File.Reset(OpenRegular(directoryFd, name));
        if (!content.File.Valid() && errno == ELOOP) {
            kind = TEntryKind::Link; // it has become a link since it was listed
        } else if (!content.File.Valid()) {
            FailOpen(path, errno);
        } else if (::fstat(content.File.Get(), &st) != 0) {
            FailOpen(path, errno);
        } else if (!S_ISREG(st.st_mode)) {
            FailNotRegular(path);
        }
    }
    if (kind == TEntryKind::Link) {
        content.File = OpenThroughLink(directoryFd, name, path, st);
        content.Problem = CheckLink(directoryFd, name, st, content.ViaLink);
    }
    content.Stamp = StampOf(st);
    content.Mode = static_cast<std::uint32_t>(st.st_mode);
    content.Owner = st.st_uid;
    content.Directory = directoryHandle ? std::move(directoryHandle) : DirectoryHandle(directoryFd);
    content.Name = name;
    content.Path = path;
    if (content.Problem == TReadProblem::LinkNotFollowed) {
        return content; // not read at all
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (!FitsInMemory(size)) {
        throw std::bad_alloc();
    }
    if (!ReadAll(content.File.Get(), content.Bytes, size)) {
        FailOpen(path, errno);
    }
    if (content.Bytes.size() != size && content.Problem == TReadProblem::None) {
        content.Problem = TReadProblem::ChangedWhileRead;
    }
    return content;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}
