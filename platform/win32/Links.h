#pragma once

// Links on Windows are reparse points: symbolic links and junctions (and other name
// surrogates). The program judges them one at a time as it judges symbolic links elsewhere
// (FollowLink.h): what each one leads to is worked out from its reparse data and walked name by
// name from the root, every link on the way judged in its turn, rather than left to the system,
// which would follow a whole chain unseen.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Native.h"

// A full system path ("\\?\C:\a\b", "\\?\UNC\server\share\a", "\\?\Volume{...}\a") as its root
// (with its "\") and its names.
struct TSystemPathParts {
    std::wstring Root;
    std::vector<std::wstring> Names;
};
bool SplitSystemPath(std::wstring_view path, TSystemPathParts& parts);

// Where a link's text leads: substitute is the name its reparse data substitutes ("\??\C:\x",
// or with relative "..\x"), worked out against the folder the link lies in (a full system path)
// with "." and ".." taken lexically, as the system does. Empty when it names no place a path can
// reach.
std::wstring LinkDestination(std::wstring_view substitute, bool relative,
                             std::wstring_view linkFolder);

// The name a symbolic link's or junction's reparse data (as FSCTL_GET_REPARSE_POINT gives it)
// substitutes, and whether it is relative; false for data of another kind.
bool ReparseSubstitute(std::string_view data, std::wstring& substitute, bool& relative);

// The path of an open file or folder as the system names it now ("\\?\C:\..."); empty when
// unknown.
std::wstring FinalPath(HANDLE handle);

// An entry of an open folder looked at, never followed: a handle that reads nothing of it, and
// what it is. For a link, what it leads to (its substitute name) and its owner.
struct TEntryLook {
    TFileHandle Handle;
    TNativeFacts Facts;
    std::string Owner;
    std::wstring Substitute;
    bool Relative = false;
};
// False with GetLastError set when the entry cannot be opened at all.
bool LookAt(HANDLE directory, std::wstring_view name, TEntryLook& look);

// Where following a name came to.
enum class TWalkVerdict { Followed, NotFollowed, Failed };
struct TWalkEnd {
    TWalkVerdict Verdict = TWalkVerdict::Failed;
    TFileHandle Handle; // Followed: the end, looked at
    TNativeFacts Facts; // what the end is; NotFollowed: what the refused link leads to, if known
    bool FactsKnown = false;
    std::string Owner;
    std::wstring Path; // Followed: the end's full system path
    DWORD Error = ERROR_SUCCESS;
    bool WasLink = false;
};

// An open folder and its full system path, asked of the system only when needed.
class TFolder {
public:
    explicit TFolder(HANDLE handle) : FHandle(handle) {}
    TFolder(HANDLE handle, std::wstring path)
        : FHandle(handle), FPath(std::move(path)), FKnown(true) {}
    HANDLE Handle() const { return FHandle; }
    const std::wstring& Path() const;

private:
    HANDLE FHandle;
    mutable std::wstring FPath;
    mutable bool FKnown = false;
};

// One walk: at most 40 links followed, as the Linux kernel allows.
class TLinkWalk {
public:
    // Looks up name in the open folder and, where it is a link, follows it. last: nothing
    // follows name in the path being walked.
    TWalkVerdict Step(const TFolder& folder, const std::wstring& name, bool last, TWalkEnd& out);
    // Walks a full system path from its root, judging every link on the way.
    TWalkVerdict Resolve(const std::wstring& path, TWalkEnd& out);

private:
    int FLinksLeft = 40;
};
