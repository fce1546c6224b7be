/*
 * Answers questions about directories through POSIX calls, getcwd, realpath and mkdir, returning a
 * fallback value or false on failure instead of an error code.
 */
#include "platform/Directories.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/DirectoryListing.h"

std::string CurrentDirectory() {
    // The buffer doubles while getcwd reports ERANGE (256, then 512, and so on); any other error
    // gives "/".
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string CanonicalPath(const std::string& path) {
    // realpath with a null buffer allocates the result itself; the unique_ptr frees it with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool MakeDirectories(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return false;
    }
    // Makes each prefix ending before a '/' in turn: for "/a/b", first "/a", then "/a/b", when end
    // is npos and substr takes the whole path.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    // EEXIST is also reported for an existing non-directory, so the last step checks what actually
    // stands at path.
    return IsDirectory(path);
}
