#include "platform/UserFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileReads.h"
#include "platform/TempFileReplace.h"
#include "platform/TrustedPath.h"

TFd OpenUserFile(int directoryFd, const std::string& name, bool writable) {
    TFd fd(
        ::openat(directoryFd, name.c_str(),
                 (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    TTrustRefusal refusal;
    if (fd.Valid() && !IsTrustedFile(fd.Get(), name, refusal)) {
        fd.Reset();
        errno = EPERM;
    }
    return fd;
}

bool ReadUserFile(int directoryFd, const std::string& name, std::uint64_t maxSize,
                  std::string& text) {
    const TFd fd = OpenUserFile(directoryFd, name, false);
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) > maxSize) {
        return false;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    return ReadExactlyAt(fd.Get(), 0, text.data(), text.size());
}

TFd CreateUserFile(int directoryFd, const std::string& name) {
    return TFd(::openat(directoryFd, name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

bool WriteUserFile(int directoryFd, const std::string& name, std::string_view content) {
    return ReplaceThroughTemporary(directoryFd, name, content,
                                   {::geteuid(), ::getegid(), 0600, false}) ==
           TTempReplaceResult::Done;
}
