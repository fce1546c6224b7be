/*
 * Replaces a directory entry with new content by writing a freshly, exclusively created temporary
 * file beside it and renaming that over the name. MakeTemporary builds the temporary's name from
 * the entry's directory part, kTempFilePrefix, its base name and six random letters.
 * ReplaceThroughTemporary gives the temporary the owner, mode and content, then renames it. A
 * failure before writing answers NotStarted, a failed write, close or rename answers Failed; in
 * both the temporary is closed and unlinked.
 */
#include "platform/TempFileReplace.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FileWrites.h"

namespace {

// The file-name part of name: a temporary is made in the same directory.
std::string BaseName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string DirectoryPart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // The slash is kept, so "a/b.ini" gives "a/" and the stem "a/.zeroraz-b.ini."; a name without
    // a slash gives an empty part.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A hidden, recognisably named file beside name, made exclusively: its name, or empty.
std::string MakeTemporary(int directoryFd, const std::string& name, TFd& out) {
    // Seeded once and shared by every call.
    static std::minstd_rand random(std::random_device{}());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string stem =
        DirectoryPart(name) + std::string(kTempFilePrefix) + BaseName(name) + ".";
    // Only EEXIST (the name is taken) leads to another of the 100 tries; any other error answers
    // empty at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = stem;
        for (int i = 0; i < 6; ++i) {
            // The minus one leaves out the terminating NUL, so 62 letters are drawn from.
            temp.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        }
        out.Reset(::openat(directoryFd, temp.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.Valid()) {
            return temp;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

} // namespace

TTempReplaceResult ReplaceThroughTemporary(int directoryFd, const std::string& name,
                                           std::string_view content,
                                           const TReplacementOwner& owner) {
    if (InjectedFault(TWriteStep::TempCreate) != 0) {
        return TTempReplaceResult::NotStarted;
    }
    TFd out;
    const std::string temp = MakeTemporary(directoryFd, name, out);
    if (temp.empty()) {
        return TTempReplaceResult::NotStarted;
    }
    auto removeTemporary = [&] {
        out.Reset();
        ::unlinkat(directoryFd, temp.c_str(), 0);
    };
    // Owner and group first: changing them may clear the set-id bits that the mode restores.
    if (::fchown(out.Get(), owner.Uid, owner.Gid) != 0 && owner.OwnerRequired) {
        removeTemporary();
        return TTempReplaceResult::NotStarted;
    }
    if (::fchmod(out.Get(), owner.Mode & 07777) != 0) {
        removeTemporary();
        return TTempReplaceResult::NotStarted;
    }
    // A failing close counts as a failed write.
    const bool written = WriteAllAt(out.Get(), content, TWriteStep::TempWrite) == 0 && out.Close();
    if (!written || InjectedFault(TWriteStep::Rename) != 0 ||
        ::renameat(directoryFd, temp.c_str(), directoryFd, name.c_str()) != 0) {
        removeTemporary();
        return TTempReplaceResult::Failed;
    }
    return TTempReplaceResult::Done;
}
