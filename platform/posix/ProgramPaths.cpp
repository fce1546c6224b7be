/*
 * Finds the running program's file and the user's configuration and state directories. The program
 * path comes from /proc/self/exe, with the invocation name as a fallback. Each directory follows
 * its XDG variable when that holds an absolute path, else it lies below the home directory, taken
 * from HOME or else the password database.
 */
#include "platform/ProgramPaths.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathText.h"

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string LinkTarget(const char* link) {
    // readlink neither adds a terminator nor reports a cut, so a result that fills the buffer may
    // be partial and is read again with double the size. Example: a 300-byte target fills 256
    // bytes, then returns 300 of 512.
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t got = ::readlink(link, buffer.data(), buffer.size());
        if (got < 0) {
            // A failure answers an empty string, which callers take as "no answer".
            return {};
        }
        if (static_cast<std::size_t>(got) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string HomeDirectory() {
    // An empty HOME is passed over just like an unset one.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

// The directory $variable names when it holds an absolute path, else below home.
std::string UserDirectory(const char* variable, const char* belowHome) {
    // A relative value in the variable is ignored.
    if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/') {
        return WithoutTrailingSlashes(xdg);
    }
    const std::string home = HomeDirectory();
    if (home.empty()) {
        // With no home known, the relative subpath itself is answered, such as ".config".
        return belowHome;
    }
    // HOME "/home/u/" with ".config" gives "/home/u/.config".
    return DirectoryPrefix(WithoutTrailingSlashes(home)) + belowHome;
}

} // namespace

std::string ProgramFilePath() {
    std::string path = LinkTarget("/proc/self/exe");
    if (path.empty()) {
        // This is glibc's copy of argv[0], and it may be relative.
        return program_invocation_name != nullptr ? program_invocation_name : "";
    }
    // A program file replaced while it runs (an upgrade) is reported with this suffix; its
    // name is still the one it was started under.
    if (path.ends_with(kDeletedSuffix) && !Exists(path)) {
        // The suffix is cut only when no file exists under the full name, so a program really
        // named with that ending keeps it.
        path.resize(path.size() - kDeletedSuffix.size());
    }
    return path;
}

std::string ConfigurationDirectory() {
    return UserDirectory("XDG_CONFIG_HOME", ".config");
}

std::string StateDirectory() {
    return UserDirectory("XDG_STATE_HOME", ".local/state");
}

const char* StateDirectoryVariable() {
    return "XDG_STATE_HOME";
}
