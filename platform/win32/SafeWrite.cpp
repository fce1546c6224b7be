#include "platform/SafeWrite.h"

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileReads.h"
#include "platform/FileWrites.h"
#include "platform/Signals.h"
#include "platform/win32/Links.h"
#include "platform/win32/Native.h"

// On Windows a page is always written in place, through the handle that read it: the file
// stays the same file, with its access list, its alternate data streams, its hard links and
// its attributes, which a new file put in its place would lose. Room for the new content is
// taken before the first byte changes; a write that fails midway puts the former bytes back;
// console control events wait until the file is whole.

namespace {

// Bytes the volume of the open file still has for this user, or -1 when it cannot tell.
long long RoomLeft(HANDLE file) {
    FILE_FS_FULL_SIZE_INFORMATION size{};
    IO_STATUS_BLOCK io{};
    if (::NtQueryVolumeInformationFile(file, &io, &size, sizeof size, FileFsFullSizeInformation) <
        0) {
        return -1;
    }
    return size.CallerAvailableAllocationUnits.QuadPart *
           static_cast<long long>(size.SectorsPerAllocationUnit) * size.BytesPerSector;
}

bool ReadOnlyVolume(HANDLE file) {
    DWORD flags = 0;
    return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                           0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
}

bool MayWrite(HANDLE file) {
    PUBLIC_OBJECT_BASIC_INFORMATION basic{};
    ULONG size = 0;
    return ::NtQueryObject(file, ObjectBasicInformation, &basic, sizeof basic, &size) >= 0 &&
           (basic.GrantedAccess & FILE_WRITE_DATA) != 0;
}

// Writes content over the open file of size bytes and cuts it to the content's length.
TSystemError WriteOver(const TFileHandle& file, std::string_view content, std::size_t size) {
    if (const TSystemError error = WriteAllAt(file, content, TWriteStep::Write)) {
        return error;
    }
    if (size > content.size()) {
        if (const int fault = InjectedFault(TWriteStep::Truncate)) {
            return ErrnoFault(fault);
        }
        return ResizeFile(file, content.size());
    }
    return {};
}

// Writes the former bytes back after a failed write; whether that worked.
bool PutBack(const TFileHandle& file, std::string_view old) {
    if (InjectedFault(TWriteStep::PutBack) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < old.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(done) >> 32);
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(old.size() - done, 1u << 30));
        if (!::WriteFile(NativeHandle(file), old.data() + done, chunk, &put, &at) || put == 0) {
            return false;
        }
        done += put;
    }
    return !ResizeFile(file, old.size());
}

// The failure of a write after its first byte: the file has its former content again, or
// where that failed too, it is damaged and left as it now stands.
[[noreturn]] void FailAfterFirstByte(const TFileHandle& file, const TSystemError& error,
                                     std::string_view old) {
    if (PutBack(file, old)) {
        throw EWriteError(error);
    }
    TNativeFacts left;
    FactsOf(NativeHandle(file), left, false);
    throw EWriteError(error, left.Info.Stamp);
}

// content written in place over the open file (its facts now, its former content old).
TFileStamp WriteInPlace(const TFileHandle& file, const TFileInfo& now, std::string_view content,
                        std::string_view old) {
    const HANDLE handle = NativeHandle(file);
    const std::uint64_t needed = content.size();
    if (needed > now.Allocated) {
        // Taken without changing the size, so that a full disk fails here, before any byte
        // moves. Where the system cannot (Wine), the write and a put-back of the former bytes
        // must both find room, looked for now.
        int fault = InjectedFault(TWriteStep::Reserve);
        TSystemError reserved = fault != 0 ? ErrnoFault(fault) : ReserveRoom(file, 0, needed);
        if (reserved == TErrorCode::NotSupported) {
            const long long room = RoomLeft(handle);
            const std::uint64_t margin = std::uint64_t{1} << 20;
            if (room >= 0 &&
                static_cast<std::uint64_t>(room) < content.size() + old.size() + margin) {
                reserved = ErrorOf(TErrorCode::NoSpace);
            } else {
                reserved = {};
            }
        }
        if (reserved) {
            throw EWriteError(reserved);
        }
    }
    const TInterruptionsHeld held;
    if (const TSystemError error = WriteOver(file, content, old.size())) {
        FailAfterFirstByte(file, error, old);
    }
    // Where a close would fail on another system (the seam's step), the former bytes go back.
    if (const int fault = InjectedFault(TWriteStep::Close)) {
        FailAfterFirstByte(file, ErrnoFault(fault), old);
    }
    TFileStamp written = now.Stamp;
    written.Size = static_cast<std::int64_t>(content.size());
    return written;
}

TFileStamp WriteBack(const std::string& path, std::string_view content,
                     const TFileContent& loaded) {
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, ErrnoFault(fault));
    }
    if (const TSystemError refusal = WriteBackRefusal(loaded)) {
        throw EFCreateError(path, refusal);
    }
    // Nobody else can have written, renamed or deleted it since it was read: its handle lets
    // others read it and nothing more. Its attributes may have changed all the same.
    TNativeFacts now;
    if (!FactsOf(NativeHandle(loaded.File), now, false)) {
        throw EFCreateError(path, LastError());
    }
    if (!now.Info.Stamp.SameContent(loaded.Stamp)) {
        throw EFileChanged(path);
    }
    if (IsReadOnly(now.Info)) {
        throw EFCreateError(path, ErrorOf(TErrorCode::AccessDenied));
    }
    return WriteInPlace(loaded.File, now.Info, content, loaded.Bytes);
}

// The write to a path that was not read before: the file is opened (or made) here.
TFileStamp WriteToPath(const std::string& path, std::string_view content) {
    TEntryPlace place;
    if (!OpenEntryPlace(path, place)) {
        throw EFCreateError(path, LastError());
    }
    if (place.Name.empty()) {
        throw EFCreateError(path, ErrorOf(TErrorCode::IsDirectory));
    }
    const std::wstring name = WideText(place.Name);
    const HANDLE directory = NativeHandle(place.Directory);
    // What is not a file that may be written is never opened for writing.
    TEntryLook look;
    const bool exists = LookAt(directory, name, look);
    if (exists && look.Facts.Info.Kind != TFileKind::Regular &&
        look.Facts.Info.Kind != TFileKind::Link) {
        throw EFCreateError(path, Win32Error(ERROR_INVALID_PARAMETER));
    }
    if (const int fault = InjectedFault(TWriteStep::Open)) {
        throw EFCreateError(path, ErrnoFault(fault));
    }
    TRelativeOpen how;
    how.Access = GENERIC_READ | GENERIC_WRITE | DELETE;
    how.Share = FILE_SHARE_READ;
    how.Options = FILE_NON_DIRECTORY_FILE;
    bool created = false;
    TFileHandle file;
    if (exists) {
        file = OpenRelative(directory, name, how); // a link is followed, as the system follows it
    } else {
        // Exclusive, and never through a link: a dangling link makes nothing elsewhere.
        how.Disposition = FILE_CREATE;
        how.Options |= FILE_OPEN_REPARSE_POINT;
        file = OpenRelative(directory, name, how);
        created = file.Valid();
    }
    if (!file.Valid()) {
        throw EFCreateError(path, LastError());
    }
    TNativeFacts facts;
    if (!FactsOf(NativeHandle(file), facts, false) || facts.Info.Kind != TFileKind::Regular) {
        throw EFCreateError(path, Win32Error(ERROR_INVALID_PARAMETER));
    }
    if (!created && IsReadOnly(facts.Info)) {
        throw EFCreateError(path, ErrorOf(TErrorCode::AccessDenied));
    }
    std::string old(static_cast<std::size_t>(facts.Info.Stamp.Size), '\0');
    if (!ReadExactlyAt(file, 0, old.data(), old.size())) {
        throw EFCreateError(path, LastError());
    }
    try {
        return WriteInPlace(file, facts.Info, content, old);
    } catch (...) {
        if (created) {
            SetDeleteOnClose(NativeHandle(file), true);
        }
        throw;
    }
}

} // namespace

TFileStamp WriteFileSafely(const std::string& path, std::string_view content,
                           const TFileContent* loaded, const TWriteObserver*) {
    if (loaded != nullptr && loaded->Problem == TReadProblem::LinkNotFollowed) {
        // Never written through a link that was not followed.
        throw EFCreateError(path, ErrorOf(TErrorCode::TooManyLinks));
    }
    if (loaded != nullptr && loaded->File.Valid() && loaded->Path == path) {
        return WriteBack(path, content, *loaded);
    }
    return WriteToPath(path, content);
}

TSystemError WriteBackRefusal(const TFileContent& loaded) {
    if ((loaded.Mode & 0222) == 0) {
        return ErrorOf(TErrorCode::AccessDenied);
    }
    if (!loaded.File.Valid()) {
        return {};
    }
    const HANDLE file = NativeHandle(loaded.File);
    if (ReadOnlyVolume(file)) {
        return ErrorOf(TErrorCode::ReadOnlyFilesystem);
    }
    if (!MayWrite(file)) {
        // Read while another program held it open and let nobody write it.
        return Win32Error(ERROR_SHARING_VIOLATION);
    }
    TNativeFacts now;
    if (FactsOf(file, now, false) && IsReadOnly(now.Info)) {
        return ErrorOf(TErrorCode::AccessDenied);
    }
    return {};
}
