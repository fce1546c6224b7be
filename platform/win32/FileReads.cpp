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
