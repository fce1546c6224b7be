/*
 * Lists a directory by path into sorted subdirectory names and regular-file names, skipping hidden
 * entries. Each entry's type is read through the open directory stream, and both lists are sorted
 * with NameBefore, an ASCII case-insensitive order.
 */
#include "platform/DirectoryListing.h"

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileHandle.h"

namespace {

// Deleter so the unique_ptr closes the stream, and the descriptor with it, on every return.
struct TCloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

unsigned char LowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Orders names ignoring ASCII case, e.g. "apple" before "Banana"; bytes outside A-Z compare as
// they are.
bool NameBefore(const std::string& a, const std::string& b) {
    const auto lower = [](char x, char y) {
        return LowerAscii(static_cast<unsigned char>(x)) <
               LowerAscii(static_cast<unsigned char>(y));
    };
    // Two passes: first whether a comes before b ignoring case, then whether b comes before a;
    // only when both fail do the names tie ignoring case.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lower)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lower)) {
        return false;
    }
    // "Apple" and "apple" tie ignoring case, so byte order then puts "Apple" first, which keeps
    // the sort's ordering strict.
    return a < b; // names that differ only in case keep one order
}

} // namespace

TDirectoryListing ListDirectory(const std::string& directory) {
    TDirectoryListing listing;
    TFileHandle fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return listing;
    }
    // If fdopendir fails, fd still owns the descriptor and closes it on return.
    const std::unique_ptr<DIR, TCloseDir> dir(::fdopendir(static_cast<int>(fd.Get())));
    if (!dir) {
        return listing;
    }
    (void)fd.Release(); // the directory stream owns the descriptor now
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        // Every name starting with a dot is skipped: ".", ".." and hidden entries alike.
        if (entry->d_name[0] == '.') {
            continue;
        }
        // The entry's type comes from the open directory, never from its path looked up again.
        struct stat st;
        // Flag 0 follows links, so a link to a directory is listed as a directory; entries that
        // vanish or can't be stat'ed are dropped.
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0) {
            continue;
        }
        // Sockets, FIFOs and device nodes fall into neither list.
        if (S_ISDIR(st.st_mode)) {
            listing.Directories.emplace_back(entry->d_name);
        } else if (S_ISREG(st.st_mode)) {
            listing.Files.emplace_back(entry->d_name);
        }
    }
    std::sort(listing.Directories.begin(), listing.Directories.end(), NameBefore);
    std::sort(listing.Files.begin(), listing.Files.end(), NameBefore);
    return listing;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    // stat follows links; an empty path gives false without a system call.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
