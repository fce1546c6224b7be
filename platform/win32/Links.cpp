/*
 * Works out where Windows symbolic links and junctions lead and walks there one name at a time, so
 * each link is judged instead of being followed by the system. LookAt opens an entry without
 * following it and reads its facts, owner and substitute name, or a pretended link's.
 * ReparseSubstitute and LinkDestination turn that substitute into a full system path, which
 * SplitSystemPath breaks into a root and names. TLinkWalk::Step and Resolve call each other,
 * sharing one FLinksLeft budget: Step follows a link by resolving its destination, and Resolve
 * steps through every name. TFolder asks FinalPath for a folder's path only when Step needs it.
 */
#include "platform/win32/Links.h"

#include <winioctl.h>

#include <cstring>

#include "platform/PseudoFilesystems.h"
#include "platform/win32/ReparseSeam.h"
#include "platform/win32/Security.h"

namespace {

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Empty names from doubled or trailing separators are dropped, so "a\\b\" gives "a" and "b".
std::vector<std::wstring> NamesOf(std::wstring_view path) {
    std::vector<std::wstring> names;
    while (!path.empty()) {
        const std::size_t end = path.find_first_of(L"\\/");
        names.emplace_back(path.substr(0, end));
        if (names.back().empty()) {
            names.pop_back();
        }
        path = end == std::wstring_view::npos ? std::wstring_view() : path.substr(end + 1);
    }
    return names;
}

// The names with "." dropped and each ".." taking away the name before it (never the root).
std::vector<std::wstring> Lexical(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> out;
    for (const std::wstring& name : names) {
        if (name == L".") {
            continue;
        }
        // A ".." with nothing before it is dropped, so {"..", "a"} gives {"a"} and a path cannot
        // climb above its root.
        if (name == L"..") {
            if (!out.empty()) {
                out.pop_back();
            }
            continue;
        }
        out.push_back(name);
    }
    return out;
}

std::wstring Joined(const std::wstring& root, const std::vector<std::wstring>& names) {
    // The root already ends with "\", so separators go only between names; root "\\?\C:\" and
    // {"a", "b"} give "\\?\C:\a\b", and no names give the root alone.
    std::wstring path = root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            path += L'\\';
        }
        path += names[i];
    }
    return path;
}

std::wstring Child(const std::wstring& folder, const std::wstring& name) {
    // A folder that is a root already ends in "\", so no second separator is added.
    return folder.ends_with(L'\\') ? folder + name : folder + L'\\' + name;
}

// memcpy reads the 16-bit field without needing the reparse buffer to be aligned.
std::uint16_t U16(std::string_view data, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

// Failed is returned as well as stored, so callers can write return Fail(...).
TWalkVerdict Fail(TWalkEnd& out, DWORD error) {
    out.Error = error;
    return out.Verdict = TWalkVerdict::Failed;
}

} // namespace

bool SplitSystemPath(std::wstring_view path, TSystemPathParts& parts) {
    parts = {};
    if (!path.starts_with(L"\\\\?\\")) {
        return false;
    }
    std::wstring_view rest = path.substr(4);
    std::size_t rootLength = 0;
    // "\\?\C:\a" has a 6-character root, "\\?\C:", which becomes "\\?\C:\" below.
    if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == L':') {
        rootLength = 4 + 2;
    } else if (rest.size() >= 4 &&
               (rest.substr(0, 4) == L"UNC\\" || rest.substr(0, 4) == L"unc\\")) {
        // \\?\UNC\server\share
        const std::size_t server = rest.find(L'\\', 4);
        // A UNC path that names a server but no separator after it has no share and is refused.
        if (server == std::wstring_view::npos) {
            return false;
        }
        const std::size_t share = rest.find(L'\\', server + 1);
        // For rest "UNC\srv\sh\a" the server ends at 7 and the share at 10, so rootLength is 14
        // and the root is "\\?\UNC\srv\sh\".
        rootLength = 4 + (share == std::wstring_view::npos ? rest.size() : share);
    } else {
        // \\?\Volume{...} and other devices: the first name is the root.
        const std::size_t end = rest.find(L'\\');
        rootLength = 4 + (end == std::wstring_view::npos ? rest.size() : end);
    }
    parts.Root = std::wstring(path.substr(0, rootLength)) + L'\\';
    // min covers a path that is nothing but its root; the names are taken lexically, so ".." never
    // climbs above the root.
    parts.Names = Lexical(NamesOf(path.substr(std::min(path.size(), rootLength))));
    return true;
}

std::wstring LinkDestination(std::wstring_view substitute, bool relative,
                             std::wstring_view linkFolder) {
    TSystemPathParts parts;
    if (relative) {
        // A relative text that is empty or begins with "\", or a link folder that is not a full
        // system path, gives no destination.
        if (substitute.empty() || substitute.starts_with(L'\\') ||
            !SplitSystemPath(linkFolder, parts)) {
            return {};
        }
        // The link folder's names come first; folder "\\?\C:\a\b" with substitute "..\x" gives a,
        // b, .., x, which Lexical reduces to "\\?\C:\a\x".
        std::vector<std::wstring> names = parts.Names;
        for (std::wstring& name : NamesOf(substitute)) {
            names.push_back(std::move(name));
        }
        return Joined(parts.Root, Lexical(names));
    }
    // "\??\C:\x", "\??\UNC\server\share\x", "\??\Volume{...}\x"
    if (!substitute.starts_with(L"\\??\\")) {
        return {};
    }
    std::wstring path(substitute);
    path[1] = L'\\';
    if (!SplitSystemPath(path, parts)) {
        return {};
    }
    // SplitSystemPath has already dropped "." and resolved "..", so the names are joined as they
    // are.
    return Joined(parts.Root, parts.Names);
}

bool ReparseSubstitute(std::string_view data, std::wstring& substitute, bool& relative) {
    // The first 16 bytes hold the tag, the data length, and the substitute and print name offset
    // and length fields; a symbolic link also needs its 4-byte flags at 16.
    if (data.size() < 16) {
        return false;
    }
    DWORD tag = 0;
    std::memcpy(&tag, data.data(), sizeof tag);
    std::size_t pathBuffer = 0;
    relative = false;
    if (tag == IO_REPARSE_TAG_SYMLINK) {
        if (data.size() < 20) {
            return false;
        }
        DWORD flags = 0;
        std::memcpy(&flags, data.data() + 16, sizeof flags);
        relative = (flags & 1) != 0; // SYMLINK_FLAG_RELATIVE
        pathBuffer = 20;
    } else if (tag == IO_REPARSE_TAG_MOUNT_POINT) {
        pathBuffer = 16;
    } else {
        return false;
    }
    // The substitute offset at byte 8 counts from the start of the path buffer; a symbolic link
    // with offset 0 and length 12 takes bytes 20 to 32, six wide characters.
    const std::size_t offset = pathBuffer + U16(data, 8);
    const std::size_t length = U16(data, 10);
    // An odd byte length or a name running past the data gives false and leaves substitute
    // unchanged.
    if (length % 2 != 0 || offset + length > data.size()) {
        return false;
    }
    substitute.assign(length / 2, L'\0');
    std::memcpy(substitute.data(), data.data() + offset, length);
    return true;
}

namespace {

// The object's own name: "\??\C:\..." (Wine), "\Device\HarddiskVolume3\..." (Windows), as a
// path the wide calls take.
std::wstring ObjectPath(HANDLE handle) {
    // This leaves room for any name a UNICODE_STRING can carry, since its byte length is a USHORT.
    std::vector<char> buffer(sizeof(UNICODE_STRING) + 65536 * sizeof(wchar_t));
    ULONG size = 0;
    // A negative NTSTATUS is a failure, and the path comes back empty.
    if (::NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(1), // ObjectNameInformation
                        buffer.data(), static_cast<ULONG>(buffer.size()), &size) < 0) {
        return {};
    }
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    std::wstring path(name->Buffer, name->Length / sizeof(wchar_t));
    if (path.starts_with(L"\\??\\")) {
        path[1] = L'\\';
        return path;
    }
    // "\Device\..." names are reached by wide calls only under "\\?\GLOBALROOT"; any other form
    // gives an empty path.
    return path.starts_with(L"\\Device\\") ? L"\\\\?\\GLOBALROOT" + path : std::wstring();
}

} // namespace

std::wstring FinalPath(HANDLE handle) {
    // The buffer starts at MAX_PATH and grows as the call asks.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (size == 0) {
            // Wine gives no final path longer than MAX_PATH; the object's own name does.
            return ObjectPath(handle);
        }
        // On success the length excludes the terminator and is below the buffer size; otherwise it
        // is the size needed, so the buffer is resized and the call retried.
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(size);
    }
}

bool LookAt(HANDLE directory, std::wstring_view name, TEntryLook& look) {
    TRelativeOpen how;
    how.Access = kLookAccess;
    // FILE_OPEN_REPARSE_POINT opens a link itself instead of what it leads to.
    how.Options = FILE_OPEN_REPARSE_POINT;
    look = {};
    look.Handle = OpenRelative(directory, name, how);
    // The owner is left out of FactsOf because OwnerOf reads it below along with the owner text.
    if (!look.Handle.Valid() || !FactsOf(NativeHandle(look.Handle), look.Facts, false)) {
        if (look.Handle.Valid()) {
            look.Handle.Reset();
        }
        return false;
    }
    // A pretended link's tag, owner and substitute replace what is on disk, and the entry counts
    // as a link when that tag is a name surrogate.
    if (const TPretendedLink* pretended = PretendedLink(directory, std::wstring(name))) {
        look.Facts.Attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        look.Facts.Tag = pretended->Tag;
        look.Facts.Info.Kind = IsLinkReparse(look.Facts.Attributes, pretended->Tag)
                                   ? TFileKind::Link
                                   : look.Facts.Info.Kind;
        look.Owner = pretended->Owner;
        look.Substitute = pretended->Substitute;
        look.Relative = pretended->Relative;
        return true;
    }
    look.Owner = OwnerOf(NativeHandle(look.Handle), &look.Facts.Info.Owner);
    if (look.Facts.Info.Kind == TFileKind::Link) {
        std::string data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
        DWORD size = 0;
        if (::DeviceIoControl(NativeHandle(look.Handle), FSCTL_GET_REPARSE_POINT, nullptr, 0,
                              data.data(), static_cast<DWORD>(data.size()), &size, nullptr)) {
            data.resize(size);
            // The result is ignored: unreadable data leaves Substitute empty, LinkDestination then
            // gives an empty path, and Step fails with ERROR_CANT_RESOLVE_FILENAME.
            ReparseSubstitute(data, look.Substitute, look.Relative);
        }
    }
    return true;
}

const std::wstring& TFolder::Path() const {
    // The path is asked for once and cached, an empty one included.
    if (!FKnown) {
        FPath = FinalPath(FHandle);
        FKnown = true;
    }
    return FPath;
}

TWalkVerdict TLinkWalk::Step(const TFolder& folder, const std::wstring& name, bool last,
                             TWalkEnd& out) {
    TEntryLook look;
    if (!LookAt(folder.Handle(), name, look)) {
        return Fail(out, ::GetLastError());
    }
    out.WasLink = look.Facts.Info.Kind == TFileKind::Link;
    if (!out.WasLink) {
        out.Handle = std::move(look.Handle);
        out.Facts = look.Facts;
        out.FactsKnown = true;
        out.Owner = std::move(look.Owner);
        if (!last) {
            // Only a name that is not last needs its path, because Resolve uses it as the folder
            // for the next name.
            out.Path = Child(folder.Path(), name);
        }
        return out.Verdict = TWalkVerdict::Followed;
    }
    // The test runs before the decrement, so with 40 left, 40 links are followed and the 41st
    // fails.
    if (FLinksLeft-- == 0) {
        return Fail(out, ERROR_CANT_RESOLVE_FILENAME);
    }
    const std::wstring destination = LinkDestination(look.Substitute, look.Relative, folder.Path());
    if (destination.empty()) {
        return Fail(out, ERROR_CANT_RESOLVE_FILENAME); // a link of a kind that leads nowhere here
    }
    TWalkEnd end;
    // Resolve calls Step on this same walk, so links inside the destination draw on the same
    // budget.
    const TWalkVerdict verdict = Resolve(destination, end);
    if (verdict == TWalkVerdict::Failed) {
        return Fail(out, end.Error);
    }
    // Refused here or further on: what the name would lead to is known only when the refused
    // link stands last.
    if (verdict == TWalkVerdict::NotFollowed ||
        !MayFollowLink(look.Owner, end.Owner, UserSidText())) {
        out.Facts = end.Facts;
        // What the name leads to is reported only for a last name.
        out.FactsKnown = last && end.FactsKnown;
        return out.Verdict = TWalkVerdict::NotFollowed;
    }
    out.Handle = std::move(end.Handle);
    out.Facts = end.Facts;
    out.FactsKnown = true;
    out.Owner = std::move(end.Owner);
    out.Path = std::move(end.Path);
    return out.Verdict = TWalkVerdict::Followed;
}

TWalkVerdict TLinkWalk::Resolve(const std::wstring& path, TWalkEnd& out) {
    TSystemPathParts parts;
    if (!SplitSystemPath(path, parts)) {
        return Fail(out, ERROR_CANT_RESOLVE_FILENAME);
    }
    // Backup semantics let a folder be opened, and opening the reparse point keeps the root itself
    // from being followed unseen.
    TFileHandle current = OwnedHandle(::CreateFileW(
        parts.Root.c_str(), kLookAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!current.Valid()) {
        return Fail(out, ::GetLastError());
    }
    std::wstring folder = parts.Root;
    for (std::size_t i = 0; i < parts.Names.size(); ++i) {
        const bool last = i + 1 == parts.Names.size();
        TWalkEnd step;
        const TWalkVerdict verdict =
            Step(TFolder(NativeHandle(current), folder), parts.Names[i], last, step);
        // A refusal or failure further on passes up with its facts and error.
        if (verdict != TWalkVerdict::Followed) {
            out.Error = step.Error;
            out.Facts = step.Facts;
            out.FactsKnown = step.FactsKnown;
            return out.Verdict = verdict;
        }
        // Every name but the last must lead to a folder before the next one is looked up in it.
        if (!last && step.Facts.Info.Kind != TFileKind::Directory) {
            return Fail(out, ERROR_DIRECTORY);
        }
        if (last) {
            out.Handle = std::move(step.Handle);
            out.Facts = step.Facts;
            out.FactsKnown = true;
            out.Owner = std::move(step.Owner);
            // Step leaves Path empty for a last name that is not a link, so it is built from the
            // folder here.
            out.Path = step.Path.empty() ? Child(folder, parts.Names[i]) : std::move(step.Path);
            return out.Verdict = TWalkVerdict::Followed;
        }
        current = std::move(step.Handle);
        folder = std::move(step.Path);
    }
    // Nothing but the root.
    if (!FactsOf(NativeHandle(current), out.Facts)) {
        return Fail(out, ::GetLastError());
    }
    out.FactsKnown = true;
    out.Owner = OwnerOf(NativeHandle(current));
    out.Handle = std::move(current);
    out.Path = parts.Root;
    return out.Verdict = TWalkVerdict::Followed;
}
