/*
 * Follows one name inside an open folder under the program's link rules, and builds on that to
 * walk a relative path folder by folder. FollowLink runs a fresh TLinkWalk step on the name,
 * translates its verdict, and keeps the end's handle, info and error. OpenDirectoryBelow calls
 * FollowLink once per name and reopens each folder it reaches before looking up the next name. Its
 * failures set the thread's last error and return an invalid handle.
 */
#include "platform/FollowLink.h"

#include "platform/FileAccess.h"
#include "platform/PseudoFilesystems.h"
#include "platform/win32/Links.h"

TFollowedLink FollowLink(const TFileHandle& directory, const std::string& name) {
    TFollowedLink result;
    // Each call starts a fresh walk, so the link budget is per name looked up, not per path.
    TLinkWalk walk;
    TWalkEnd end;
    // last is true because the name is the whole path here, so Step keeps what a refused link
    // leads to.
    switch (walk.Step(TFolder(NativeHandle(directory)), WideText(name), true, end)) {
    case TWalkVerdict::Followed:
        result.Verdict = TLinkVerdict::Followed;
        break;
    case TWalkVerdict::NotFollowed:
        result.Verdict = TLinkVerdict::NotFollowed;
        break;
    case TWalkVerdict::Failed:
        result.Verdict = TLinkVerdict::Failed;
        break;
    }
    result.WasLink = end.WasLink;
    // Info is filled in only when the walk learned it; otherwise it keeps its default.
    if (end.FactsKnown) {
        result.Info = end.Facts.Info;
    }
    if (result.Verdict == TLinkVerdict::Failed) {
        result.Error = Win32Error(end.Error);
        return result;
    }
    result.Handle = std::move(end.Handle);
    // Into a place with no room for pages (a kernel pseudo-filesystem that Wine shows): not
    // where the folder itself lies, and not a place for pages.
    TFileInfo here;
    // A link that was followed to another volume (Stamp.Device differs from the folder's) and
    // lands on a pseudo-filesystem is dropped and reported as not followed.
    if (result.Verdict == TLinkVerdict::Followed && result.WasLink && InfoOf(directory, here) &&
        here.Stamp.Device != result.Info.Stamp.Device && IsPseudoFilesystem(result.Handle)) {
        result.Handle.Reset();
        result.Verdict = TLinkVerdict::NotFollowed;
    }
    return result;
}

TFileHandle OpenDirectoryBelow(const TFileHandle& at, std::string_view relative) {
    // The caller's handle is duplicated so the loop can replace current without touching it.
    TFileHandle current = DuplicateHandle(at);
    while (!relative.empty() && current.Valid()) {
        const std::size_t end = relative.find_first_of("\\/");
        const std::string name(relative.substr(0, end));
        // Both separators split names; "a//b/" yields "a", "", "b", and the empty names are
        // skipped below.
        relative = end == std::string_view::npos ? std::string_view() : relative.substr(end + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            ::SetLastError(ERROR_INVALID_PARAMETER); // a walk never goes up
            return TFileHandle();
        }
        const TFollowedLink found = FollowLink(current, name);
        if (found.Verdict != TLinkVerdict::Followed) {
            ::SetLastError(found.Verdict == TLinkVerdict::NotFollowed
                               ? ERROR_CANT_RESOLVE_FILENAME
                               : static_cast<DWORD>(found.Error.Native));
            return TFileHandle();
        }
        if (found.Info.Kind != TFileKind::Directory) {
            ::SetLastError(ERROR_DIRECTORY);
            return TFileHandle();
        }
        // The followed handle was opened only to look at the entry, so the folder is opened again
        // through it as "." before the next name is looked up inside it.
        current = OpenDirectoryAt(found.Handle, ".");
    }
    return current;
}
