#include "platform/FileReads.h"

#include <algorithm>
#include <string>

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
    // Opened as the user named it, links followed; a folder opens only with backup semantics,
    // so that it can be told apart from a file that may not be read.
    const TFileHandle file = OwnedHandle(::CreateFileW(
        SystemPath(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (::GetFileInformationByHandle(NativeHandle(file), &facts) &&
        (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::SetLastError(ERROR_DIRECTORY_NOT_SUPPORTED);
        return false;
    }
    content.clear();
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(NativeHandle(file), buffer, sizeof buffer, &got, nullptr)) {
            // A pipe whose writer has gone has simply ended.
            return ::GetLastError() == ERROR_BROKEN_PIPE;
        }
        if (got == 0) {
            return true;
        }
        content.append(buffer, got);
    }
}
