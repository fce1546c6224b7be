#include "platform/ProfileService.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/FileReads.h"
#include "platform/FileHandle.h"
#include "platform/FileStamp.h"
#include "platform/PathText.h"
#include "platform/ProfileFormat.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFileReplace.h"
#include "platform/TrustedPath.h"
#include "platform/Users.h"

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

// The settings file at path, opened for reading, when it is one that may be trusted (see
// TrustedPath.h) and no larger than any settings file: entry tells where it lies.
TFileHandle OpenProfile(const std::string& path, TTrustedEntry& entry, TFileInfo& info) {
    TTrustRefusal refusal;
    if (!FindTrustedEntry(path, entry, refusal) || !entry.Exists ||
        entry.Info.Kind != TFileKind::Regular) {
        return TFileHandle();
    }
    TFileHandle file = OpenFileAt(entry.Directory, entry.Name, TAccess::Read);
    if (!file.Valid() || !InfoOf(file, info) || !info.Stamp.SameFile(entry.Info.Stamp) ||
        static_cast<std::size_t>(info.Stamp.Size) > kLargestProfile ||
        !IsTrustedFile(file, path, refusal)) {
        return TFileHandle();
    }
    return file;
}

// The text of the profile file at path; nothing when it is missing, cannot be read, is not
// a regular file, may not be trusted or is larger than any settings file.
std::optional<std::string> ProfileText(const std::string& path) {
    TTrustedEntry entry;
    TFileInfo info;
    const TFileHandle fd = OpenProfile(path, entry, info);
    if (!fd.Valid()) {
        return std::nullopt;
    }
    TProfileCache& cache = Cache();
    const std::lock_guard<std::mutex> locked(cache.Lock);
    if (cache.Valid && cache.Path == path && cache.Stamp == info.Stamp) {
        return cache.Text;
    }
    std::string text(static_cast<std::size_t>(info.Stamp.Size), '\0');
    if (!ReadExactlyAt(fd, 0, text.data(), text.size())) {
        return std::nullopt; // a read error, or the file shrank: not kept
    }
    cache.Path = path;
    cache.Stamp = info.Stamp;
    cache.Text = text;
    cache.Valid = true;
    return text;
}

void ForgetProfileText() {
    TProfileCache& cache = Cache();
    const std::lock_guard<std::mutex> locked(cache.Lock);
    cache.Valid = false;
}

// The whole new content in place of the file (or as the new file) named name in the open
// directory directoryFd: the old file, where there is one, must still be the one read
// (replaced); the new one keeps its owner and mode. Only root may give a file away; for anyone
// else the rewritten file simply stays their own.
bool ReplaceFile(const TFileHandle& directory, const std::string& name, std::string_view content,
                 const TFileInfo* old) {
    TTempReplace how;
    if (old == nullptr) {
        how.Mode = TReplaceMode::NoReplace;
        return ReplaceThroughTemporary(directory, name, content,
                                       {CurrentUser(), CurrentGroup(), NewFilePermissions(), false},
                                       how) == TTempReplaceResult::Done;
    }
    how.Replaced = &old->Stamp;
    return ReplaceThroughTemporary(directory, name, content,
                                   {old->Owner, old->Group, old->Permissions, false},
                                   how) == TTempReplaceResult::Done;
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
    // below the current one; it is the user's alone, and every step to it must be trusted.
    TTrustRefusal refusal;
    if (IsBareName(fileName)) {
        TFileHandle made;
        if (!OpenTrustedDirectory(ConfigurationDirectory(), true, made, refusal)) {
            return false;
        }
    }
    TTrustedEntry entry;
    if (!FindTrustedEntry(path, entry, refusal)) {
        return false;
    }
    std::string old;
    TFileInfo info;
    if (entry.Exists) {
        // What is too large to be a settings file, or not a file that may be written, is left
        // alone, not replaced by one.
        if (entry.Info.Kind != TFileKind::Regular || IsReadOnly(entry.Info)) {
            return false;
        }
        const TFileHandle file = OpenProfile(path, entry, info);
        if (!file.Valid()) {
            return false;
        }
        old.resize(static_cast<std::size_t>(info.Stamp.Size));
        TFileInfo after;
        if (!ReadExactlyAt(file, 0, old.data(), old.size()) || !InfoOf(file, after) ||
            after.Stamp != info.Stamp) {
            return false; // changed while read: what was read is not the whole file
        }
    }
    const std::string content = WithProfileValue(old, section, key, value);
    if (entry.Exists && content == old) {
        return true;
    }
    ForgetProfileText();
    return ReplaceFile(entry.Directory, entry.Name, content, entry.Exists ? &info : nullptr);
}

std::string UntrustedProfile(std::string_view fileName) {
    TTrustedEntry entry;
    TTrustRefusal refusal;
    if (FindTrustedEntry(ProfilePathOf(fileName), entry, refusal) || refusal.Missing) {
        return {};
    }
    return refusal.Text();
}
