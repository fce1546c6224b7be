/*
 * Bridges the program's UTF-8 paths, errno-style errors and file facts to Windows wide-character,
 * Win32 and native NT calls. WideText and Utf8Text convert between WTF-8 and UTF-16, so an
 * unpaired surrogate survives a round trip. SystemPath and ProgramPath map program paths to and
 * from full "\\?\" paths. Win32Error and ErrnoFault translate error codes through the kCodes and
 * kErrnos tables, and DosErrorOf turns NTSTATUS values into the Win32 codes those tables take. The
 * remaining functions wrap native calls on handles and report failure through the thread's last
 * error or a returned code.
 */
#include "platform/win32/Native.h"

#include <windows.h>
#include <aclapi.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// One character of WTF-8 at the start of text: well-formed UTF-8, or a surrogate on its own in
// three bytes. Its length, 0 where none begins there.
std::size_t DecodeWtf8(std::string_view text, char32_t& cp) {
    if (const std::size_t length = DecodeUtf8(text, cp)) {
        return length;
    }
    // This runs only where DecodeUtf8 finds no character; a lead byte 0xED with a second byte from
    // 0xA0 to 0xBF is a lone surrogate, so ED A0 80 gives 0xD000 | 0x20 << 6 | 0, which is 0xD800.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xED) {
        const auto second = static_cast<unsigned char>(text[1]);
        const auto third = static_cast<unsigned char>(text[2]);
        if (second >= 0xA0 && second <= 0xBF && third >= 0x80 && third <= 0xBF) {
            cp = static_cast<char32_t>(0xD000 | (second & 0x3F) << 6 | (third & 0x3F));
            return 3;
        }
    }
    return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (IsSurrogate(cp)) {
        // A surrogate is written as three bytes by hand, the mirror of DecodeWtf8: 0xD800 gives ED
        // A0 80.
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        return;
    }
    char bytes[4];
    out.append(bytes, EncodeUtf8(cp, bytes));
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

struct TWin32Code {
    DWORD Error;
    TErrorCode Code;
};

// Several Win32 codes share one program code; any code not listed becomes Other, and the native
// code is kept either way.
constexpr TWin32Code kCodes[] = {
    {ERROR_FILE_NOT_FOUND, TErrorCode::NotFound},
    {ERROR_PATH_NOT_FOUND, TErrorCode::NotFound},
    {ERROR_INVALID_DRIVE, TErrorCode::NotFound},
    {ERROR_BAD_NETPATH, TErrorCode::NotFound},
    {ERROR_BAD_NET_NAME, TErrorCode::NotFound},
    {ERROR_NOT_READY, TErrorCode::NotFound},
    {ERROR_DELETE_PENDING, TErrorCode::NotFound},
    {ERROR_ACCESS_DENIED, TErrorCode::AccessDenied},
    {ERROR_PRIVILEGE_NOT_HELD, TErrorCode::NotPermitted},
    {ERROR_WRITE_PROTECT, TErrorCode::ReadOnlyFilesystem},
    {ERROR_DISK_FULL, TErrorCode::NoSpace},
    {ERROR_HANDLE_DISK_FULL, TErrorCode::NoSpace},
    {ERROR_DISK_QUOTA_EXCEEDED, TErrorCode::NoSpace},
    {ERROR_FILE_TOO_LARGE, TErrorCode::FileTooLarge},
    {ERROR_CANT_RESOLVE_FILENAME, TErrorCode::TooManyLinks},
    {ERROR_STOPPED_ON_SYMLINK, TErrorCode::TooManyLinks},
    {ERROR_DIRECTORY, TErrorCode::NotDirectory},
    {ERROR_DIRECTORY_NOT_SUPPORTED, TErrorCode::IsDirectory},
    {ERROR_FILE_EXISTS, TErrorCode::Exists},
    {ERROR_ALREADY_EXISTS, TErrorCode::Exists},
    {ERROR_FILENAME_EXCED_RANGE, TErrorCode::NameTooLong},
    {ERROR_NOT_SUPPORTED, TErrorCode::NotSupported},
    {ERROR_INVALID_FUNCTION, TErrorCode::NotSupported},
    {ERROR_CALL_NOT_IMPLEMENTED, TErrorCode::NotSupported},
    {ERROR_HANDLE_EOF, TErrorCode::NoData},
};

struct TErrnoCode {
    int Errno;
    DWORD Error;
};

// An injected errno is mapped to a Win32 code here and then through kCodes, so injected and real
// failures reach callers in the same form.
constexpr TErrnoCode kErrnos[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_PRIVILEGE_NOT_HELD},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENOSPC, ERROR_DISK_FULL},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {ENOTDIR, ERROR_DIRECTORY},
    {EISDIR, ERROR_DIRECTORY_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENODATA, ERROR_HANDLE_EOF},
    {EIO, ERROR_IO_DEVICE},
    {EINVAL, ERROR_INVALID_PARAMETER},
};

} // namespace

std::wstring WideText(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // ASCII bytes map straight to one wide character without decoding.
        if (byte < 0x80) {
            wide.push_back(static_cast<wchar_t>(byte));
            ++i;
            continue;
        }
        char32_t cp = kReplacement;
        std::size_t length = DecodeWtf8(utf8.substr(i), cp);
        // A byte that starts no character becomes U+FFFD and is skipped alone, so each bad byte
        // yields one replacement.
        if (length == 0) {
            cp = kReplacement;
            length = 1;
        }
        // Code points above the BMP become a surrogate pair; U+1F600 gives 0xF600, then 0xD83D and
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(cp));
        }
        i += length;
    }
    return wide;
}

std::string Utf8Text(std::wstring_view wide) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = static_cast<char16_t>(wide[i]);
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
            continue;
        }
        // A pair is joined only when a high surrogate is followed by a low one; a lone surrogate
        // passes through AppendUtf8 as WTF-8.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(utf8, cp);
    }
    return utf8;
}

std::wstring SystemPath(std::string_view path) {
    std::wstring wide = WideText(path);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\??\\")) {
        wide[1] = L'\\';
        return wide;
    }
    // A bare "C:" means the drive's current folder to GetFullPathNameW, so the "\" added here
    // makes it the drive's root.
    if (wide.size() == 2 && IsDriveLetter(wide[0]) && wide[1] == L':') {
        wide.push_back(L'\\');
    }
    // An empty path stands for the current folder.
    if (wide.empty()) {
        wide = L".";
    }
    // The system's own rules make it absolute: the current directory, "/" and "\", "." and "..".
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // If the call fails, the path is kept as given.
        if (size == 0) {
            full = wide;
            break;
        }
        // This uses the same grow-and-retry pattern as FinalPath: a result below the buffer size
        // is the length, and any other result is the size needed.
        if (size < full.size()) {
            full.resize(size);
            break;
        }
        full.resize(size);
    }
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) {
        return full; // a device, or a path given whole already
    }
    if (full.starts_with(L"\\\\")) {
        // "\\server\share\x" becomes "\\?\UNC\server\share\x".
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::string ProgramPath(std::wstring_view systemPath) {
    if (systemPath.starts_with(L"\\\\?\\UNC\\")) {
        // The reverse of SystemPath: "\\?\UNC\server\share" becomes "\\server\share" again.
        return "\\\\" + Utf8Text(systemPath.substr(8));
    }
    // "\\?\C:\x" gives "C:\x", while volume and device paths keep their prefix.
    if (systemPath.starts_with(L"\\\\?\\") && systemPath.size() >= 6 &&
        IsDriveLetter(systemPath[4]) && systemPath[5] == L':') {
        return Utf8Text(systemPath.substr(4));
    }
    return Utf8Text(systemPath);
}

TSystemError Win32Error(DWORD error) {
    // Success maps to the empty error, so callers can pass any GetLastError value.
    if (error == ERROR_SUCCESS) {
        return {};
    }
    for (const TWin32Code& code : kCodes) {
        if (code.Error == error) {
            return {code.Code, static_cast<int>(error)};
        }
    }
    return {TErrorCode::Other, static_cast<int>(error)};
}

DWORD DosErrorOf(NTSTATUS status) {
    switch (static_cast<std::uint32_t>(status)) {
    // These two statuses are mapped here so they reach kCodes as IsDirectory and NotDirectory.
    case 0xC00000BAu: // STATUS_FILE_IS_A_DIRECTORY
        return ERROR_DIRECTORY_NOT_SUPPORTED;
    case 0xC0000103u: // STATUS_NOT_A_DIRECTORY
        return ERROR_DIRECTORY;
    default:
        return ::RtlNtStatusToDosError(status);
    }
}

TSystemError ErrnoFault(int error) {
    // Zero means no fault is injected.
    if (error == 0) {
        return {};
    }
    for (const TErrnoCode& entry : kErrnos) {
        if (entry.Errno == error) {
            return Win32Error(entry.Error);
        }
    }
    // An errno the table lacks becomes Other with ERROR_IO_DEVICE as its native code.
    return {TErrorCode::Other, static_cast<int>(ERROR_IO_DEVICE)};
}

TFileHandle OpenRelative(HANDLE directory, std::wstring_view name, const TRelativeOpen& how) {
    UNICODE_STRING text;
    // UNICODE_STRING takes a byte length and no terminator, so name needs no trailing null.
    text.Buffer = const_cast<PWSTR>(name.data());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, directory, how.Security);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    // 32767 characters is the most whose byte length still fits the USHORT fields.
    if (name.size() > 32767) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return TFileHandle();
    }
    // SYNCHRONIZE together with FILE_SYNCHRONOUS_IO_NONALERT gives a handle that the ordinary
    // synchronous Win32 calls can use.
    const NTSTATUS status = ::NtCreateFile(&handle, how.Access | SYNCHRONIZE, &attributes, &io,
                                           nullptr, how.Attributes, how.Share, how.Disposition,
                                           how.Options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status < 0) {
        ::SetLastError(DosErrorOf(status));
        return TFileHandle();
    }
    return OwnedHandle(handle);
}

bool IsLinkReparse(DWORD attributes, DWORD tag) {
    // Only name-surrogate tags, such as symbolic links and junctions, count as links; other
    // reparse points are treated as the files they are.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag);
}

std::int64_t UnixNanoseconds(std::int64_t fileTime) {
    constexpr std::int64_t kUnixEpoch = 116444736000000000; // 1970 in 100 ns since 1601
    // A FILETIME equal to kUnixEpoch gives 0, and one second later, 10000000 ticks, gives
    // 1000000000.
    return (fileTime - kUnixEpoch) * 100;
}

std::uint32_t RelativeId(PSID sid) {
    // The relative ID is the last sub-authority, so a SID ending in 1001 gives 1001; a null,
    // invalid or empty SID gives 0.
    if (sid == nullptr || !::IsValidSid(sid) || *::GetSidSubAuthorityCount(sid) == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1));
}

bool FactsOf(HANDLE handle, TNativeFacts& facts, bool owner) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    facts.Attributes = info.dwFileAttributes;
    facts.Tag = 0;
    // The tag is fetched only for reparse points and stays 0 if the query fails, which makes the
    // entry count as no link.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
            facts.Tag = tag.ReparseTag;
        }
    }
    facts.Type = ::GetFileType(handle);
    TFileInfo& out = facts.Info;
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The link test comes first, so a directory junction counts as a Link and not as a Directory.
    out.Kind = IsLinkReparse(facts.Attributes, facts.Tag) ? TFileKind::Link
               : directory                                ? TFileKind::Directory
               : facts.Type == FILE_TYPE_DISK             ? TFileKind::Regular
                                                          : TFileKind::Other;
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Permissions are made up from attributes alone: folders 0777, read-only files 0444, other
    // files 0666.
    out.Permissions = directory ? 0777u : readOnly ? 0444u : 0666u;
    out.Stamp.Device = info.dwVolumeSerialNumber;
    out.Stamp.Inode = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    out.Stamp.Size = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    out.Stamp.ModifiedNs = UnixNanoseconds(static_cast<std::int64_t>(
        static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
        info.ftLastWriteTime.dwLowDateTime));
    out.Stamp.Links = info.nNumberOfLinks;
    FILE_BASIC_INFO basic{};
    // Without basic info the change time falls back to the modified time.
    out.Stamp.ChangedNs =
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
            ? UnixNanoseconds(basic.ChangeTime.QuadPart)
            : out.Stamp.ModifiedNs;
    FILE_STANDARD_INFO standard{};
    // The allocation is 0 when standard info cannot be read.
    out.Allocated =
        ::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)
            ? static_cast<std::uint64_t>(standard.AllocationSize.QuadPart)
            : 0;
    out.Sticky = false;
    out.Owner = 0;
    out.Group = 0;
    if (owner) {
        PSID ownerSid = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // ownerSid points into descriptor, so RelativeId must run before LocalFree.
        if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &ownerSid,
                              nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS) {
            out.Owner = RelativeId(ownerSid);
            ::LocalFree(descriptor);
        }
    }
    return true;
}

namespace {

// FILE_RENAME_INFORMATION and its extended form share this layout.
struct TRenameInformation {
    ULONG Flags; // ReplaceIfExists (a BOOLEAN) for the plain form
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileRenameInformationEx = static_cast<FILE_INFORMATION_CLASS>(65);
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;

} // namespace

DWORD RenameInto(HANDLE file, HANDLE directory, std::wstring_view name, bool replace) {
    const std::size_t bytes = name.size() * sizeof(wchar_t);
    // The buffer holds the header up to FileName, the name's bytes, and one spare wide character.
    std::vector<char> buffer(offsetof(TRenameInformation, FileName) + bytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<TRenameInformation*>(buffer.data());
    info->RootDirectory = directory;
    info->FileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(info->FileName, name.data(), bytes);
    IO_STATUS_BLOCK io{};
    NTSTATUS status = -1;
    if (replace) {
        // POSIX semantics let the rename replace a target that is still open.
        info->Flags = kRenameReplaceIfExists | kRenamePosixSemantics;
        status = ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()),
                                        kFileRenameInformationEx);
        if (status >= 0) {
            return ERROR_SUCCESS;
        }
    }
    // Without the extended form (before Windows 10 1809, and under Wine), or without replacing.
    if (!replace || static_cast<std::uint32_t>(status) == 0xC0000003u || // INVALID_INFO_CLASS
        static_cast<std::uint32_t>(status) == 0xC000000Du ||             // INVALID_PARAMETER
        static_cast<std::uint32_t>(status) == 0xC0000002u ||             // NOT_IMPLEMENTED
        static_cast<std::uint32_t>(status) == 0xC00000BBu) {             // NOT_SUPPORTED
        // In the plain form the first field is read as a BOOLEAN, so TRUE or FALSE is stored
        // instead of flag bits.
        info->Flags = replace ? TRUE : FALSE;
        status = ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()),
                                        kFileRenameInformation);
    }
    return status >= 0 ? ERROR_SUCCESS : DosErrorOf(status);
}

bool SetDeleteOnClose(HANDLE file, bool remove) {
    // remove set to false clears a delete-on-close mark already set on the handle.
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}
