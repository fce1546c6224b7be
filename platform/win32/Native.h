#pragma once

// What the Windows side of the platform shares among its files: handles, names in UTF-16 at the
// edge, errors and file information in the system's terms. Nothing outside platform/win32/
// includes it.
//
// Inside the program a Windows path is UTF-8 (WTF-8: a name holding a lone surrogate, which
// Windows allows, keeps it as a three-byte sequence, so every name can be reached again); it
// becomes UTF-16 only here, on its way into a system call.

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"
#include "platform/FileInfo.h"
#include "platform/SystemError.h"

// Errors of Windows' own that mingw-w64's headers leave out.
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L // an operation a folder does not take
#endif
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif

inline HANDLE NativeHandle(const TFileHandle& handle) {
    return reinterpret_cast<HANDLE>(handle.Get());
}

// Takes over a handle a call gave; both of Windows' "no handle" values make an invalid one.
inline TFileHandle OwnedHandle(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE
               ? TFileHandle()
               : TFileHandle(reinterpret_cast<TFileHandle::TNative>(handle));
}

// UTF-8 (WTF-8) and UTF-16, both ways; a byte that begins no character becomes U+FFFD.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// The path as the system's wide calls take it whatever its length: absolute (a relative one
// lies below the current directory), "\" between names, and "\\?\" (or "\\?\UNC\") before it.
// A drive as letter and colon ("C:") is that drive's root.
std::wstring SystemPath(std::string_view path);
// A path as the system gave it, without "\\?\" (or with "\\" for "\\?\UNC\"), as UTF-8.
std::string ProgramPath(std::wstring_view systemPath);

// The program's error for a Windows error code (GetLastError), and for an NTSTATUS.
TSystemError Win32Error(DWORD error);
DWORD DosErrorOf(NTSTATUS status);
// The program's error for an errno value (the write seam's faults are errno values).
TSystemError ErrnoFault(int error);

// Opens name (a name, or names joined by "\") relative to the open directory; an empty name
// opens the directory itself again. On failure the handle is invalid and GetLastError tells why.
struct TRelativeOpen {
    ACCESS_MASK Access = FILE_READ_ATTRIBUTES;
    ULONG Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ULONG Disposition = FILE_OPEN;
    ULONG Options = 0;
    ULONG Attributes = FILE_ATTRIBUTE_NORMAL;
    PSECURITY_DESCRIPTOR Security = nullptr;
};
TFileHandle OpenRelative(HANDLE directory, std::wstring_view name, const TRelativeOpen& how);

// Access that only looks at a file: its attributes, times, owner and rights, never its data.
constexpr ACCESS_MASK kLookAccess = FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// What a directory is opened with to be listed and to open its entries.
constexpr ACCESS_MASK kDirectoryAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// A directory that the program holds may be listed and written by others, but not renamed
// or removed while it is held, so that its path stays its own.
constexpr ULONG kDirectoryShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Whether the attributes and reparse tag name a link (a symbolic link, a junction, or another
// name surrogate): what it leads to decides, as with a symbolic link elsewhere. Other reparse
// points (cloud files, deduplicated or compressed files) are the file itself.
bool IsLinkReparse(DWORD attributes, DWORD tag);

// What the open handle is: attributes, reparse tag, kind, stamp and permissions; with owner,
// the owner's relative id too (the handle needs READ_CONTROL). False when it cannot be told.
struct TNativeFacts {
    DWORD Attributes = 0;
    DWORD Tag = 0;
    DWORD Type = FILE_TYPE_UNKNOWN;
    TFileInfo Info;
};
bool FactsOf(HANDLE handle, TNativeFacts& facts, bool owner = true);

// Nanoseconds since 1970 of a FILETIME's count of 100 ns since 1601.
std::int64_t UnixNanoseconds(std::int64_t fileTime);

// The relative id (the last part) of a security identifier: 1000 for a user S-1-5-21-...-1000.
std::uint32_t RelativeId(PSID sid);

// Renames the open file (opened with DELETE) to name in the open directory; with replace, in
// place of what name holds (with POSIX semantics where the system has them: even while another
// program holds it open). Answers the error, ERROR_SUCCESS when done.
DWORD RenameInto(HANDLE file, HANDLE directory, std::wstring_view name, bool replace);

// Marks the open file (opened with DELETE) to go when its last handle closes, or keeps it.
bool SetDeleteOnClose(HANDLE file, bool remove);
