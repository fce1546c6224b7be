#include "platform/Directories.h"

#include <vector>

#include "platform/FileAccess.h"
#include "platform/PathText.h"
#include "platform/win32/Links.h"
#include "platform/win32/Native.h"

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (size == 0) {
            return "\\";
        }
        if (size < buffer.size()) {
            buffer.resize(size);
            break;
        }
        buffer.resize(size);
    }
    return WithoutTrailingSlashes(ProgramPath(buffer));
}

std::string CanonicalPath(const std::string& path) {
    const TFileHandle file =
        OwnedHandle(::CreateFileW(SystemPath(path).c_str(), kLookAccess,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        return {};
    }
    const std::wstring final = FinalPath(NativeHandle(file));
    return final.empty() ? std::string() : WithoutTrailingSlashes(ProgramPath(final));
}

namespace {

bool IsFolder(const std::wstring& systemPath) {
    const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolders(const std::string& path) {
    const std::wstring systemPath = SystemPath(path);
    if (IsFolder(systemPath)) {
        return true;
    }
    const std::string parent = ParentDirectory(path);
    if (parent != path && !MakeFolders(parent)) {
        return false;
    }
    // Made meanwhile by someone else does as well, if it is a folder.
    return ::CreateDirectoryW(systemPath.c_str(), nullptr) || IsFolder(systemPath);
}

} // namespace

bool MakeDirectories(const std::string& path, std::uint32_t) {
    // Who may use a new folder the rights of the folder it is made in decide.
    return IsAbsolutePath(path) && MakeFolders(WithoutTrailingSlashes(path));
}

bool OpenEntryPlace(std::string_view path, TEntryPlace& place) {
    const TPathParts parts = SplitPath(path);
    place.Name = parts.Name;
    place.Directory = parts.Directory.empty() ? OpenCurrentDirectory()
                                              : OpenDirectory(std::string(parts.Directory));
    return place.Directory.Valid();
}

std::size_t LongestPath() {
    // A path of the system's is at most 32,767 UTF-16 units with "\\?\" before it. Paths here
    // are UTF-8, never shorter than their UTF-16: a path this long in UTF-8 is surely short
    // enough.
    return 32767 - 4;
}
