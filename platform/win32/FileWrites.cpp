/*
 * Writes whole buffers at file positions and sets a file's on-disk allocation and end of file.
 * Both WriteAllAt forms loop on WriteAt until every byte is written or a call fails. WriteAt sends
 * one positioned WriteFile request of at most 1 GiB and returns however many bytes it wrote. A
 * request that writes nothing ends the loop as a device error instead of repeating forever.
 * ReserveRoom only grows the allocation, and ResizeFile sets the end of file.
 */
#include "platform/FileWrites.h"

#include <algorithm>

#include "platform/win32/Native.h"

namespace {

// One request at offset; the bytes it wrote, or -1 with GetLastError set.
long long WriteAt(HANDLE file, std::uint64_t offset, const char* data, std::size_t size) {
    OVERLAPPED at{};
    // The 64-bit offset is split into the low and high DWORDs that OVERLAPPED carries; offset
    // 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    // WriteFile takes a DWORD count, so a size_t over 4 GiB would wrap in the cast; capping at 1
    // GiB avoids that, and the callers loop on the short count.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(file, data, chunk, &put, &at)) {
        return -1;
    }
    return put;
}

} // namespace

TSystemError WriteAllAt(const TFileHandle& file, std::string_view data, TWriteStep step) {
    std::size_t done = 0;
    while (done < data.size()) {
        // An injected errno is checked before every request, not once per call, so a fault can
        // land after part of the data is written; ErrnoFault turns it into the matching Win32
        // error.
        if (const int fault = InjectedFault(step)) {
            return ErrnoFault(fault);
        }
        // The position passed is done itself, so this form writes data from the start of the file;
        // 10 bytes with a chunk limit of 4 go out as 4, 4 and 2.
        const std::size_t chunk = std::min(data.size() - done, MaxWriteChunk());
        const long long put = WriteAt(NativeHandle(file), done, data.data() + done, chunk);
        if (put < 0) {
            return LastError();
        }
        // A zero-byte write without an error would leave done unchanged and the loop spinning, so
        // it is reported as ERROR_IO_DEVICE.
        if (put == 0) {
            return Win32Error(ERROR_IO_DEVICE);
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

TSystemError WriteAllAt(const TFileHandle& file, std::uint64_t offset,
                        std::vector<std::string_view> pieces) {
    // Gathered into one buffer when there are several, so that the system sees few requests.
    std::string gathered;
    std::string_view data;
    // A single piece is written in place without copying; no pieces or only empty ones give an
    // empty view, the loop never runs, and success is returned.
    if (pieces.size() == 1) {
        data = pieces.front();
    } else {
        std::size_t total = 0;
        for (const std::string_view piece : pieces) {
            total += piece.size();
        }
        // Reserving the summed size first lets the appends run without reallocating.
        gathered.reserve(total);
        for (const std::string_view piece : pieces) {
            gathered.append(piece);
        }
        data = gathered;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const long long put =
            WriteAt(NativeHandle(file), offset + done, data.data() + done, data.size() - done);
        if (put < 0) {
            return LastError();
        }
        if (put == 0) {
            return Win32Error(ERROR_IO_DEVICE);
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

TSystemError ReserveRoom(const TFileHandle& file, std::uint64_t offset, std::uint64_t length) {
    FILE_STANDARD_INFO standard{};
    // The current allocation is read first so that room already taken needs no change.
    if (!::GetFileInformationByHandleEx(NativeHandle(file), FileStandardInfo, &standard,
                                        sizeof standard)) {
        return LastError();
    }
    // For example, offset 4096 and length 8192 ask for 12288 bytes of allocation; an allocation
    // already that large returns success untouched.
    const auto wanted = static_cast<LONGLONG>(offset + length);
    if (standard.AllocationSize.QuadPart >= wanted) {
        return {};
    }
    // The allocation, unlike the size, takes the room on the disk without writing it.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = wanted;
    if (::SetFileInformationByHandle(NativeHandle(file), FileAllocationInfo, &allocation,
                                     sizeof allocation)) {
        return {};
    }
    const DWORD error = ::GetLastError();
    // These codes mean the file system cannot set an allocation, so they become NotSupported and a
    // caller can tell them from a real failure.
    if (error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_PARAMETER ||
        error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) {
        return ErrorOf(TErrorCode::NotSupported);
    }
    return Win32Error(error);
}

TSystemError ResizeFile(const TFileHandle& file, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    // Setting the end of file can shrink or extend the file; the Win32 error is kept on failure.
    return ::SetFileInformationByHandle(NativeHandle(file), FileEndOfFileInfo, &end, sizeof end)
               ? TSystemError{}
               : LastError();
}
