/*
 * Opens and inspects files and folders, relative to a folder handle or by path. Relative opens go
 * through LookAt and OpenRelative with FILE_OPEN_REPARSE_POINT, so a link is seen as itself and
 * refused rather than followed; a refusal sets the last error to a chosen code and returns an
 * empty handle. Path opens use CreateFileW with backup semantics, so folders open too and links
 * are followed.
 */
#include "platform/FileAccess.h"

#include "platform/win32/Links.h"
#include "platform/win32/Native.h"
#include "platform/win32/ReparseSeam.h"

namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether the open handle is a link (a name-surrogate reparse point), or stands for one.
bool IsLink(HANDLE handle, HANDLE directory, const std::wstring& name) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        IsLinkReparse(tag.FileAttributes, tag.ReparseTag)) {
        return true;
    }
    // directory is null when the handle is the folder itself (name "."), and then no pretended
    // link is looked for.
    return directory != nullptr && PretendedLink(directory, name) != nullptr;
}

// Callers read the error set here after getting the empty handle.
TFileHandle Refused(DWORD error) {
    ::SetLastError(error);
    return TFileHandle();
}

// "." names the folder itself, which the relative helpers take as an empty name.
std::wstring RelativeName(const std::string& name) {
    return name == "." ? std::wstring() : WideText(name);
}

} // namespace

bool InfoOf(const TFileHandle& file, TFileInfo& info) {
    TNativeFacts facts;
    if (!FactsOf(NativeHandle(file), facts)) {
        return false;
    }
    info = facts.Info;
    return true;
}

bool InfoAt(const TFileHandle& directory, const std::string& name, TFileInfo& info) {
    TEntryLook look;
    if (!LookAt(NativeHandle(directory), RelativeName(name), look)) {
        return false;
    }
    info = look.Facts.Info;
    return true;
}

bool InfoOfPath(const std::string& path, TFileInfo& info) {
    const TFileHandle file =
        OwnedHandle(::CreateFileW(SystemPath(path).c_str(), kLookAccess, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // No FILE_FLAG_OPEN_REPARSE_POINT, so links are followed; a path that cannot be opened gives
    // false.
    return file.Valid() && InfoOf(file, info);
}

TFileHandle OpenFileAt(const TFileHandle& directory, const std::string& name, TAccess access) {
    // Looked at first: what is not a file on a disk (a folder, a link, a device or a pipe
    // that Wine shows) is never opened for its data.
    TEntryLook look;
    if (!LookAt(NativeHandle(directory), RelativeName(name), look)) {
        return TFileHandle();
    }
    switch (look.Facts.Info.Kind) {
    case TFileKind::Regular:
        break;
    case TFileKind::Link:
        return Refused(ERROR_CANT_RESOLVE_FILENAME);
    case TFileKind::Directory:
        return Refused(ERROR_DIRECTORY_NOT_SUPPORTED);
    case TFileKind::Other:
        return Refused(ERROR_ACCESS_DENIED);
    }
    const DWORD wanted = access == TAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Reopens the very object that was looked at, with full sharing, so what was checked is what
    // gets opened even if the name changes meanwhile.
    return OwnedHandle(::ReOpenFile(NativeHandle(look.Handle), wanted, kShareAll, 0));
}

TFileHandle CreateFileAt(const TFileHandle& directory, const std::string& name,
                         std::uint32_t permissions) {
    TRelativeOpen how;
    how.Access = GENERIC_READ | GENERIC_WRITE;
    // FILE_CREATE fails when the name exists, so an existing file or link is never reused.
    how.Disposition = FILE_CREATE;
    how.Options = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    // Any write bit in the POSIX-style permissions gives a normal file and none gives a read-only
    // one; e.g. 0644 is normal, 0444 read-only.
    how.Attributes = (permissions & 0222) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    return OpenRelative(NativeHandle(directory), WideText(name), how);
}

TFileHandle OpenDirectoryAt(const TFileHandle& directory, const std::string& name) {
    TRelativeOpen how;
    how.Access = kDirectoryAccess;
    how.Share = kDirectoryShare;
    how.Options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    const std::wstring wide = RelativeName(name);
    TFileHandle opened = OpenRelative(NativeHandle(directory), wide, how);
    // Checked after opening, since the open does not follow a link: a link to a folder is refused
    // with the same error OpenFileAt gives for links.
    if (opened.Valid() &&
        IsLink(NativeHandle(opened), wide.empty() ? nullptr : NativeHandle(directory), wide)) {
        return Refused(ERROR_CANT_RESOLVE_FILENAME);
    }
    return opened;
}

TFileHandle OpenDirectory(const std::string& path) {
    TFileHandle opened =
        OwnedHandle(::CreateFileW(SystemPath(path).c_str(), kDirectoryAccess, kDirectoryShare,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    // A path that opens but is not a folder, or whose facts cannot be read, is refused with
    // ERROR_DIRECTORY.
    if (opened.Valid() && (!::GetFileInformationByHandle(NativeHandle(opened), &info) ||
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
        return Refused(ERROR_DIRECTORY);
    }
    return opened;
}

TFileHandle OpenCurrentDirectory() {
    // Relative to the process's current folder at the moment of the call.
    return OpenDirectory(".");
}

TFileHandle DuplicateHandle(const TFileHandle& handle) {
    // The copy has the same access as the original and is not inheritable; a failure gives an
    // empty handle.
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), NativeHandle(handle), ::GetCurrentProcess(),
                           &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return TFileHandle();
    }
    return OwnedHandle(copy);
}
