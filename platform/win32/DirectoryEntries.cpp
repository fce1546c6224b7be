/*
 * Lists, removes and measures the entries of a folder given by an open handle. Listing goes
 * through the folder's final path, since the system lists by path; removal and size reach the
 * entry relative to the handle through the Links helpers. Failures give an empty list, no removal
 * or a size of 0, with nothing reported to the caller.
 */
#include "platform/DirectoryEntries.h"

#include "platform/win32/Links.h"
#include "platform/win32/Native.h"

namespace {

// mingw-w64's minwinbase.h hides FileDispositionInfoEx behind a test that never holds
// (_WIN32_WINNT >= 0x0A000002); its value is 21 in Windows' own headers.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

} // namespace

// Names are UTF-8, in the order the system gives them, without "." and ".."; a folder whose path
// cannot be found or that cannot be listed gives none.
std::vector<std::string> ListEntryNames(const TFileHandle& directory) {
    std::vector<std::string> names;
    const std::wstring path = FinalPath(NativeHandle(directory));
    if (path.empty()) {
        return names;
    }
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileExW(
        (path.ends_with(L'\\') ? path + L"*" : path + L"\\*").c_str(), FindExInfoBasic, &found,
        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(Utf8Text(name));
        }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

void RemoveEntry(const TFileHandle& directory, const std::string& name) {
    TRelativeOpen how;
    how.Access = DELETE | FILE_READ_ATTRIBUTES;
    // FILE_OPEN_REPARSE_POINT removes a link itself rather than what it leads to, and
    // FILE_NON_DIRECTORY_FILE keeps folders from being opened here.
    how.Options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    const TFileHandle entry = OpenRelative(NativeHandle(directory), WideText(name), how);
    if (!entry.Valid()) {
        return;
    }
    // Gone from the folder at once where the system allows, even while another program holds
    // it open; else when the last handle closes.
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                 FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (!::SetFileInformationByHandle(NativeHandle(entry), kFileDispositionInfoEx, &now,
                                      sizeof now)) {
        // The older way: the name goes when the last handle closes. RemoveEntry reports nothing
        // either way.
        FILE_DISPOSITION_INFO later{TRUE};
        ::SetFileInformationByHandle(NativeHandle(entry), FileDispositionInfo, &later,
                                     sizeof later);
    }
}

// 0 both for an empty file and for an entry that cannot be looked at.
std::uint64_t EntrySize(const TFileHandle& directory, const std::string& name) {
    TEntryLook look;
    if (!LookAt(NativeHandle(directory), WideText(name), look)) {
        return 0;
    }
    return static_cast<std::uint64_t>(look.Facts.Info.Stamp.Size);
}
