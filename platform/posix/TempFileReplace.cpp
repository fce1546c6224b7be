#include "platform/TempFileReplace.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileHandle.h"
#include "platform/FileWrites.h"
#include "platform/PathText.h"
#include "platform/Signals.h"
#include "platform/WriteFaults.h"
#include "platform/posix/Native.h"

namespace {

constexpr std::size_t kRandomLength = 6;

// The directory part of name, with its "/"; empty for a bare name.
std::string DirectoryPart(const std::string& name) {
    return name.substr(0, name.size() - BaseName(name).size());
}

// A fresh temporary name beside name.
std::string TemporaryName(const std::string& name) {
    thread_local std::minstd_rand random(std::random_device{}());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string temp =
        DirectoryPart(name) + std::string(kTempFilePrefix) + std::string(BaseName(name)) + ".";
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        temp.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return temp;
}

// The new file: unnamed where the filesystem allows (a kill leaves nothing behind), else
// under a fresh temporary name, made exclusively. named receives that name, or stays empty.
TFileHandle MakeTemporary(int directoryFd, const std::string& name, std::string& named) {
    const std::string directory = DirectoryPart(name);
    TFileHandle unnamed(::openat(directoryFd, directory.empty() ? "." : directory.c_str(),
                                 O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.Valid()) {
        return unnamed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(name);
        TFileHandle out(::openat(directoryFd, temp.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.Valid()) {
            named = std::move(temp);
            return out;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return TFileHandle();
}

// Gives the unnamed file fd a temporary name beside name; false when it cannot.
bool GiveName(int fd, int directoryFd, const std::string& name, std::string& named) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(name);
        if (::linkat(AT_FDCWD, self, directoryFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && ::linkat(fd, "", directoryFd, temp.c_str(), AT_EMPTY_PATH) == 0)) {
            named = std::move(temp);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Whether name in directoryFd is file, with nothing written to it since its stamp was taken.
bool NamesUnchanged(int directoryFd, const std::string& name, const TFileStamp& file) {
    struct stat st;
    return ::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           StampOf(st).SameContent(file);
}

// Puts temp in place of name; when replaced is given, only if name still names that file.
TTempReplaceResult PutInPlace(int directoryFd, const std::string& temp, const std::string& name,
                              const TFileStamp* replaced, TReplaceMode mode) {
    if (InjectedFault(TWriteStep::Rename) != 0) {
        return TTempReplaceResult::Failed;
    }
    if (replaced == nullptr && mode == TReplaceMode::NoReplace) {
        if (::renameat2(directoryFd, temp.c_str(), directoryFd, name.c_str(), RENAME_NOREPLACE) ==
            0) {
            return TTempReplaceResult::Done;
        }
        return errno == EEXIST ? TTempReplaceResult::Changed : TTempReplaceResult::Failed;
    }
    if (replaced == nullptr) {
        return ::renameat(directoryFd, temp.c_str(), directoryFd, name.c_str()) == 0
                   ? TTempReplaceResult::Done
                   : TTempReplaceResult::Failed;
    }
    if (::renameat2(directoryFd, temp.c_str(), directoryFd, name.c_str(), RENAME_EXCHANGE) == 0) {
        // What was put aside under the temporary name must be the file that was to be
        // replaced, as it was read; otherwise someone else's file, or someone else's change
        // to it, was put aside: exchange back.
        if (NamesUnchanged(directoryFd, temp, *replaced)) {
            return TTempReplaceResult::Done;
        }
        ::renameat2(directoryFd, temp.c_str(), directoryFd, name.c_str(), RENAME_EXCHANGE);
        return TTempReplaceResult::Changed;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return TTempReplaceResult::Failed;
    }
    // No exchange on this filesystem: a plain rename, right after a last look.
    if (!NamesUnchanged(directoryFd, name, *replaced)) {
        return TTempReplaceResult::Changed;
    }
    return ::renameat(directoryFd, temp.c_str(), directoryFd, name.c_str()) == 0
               ? TTempReplaceResult::Done
               : TTempReplaceResult::Failed;
}

} // namespace

bool IsTemporaryFileName(std::string_view name) {
    if (!name.starts_with(kTempFilePrefix) ||
        name.size() < kTempFilePrefix.size() + 1 + kRandomLength ||
        name[name.size() - kRandomLength - 1] != '.') {
        return false;
    }
    for (const char c : name.substr(name.size() - kRandomLength)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

TTempReplaceResult ReplaceThroughTemporary(const TFileHandle& directory, const std::string& name,
                                           std::string_view content, const TReplacementOwner& owner,
                                           const TTempReplace& how, TFileStamp* written) {
    const int directoryFd = Fd(directory);
    const TFileStamp* replaced = how.Replaced;
    if (InjectedFault(TWriteStep::TempCreate) != 0) {
        return TTempReplaceResult::NotStarted;
    }
    std::string temp;
    TFileHandle out = MakeTemporary(directoryFd, name, temp);
    if (!out.Valid()) {
        return TTempReplaceResult::NotStarted;
    }
    auto removeTemporary = [&] {
        if (!temp.empty()) {
            ::unlinkat(directoryFd, temp.c_str(), 0);
        }
    };
    // Owner and group first: changing them may clear the set-id bits that the mode restores.
    if ((::fchown(Fd(out), owner.Uid, owner.Gid) != 0 && owner.OwnerRequired) ||
        ::fchmod(Fd(out), owner.Mode & 07777) != 0) {
        removeTemporary();
        return TTempReplaceResult::NotStarted;
    }
    if (WriteAllAt(out, content, TWriteStep::TempWrite)) {
        removeTemporary();
        return TTempReplaceResult::Failed;
    }
    // From the moment the new file has a name until only one of the two names is left.
    const TInterruptionsHeld held;
    if (temp.empty() && !GiveName(Fd(out), directoryFd, name, temp)) {
        return TTempReplaceResult::Failed;
    }
    struct stat st;
    const bool stamped = ::fstat(Fd(out), &st) == 0;
    if (!out.Close()) {
        removeTemporary(); // its content may not have reached the disk whole
        return TTempReplaceResult::Failed;
    }
    if (how.BeforePut && (!stamped || !how.BeforePut(StampOf(st)))) {
        removeTemporary();
        return TTempReplaceResult::NotStarted;
    }
    const TTempReplaceResult result = PutInPlace(directoryFd, temp, name, replaced, how.Mode);
    if (result != TTempReplaceResult::Done || replaced != nullptr) {
        removeTemporary(); // the new file after a failure, or the old one put aside
    }
    if (result == TTempReplaceResult::Done && written != nullptr && stamped) {
        *written = StampOf(st);
    }
    return result;
}
