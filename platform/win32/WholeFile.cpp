#include "platform/WholeFile.h"

#include <new>

#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/FollowLink.h"
#include "platform/win32/Native.h"

namespace {

// Reads the open file from offset 0 on: the expected bytes and, to show that it grew, one more
// at most; false on a read error.
bool ReadAll(HANDLE file, std::string& bytes, std::size_t expected) {
    bytes.resize(expected + 1);
    std::size_t total = 0;
    while (total < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(total);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(total) >> 32);
        DWORD got = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
        if (!::ReadFile(file, bytes.data() + total, chunk, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        total += got;
        if (total == expected) {
            break; // the size the file had, and nothing more where one byte more was asked for
        }
    }
    bytes.resize(total);
    return true;
}

MEMORYSTATUSEX Memory() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (!::GlobalMemoryStatusEx(&memory)) {
        memory = {};
    }
    return memory;
}

// Whether a file of size bytes can be loaded and rewritten (its bytes and the new content, a
// little more than twice its size) with the memory the system has available.
bool FitsInMemory(std::size_t size) {
    constexpr std::size_t kAlwaysFits = std::size_t{64} << 20;
    if (size <= kAlwaysFits) {
        return true;
    }
    const std::uint64_t available = Memory().ullAvailPhys;
    return available == 0 || size <= available / 11 * 5;
}

// Whether a file of size bytes is larger than half the machine's memory: no page is.
bool LargerThanHalfTheMemory(std::size_t size) {
    const std::uint64_t total = Memory().ullTotalPhys;
    return total != 0 && size / 2 > total / 4;
}

[[noreturn]] void FailOpen(const std::string& path, const TSystemError& error) {
    throw EFOpenError(path, error.Text(), error);
}

} // namespace

TFileContent ReadWholeFile(const std::string& path) {
    TEntryPlace place;
    if (!OpenEntryPlace(path, place)) {
        FailOpen(path, LastError());
    }
    if (place.Name.empty()) {
        place.Name.push_back('.'); // a folder, refused as one
    }
    return ReadWholeFileAt(place.Directory, place.Name, path);
}

TFileContent ReadWholeFileAt(const TFileHandle& directory, const std::string& entryName,
                             const std::string& path, TEntryKind kind,
                             std::shared_ptr<const TFileHandle> directoryHandle,
                             const TReadAdmission* admission) {
    TFileContent content;
    content.Path = path;
    if (kind == TEntryKind::Other) {
        content.Problem = TReadProblem::NotRegular;
        return content; // never opened: a device or a pipe ends and starves nothing
    }
    content.Directory = directoryHandle
                            ? std::move(directoryHandle)
                            : std::make_shared<const TFileHandle>(DuplicateHandle(directory));
    content.Name = entryName;
    // Looked at first, never opened for its data: a link is judged, and what is not a file on a
    // disk (a folder, or a device or pipe that Wine shows as a file) is never read.
    TFollowedLink found = entryName == "." ? TFollowedLink() : FollowLink(directory, entryName);
    if (entryName == ".") {
        found.Verdict = TLinkVerdict::Followed;
        found.Handle = DuplicateHandle(directory);
        InfoOf(found.Handle, found.Info);
    }
    content.ViaLink = found.WasLink;
    if (found.Verdict == TLinkVerdict::NotFollowed) {
        content.Problem = TReadProblem::LinkNotFollowed;
        return content;
    }
    if (found.Verdict == TLinkVerdict::Failed) {
        FailOpen(path, found.Error);
    }
    if (found.Info.Kind != TFileKind::Regular) {
        content.Problem = TReadProblem::NotRegular;
        return content;
    }
    if (LargerThanHalfTheMemory(static_cast<std::size_t>(found.Info.Stamp.Size))) {
        content.Problem = TReadProblem::TooLarge;
        return content;
    }
    if (admission != nullptr && *admission &&
        !(*admission)(static_cast<std::size_t>(found.Info.Stamp.Size))) {
        content.Problem = TReadProblem::Deferred;
        return content;
    }
    // The very file looked at, opened again for its data, with sharing that lets others read it
    // but neither write, rename nor delete it until the write-back is over. Without the right to
    // write it (its rights, a read-only disk, or another program that reads it and lets no one
    // write meanwhile), it is read all the same and never written.
    const HANDLE looked = NativeHandle(found.Handle);
    TFileHandle data =
        OwnedHandle(::ReOpenFile(looked, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, 0));
    bool writeDenied = false;
    if (!data.Valid()) {
        const DWORD error = ::GetLastError();
        writeDenied = error == ERROR_ACCESS_DENIED;
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
            error == ERROR_SHARING_VIOLATION) {
            data = OwnedHandle(::ReOpenFile(looked, GENERIC_READ, FILE_SHARE_READ, 0));
        }
        if (!data.Valid()) {
            FailOpen(path, LastError());
        }
    }
    found.Handle.Reset();
    // What it is now that nobody else may write it.
    TNativeFacts facts;
    if (!FactsOf(NativeHandle(data), facts, false)) {
        FailOpen(path, LastError());
    }
    const TFileInfo& info = facts.Info;
    const auto size = static_cast<std::size_t>(info.Stamp.Size);
    content.Stamp = info.Stamp;
    content.Mode = writeDenied ? 0444u : info.Permissions;
    content.Owner = found.Info.Owner;
    content.NamesOurs = false;
    if (!FitsInMemory(size)) {
        throw std::bad_alloc();
    }
    if (!ReadAll(NativeHandle(data), content.Bytes, size)) {
        FailOpen(path, LastError());
    }
    content.File = std::move(data);
    if (content.Bytes.size() != size) {
        content.Problem = TReadProblem::ChangedWhileRead;
    }
    return content;
}

bool IsReadOnlyFile(const std::string& path) {
    TFileInfo info;
    return InfoOfPath(path, info) && IsReadOnly(info);
}
