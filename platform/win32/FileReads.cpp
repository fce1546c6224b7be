#include "platform/FileReads.h"

#include <algorithm>

#include "platform/win32/Native.h"

bool ReadExactlyAt(const TFileHandle& file, std::uint64_t offset, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        if (!::ReadFile(NativeHandle(file), out + done, chunk, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                ::SetLastError(ERROR_HANDLE_EOF);
            }
            return false;
        }
        if (got == 0) {
            ::SetLastError(ERROR_HANDLE_EOF); // the file ends before: say so
            return false;
        }
        done += got;
    }
    return true;
}

bool ReadNamedFile(const std::string& path, std::string& content) {
    // Backup semantics so that a folder opens too and can be told apart (CreateFileW refuses
    // one with "Access is denied" else); links are followed, as the user named the file.
    const TFileHandle file =
        OwnedHandle(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(NativeHandle(file)) == FILE_TYPE_DISK &&
        ::GetFileInformationByHandle(NativeHandle(file), &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::SetLastError(ERROR_DIRECTORY_NOT_SUPPORTED);
        return false;
    }
    content.clear();
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(NativeHandle(file), buffer, sizeof buffer, &got, nullptr)) {
            // A pipe whose writer has closed its end has simply ended.
            return ::GetLastError() == ERROR_BROKEN_PIPE;
        }
        if (got == 0) {
            return true;
        }
        content.append(buffer, got);
    }
}
