/*
 * Path helpers over POSIX calls: the current and canonical directory names, creating a directory
 * chain, opening the directory an entry lives in, and the longest path length. MakeDirectories
 * builds absolute paths top-down through a recursive helper that also accepts a directory made
 * concurrently by another process.
 */
#include "platform/Directories.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileAccess.h"
#include "platform/PathText.h"

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles (256, 512,
    // 1024...); any other error gives "/".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string CanonicalPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    // An empty string means realpath failed, e.g. the path or one of its parents doesn't exist.
    return resolved ? std::string(resolved.get()) : std::string();
}

namespace {

// Makes path below the directory at (AT_FDCWD: the current one) with every missing directory
// above it; whether it exists afterwards.
bool MakeDirectoriesAt(int at, const std::string& path, mode_t mode) {
    struct stat st;
    if (::fstatat(at, path.c_str(), &st, 0) == 0) {
        // An existing entry that isn't a directory, such as a regular file, makes the whole chain
        // fail.
        return S_ISDIR(st.st_mode);
    }
    const std::string_view parent = SplitPath(path).Directory;
    // The recursion climbs to an existing ancestor: for "/a/b/c" with only "/a" present it makes
    // "/a/b" and then "/a/b/c". The parent != path check stops at a root that is its own parent.
    if (!parent.empty() && parent != path && !MakeDirectoriesAt(at, std::string(parent), mode)) {
        return false;
    }
    if (::mkdirat(at, path.c_str(), mode) == 0) {
        return true;
    }
    // Made meanwhile by someone else does as well, if it is a directory.
    return errno == EEXIST && ::fstatat(at, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MakeDirectories(const std::string& path, std::uint32_t permissions) {
    // Relative paths are refused, so the result never depends on the current directory.
    return path.starts_with('/') &&
           MakeDirectoriesAt(AT_FDCWD, path, static_cast<mode_t>(permissions));
}

bool OpenEntryPlace(std::string_view path, TEntryPlace& place) {
    const TPathParts parts = SplitPath(path);
    place.Name = parts.Name;
    // A bare name such as "file" has no directory part and is resolved against the current
    // directory.
    place.Directory = parts.Directory.empty() ? OpenCurrentDirectory()
                                              : OpenDirectory(std::string(parts.Directory));
    return place.Directory.Valid();
}

std::size_t LongestPath() {
    // PATH_MAX counts the terminating NUL, hence one less for the characters.
    return PATH_MAX - 1;
}
