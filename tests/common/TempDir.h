#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#else
#include <stdlib.h>
#endif

// Paths in tests are the program's own: bytes on Linux, UTF-8 on Windows (with "\" between
// names there). These turn them into the standard library's paths and back.
inline std::filesystem::path FsPath(std::string_view path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The separator between names of the system's paths.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// name ("a/b.html") with the system's separators.
inline std::string SystemNames(std::string_view name) {
    std::string names(name);
    for (char& c : names) {
        c = c == '/' ? kSeparator : c;
    }
    return names;
}

// A fresh directory for one test, removed with everything in it afterwards.
class TTempDir {
public:
    TTempDir() {
#ifdef _WIN32
        static unsigned counter = 0;
        for (;;) {
            const std::filesystem::path path =
                std::filesystem::temp_directory_path() /
                ("zeroraz-test-" + std::to_string(::_getpid()) + "-" + std::to_string(++counter));
            std::error_code error;
            if (std::filesystem::create_directory(path, error)) {
                FPath = PathText(path);
                break;
            }
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeroraz-test-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
#endif
    }
    ~TTempDir() {
        std::error_code ignored;
#ifdef _WIN32
        // Read-only leftovers must not stop the clean-up, nor paths longer than MAX_PATH.
        const std::filesystem::path whole = FsPath("\\\\?\\" + FPath);
        for (auto entry = std::filesystem::recursive_directory_iterator(whole, ignored);
             !ignored && entry != std::filesystem::recursive_directory_iterator();
             entry.increment(ignored)) {
            std::error_code kept;
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, kept);
        }
        std::filesystem::remove_all(whole, ignored);
#else
        // Read-only leftovers must not stop the clean-up.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(FPath, ignored);
#endif
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const {
        return FPath;
    }
    std::string operator/(std::string_view name) const {
        return FPath + kSeparator + SystemNames(name);
    }

    // Writes bytes to a file below the directory, making parent directories; answers its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = *this / name;
        std::filesystem::create_directories(FsPath(path).parent_path());
        std::ofstream(FsPath(path), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::string FPath;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
