/*
 * Lists a folder by path into separate sorted lists of folder names and file names, and tells
 * whether a path leads to a folder. Links and device entries are opened to see what they lead to;
 * entries that lead nowhere, such as dangling links or objects not on a disk, appear in neither
 * list. Names beginning with a dot are left out, and both lists are sorted without regard to ASCII
 * case, ties going to byte order.
 */
#include "platform/DirectoryListing.h"

#include <algorithm>

#include "platform/win32/Native.h"

namespace {

unsigned char LowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Orders by ASCII-lowercased bytes, e.g. "apple" before "Banana"; names equal apart from case fall
// back to byte order, so "B" comes before "b" and the order stays strict for std::sort.
bool NameBefore(const std::string& a, const std::string& b) {
    const auto lower = [](char x, char y) {
        return LowerAscii(static_cast<unsigned char>(x)) <
               LowerAscii(static_cast<unsigned char>(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lower)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lower)) {
        return false;
    }
    return a < b; // names that differ only in case keep one order
}

// What path leads to, links followed: a folder, a file, or nothing (a dangling link).
enum class TLeadsTo { Nothing, Folder, File };

// Opens with backup semantics so folders open too, following any link; a failed open, a failed
// query, or an object that is no disk file, such as a pipe, gives Nothing.
TLeadsTo LeadsTo(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return TLeadsTo::Nothing;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    const DWORD type = ::GetFileType(file);
    ::CloseHandle(file);
    if (!known) {
        return TLeadsTo::Nothing;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return TLeadsTo::Folder;
    }
    return type == FILE_TYPE_DISK ? TLeadsTo::File : TLeadsTo::Nothing;
}

} // namespace

TDirectoryListing ListDirectory(const std::string& directory) {
    TDirectoryListing listing;
    std::wstring folder = SystemPath(directory);
    if (!folder.ends_with(L'\\')) {
        folder.push_back(L'\\');
    }
    WIN32_FIND_DATAW found;
    const HANDLE find =
        ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return listing;
    }
    do {
        const std::wstring name = found.cFileName;
        // Skips ".", ".." and every other name beginning with a dot.
        if (name.starts_with(L'.')) {
            continue;
        }
        TLeadsTo what = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TLeadsTo::Folder
                                                                                 : TLeadsTo::File;
        // Only links and devices are opened; for every other entry the listing's own attributes
        // decide, which saves an open per entry.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) !=
            0) {
            what = LeadsTo(folder + name);
        }
        if (what == TLeadsTo::Folder) {
            listing.Directories.push_back(Utf8Text(name));
        } else if (what == TLeadsTo::File) {
            listing.Files.push_back(Utf8Text(name));
        }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::sort(listing.Directories.begin(), listing.Directories.end(), NameBefore);
    std::sort(listing.Files.begin(), listing.Files.end(), NameBefore);
    return listing;
}

bool IsDirectory(const std::string& path) {
    // An empty path is never a folder; links are followed.
    return !path.empty() && LeadsTo(SystemPath(path)) == TLeadsTo::Folder;
}
