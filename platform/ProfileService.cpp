#include "platform/ProfileService.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileReads.h"
#include "platform/FileDescriptor.h"
#include "platform/FileStamp.h"
#include "platform/PathText.h"
#include "platform/ProfileFormat.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"

namespace {

bool IsBareName(std::string_view fileName) {
    return fileName.find('/') == std::string_view::npos;
}

bool Storable(std::string_view section, std::string_view key, std::string_view value) {
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           section.find(']') == std::string_view::npos && !key.empty() &&
           key.find('=') == std::string_view::npos && key.front() != '[';
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A settings file is a few lines; one larger than this is no settings file, and is not read.
constexpr std::size_t kLargestProfile = std::size_t{1} << 20;

// The text of the settings file last read, kept until the service is told to flush (a
// settings object is released) and only while the file stays as it was, so that the twelve
// reads at start-up read it once.
struct TProfileCache {
    std::mutex Lock;
    std::string Path;
    TFileStamp Stamp;
    std::string Text;
    bool Valid = false;
};

TProfileCache& Cache() {
    static TProfileCache cache;
    return cache;
}

// The text of the profile file at path; nothing when it is missing, cannot be read, is not
// a regular file or is larger than any settings file.
std::optional<std::string> ProfileText(const std::string& path) {
    const TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > kLargestProfile) {
        return std::nullopt;
    }
    TProfileCache& cache = Cache();
    const std::lock_guard<std::mutex> locked(cache.Lock);
    if (cache.Valid && cache.Path == path && cache.Stamp == StampOf(st)) {
        return cache.Text;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (!ReadExactlyAt(fd.Get(), 0, text.data(), text.size())) {
        return std::nullopt; // a read error, or the file shrank: not kept
    }
    cache.Path = path;
    cache.Stamp = StampOf(st);
    cache.Text = text;
    cache.Valid = true;
    return text;
}

void ForgetProfileText() {
    TProfileCache& cache = Cache();
    const std::lock_guard<std::mutex> locked(cache.Lock);
    cache.Valid = false;
}

// The path the new content is renamed to: a symbolic link's target, so the link stays.
std::string ReplacedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

// Only root may give a file away; for anyone else the rewritten file simply stays their own.
bool ReplaceFile(const std::string& path, std::string_view content, const struct stat* old) {
    const TReplacementOwner owner =
        old != nullptr ? TReplacementOwner{old->st_uid, old->st_gid, old->st_mode, false}
                       : TReplacementOwner{::geteuid(), ::getegid(), NewFileMode(), false};
    return ReplaceThroughTemporary(AT_FDCWD, old != nullptr ? ReplacedPath(path) : path, content,
                                   owner) == TTempReplaceResult::Done;
}

} // namespace

std::string ProfilePathOf(std::string_view fileName) {
    if (!IsBareName(fileName)) {
        return std::string(fileName);
    }
    return DirectoryPrefix(ConfigurationDirectory()) + std::string(fileName);
}

std::size_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                     char* buffer, std::size_t bufferSize, const char* fileName) {
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    std::optional<std::string> value;
    if (section != nullptr && key != nullptr && fileName != nullptr && *fileName != '\0') {
        // A file that is missing or cannot be read holds no keys.
        if (const std::optional<std::string> text = ProfileText(ProfilePathOf(fileName))) {
            value = ProfileValueOf(*text, section, key);
        }
    }
    const std::string_view text = value                     ? std::string_view(*value)
                                  : defaultValue != nullptr ? std::string_view(defaultValue)
                                                            : std::string_view();
    const std::size_t copied = std::min(text.size(), bufferSize - 1);
    if (copied > 0) {
        std::memcpy(buffer, text.data(), copied);
    }
    buffer[copied] = '\0';
    return copied;
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (section == nullptr && key == nullptr && value == nullptr) {
        ForgetProfileText(); // the next read reads the file afresh
        return true;
    }
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr ||
        *fileName == '\0' || !Storable(section, key, value)) {
        return false;
    }
    const std::string path = ProfilePathOf(fileName);
    // With no home directory at all the configuration directory is relative, and is made
    // below the current one; it is the user's alone.
    if (IsBareName(fileName) && !MakeDirectoriesAt(AT_FDCWD, ConfigurationDirectory(), 0700)) {
        return false;
    }
    struct stat st;
    std::string old;
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed) {
        // What is too large to be a settings file is left alone, not replaced by one.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
            static_cast<std::size_t>(st.st_size) > kLargestProfile) {
            return false;
        }
        try {
            TFileContent read = ReadWholeFile(path);
            if (read.Problem != TReadProblem::None) {
                return false; // changed while read, or behind a link not followed: not whole
            }
            old = std::move(read.Bytes);
        } catch (const Exception&) {
            return false; // what cannot be read cannot be kept
        }
    } else if (errno != ENOENT) {
        return false;
    }
    const std::string content = WithProfileValue(old, section, key, value);
    if (existed && content == old) {
        return true;
    }
    ForgetProfileText();
    return ReplaceFile(path, content, existed ? &st : nullptr);
}
