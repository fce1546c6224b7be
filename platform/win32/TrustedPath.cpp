/*
 * Opens a folder, or finds an entry, by walking a full path one name at a time from its drive or
 * share root, holding each folder open and checking its owner and access list before going
 * further. TTrustedWalk keeps the current open folder with its path in two spellings: Start, Step,
 * Make and Enter move it down, FollowLink checks a link and restarts at its target's root, and
 * every failure lands in the caller's refusal through Refuse. OpenTrustedDirectory takes the last
 * folder reached, FindTrustedEntry stops at the last name and hands back its folder, and
 * IsTrustedFile applies the same ownership and access test to a file already open.
 */
#include "platform/TrustedPath.h"

#include <windows.h>
#include <sddl.h>

#include "platform/Directories.h"
#include "platform/PathText.h"
#include "platform/win32/Links.h"
#include "platform/win32/Native.h"
#include "platform/win32/Security.h"

// The trust of ~/.ssh in Windows' terms: every folder from the drive's root down, every link on
// the way and the file itself belongs to the user or to the system (SYSTEM, the Administrators,
// TrustedInstaller), and the access list lets no other account change it (see Distrust in
// Security.h).

namespace {

std::string Why(DWORD error) {
    return Win32Error(error).Text();
}

std::string Joined(const std::string& folder, const std::wstring& name) {
    return DirectoryPrefix(folder) + Utf8Text(name);
}

// A new folder for the user alone, as a folder of mode 0700 is on Linux.
class TPrivateFolderSecurity {
public:
    // In the SDDL text, D:P is a protected list that inherits nothing from its parent, and each
    // (A;OICI;FA;;;X) allows full access to X (SYSTEM, the Administrators, then the user) and
    // passes on to files and folders made inside.
    TPrivateFolderSecurity() {
        const std::wstring text =
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + WideText(UserSidText()) + L")";
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                               &FDescriptor, nullptr);
    }
    ~TPrivateFolderSecurity() { ::LocalFree(FDescriptor); }
    // Not copyable: the destructor frees the one descriptor.
    TPrivateFolderSecurity(const TPrivateFolderSecurity&) = delete;
    TPrivateFolderSecurity& operator=(const TPrivateFolderSecurity&) = delete;
    PSECURITY_DESCRIPTOR Get() const { return FDescriptor; }

private:
    PSECURITY_DESCRIPTOR FDescriptor = nullptr;
};

class TTrustedWalk {
public:
    TTrustedWalk(bool create, TTrustRefusal& refusal) : FCreate(create), FRefusal(refusal) {}

    // Walks a full system path from its root; with lastIsEntry, the last name is not entered
    // but left in entry (a link there followed, trusted).
    bool Walk(const std::wstring& path, bool lastIsEntry, TTrustedEntry* entry) {
        TSystemPathParts parts;
        if (!SplitSystemPath(path, parts)) {
            return Refuse(ProgramPath(path), "is no path of a drive or a share");
        }
        if (!Start(parts.Root)) {
            return false;
        }
        for (std::size_t i = 0; i < parts.Names.size(); ++i) {
            const bool last = i + 1 == parts.Names.size();
            if (last && lastIsEntry) {
                return Entry(parts.Names[i], *entry);
            }
            if (!Step(parts.Names[i])) {
                return false;
            }
        }
        // Reached only when the path has no names, that is, when it is just a root.
        if (lastIsEntry) {
            return Refuse(FPath, "names no file");
        }
        return true;
    }

    // Moves the folder out, so it is to be called once, after a successful Walk.
    TFileHandle TakeDirectory() { return std::move(FCurrent); }

private:
    // Returns false every time, so each failure can be written as return Refuse(...); missing
    // marks a name that does not exist.
    bool Refuse(const std::string& path, std::string why, bool missing = false) {
        FRefusal.Path = path;
        FRefusal.Why = std::move(why);
        FRefusal.Missing = missing;
        return false;
    }

    bool Check(HANDLE handle, const std::string& path, bool directory) {
        TSecurityFacts facts;
        if (!SecurityFactsOf(handle, facts)) {
            return Refuse(path, Why(::GetLastError()));
        }
        if (std::string why = Distrust(facts, UserSidText(), directory); !why.empty()) {
            return Refuse(path, std::move(why));
        }
        return true;
    }

    bool Start(const std::wstring& root) {
        FCurrent =
            OwnedHandle(::CreateFileW(root.c_str(), kDirectoryAccess, kDirectoryShare, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        FSystemPath = root;
        FPath = ProgramPath(root);
        if (!FCurrent.Valid()) {
            return Refuse(FPath, Why(::GetLastError()));
        }
        // The root must pass the same test as every folder below it.
        return Check(NativeHandle(FCurrent), FPath, true);
    }

    // Follows the link look (named name in the current folder): it must be trusted, and what
    // it leads to is walked with the same rules. The current folder becomes the folder its
    // target lies in; target receives the target's last name (empty: a root).
    bool FollowLink(const std::wstring& name, const TEntryLook& look, std::wstring& target) {
        const std::string linkPath = Joined(FPath, name);
        // A link is judged by its owner only; its own access list is not read.
        if (look.Owner != UserSidText() && !IsSystemSid(look.Owner)) {
            return Refuse(linkPath, "is a link of another user (" + look.Owner + ")");
        }
        // FLinksLeft is shared by the whole walk, so the 41st link followed anywhere in it ends
        // the walk.
        if (--FLinksLeft < 0) {
            return Refuse(linkPath, Why(ERROR_CANT_RESOLVE_FILENAME));
        }
        // A relative target is resolved against FSystemPath, the folder holding the link.
        const std::wstring destination =
            LinkDestination(look.Substitute, look.Relative, FSystemPath);
        TSystemPathParts parts;
        if (destination.empty() || !SplitSystemPath(destination, parts)) {
            return Refuse(linkPath, "is a link that leads nowhere it can be followed");
        }
        // The walk restarts at the target's root, so every folder on the target's path is checked,
        // even ones above the link.
        if (!Start(parts.Root)) {
            return false;
        }
        target.clear();
        if (parts.Names.empty()) {
            return true;
        }
        // The last name is left to the caller, which enters it as a folder (Step) or looks at it
        // as an entry (Entry); either may meet a link again.
        target = parts.Names.back();
        parts.Names.pop_back();
        for (const std::wstring& part : parts.Names) {
            if (!Step(part)) {
                return false;
            }
        }
        return true;
    }

    // Enters the folder name of the current one (made where missing, with FCreate).
    bool Step(const std::wstring& name) {
        TEntryLook look;
        if (!LookAt(NativeHandle(FCurrent), name, look)) {
            const DWORD error = ::GetLastError();
            const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            // Only a missing name is made, and only with FCreate; any other failure is refused,
            // with missing set when the name is absent.
            if (missing && FCreate) {
                return Make(name);
            }
            return Refuse(Joined(FPath, name), Why(error), missing);
        }
        if (look.Facts.Info.Kind == TFileKind::Link) {
            std::wstring target;
            // A target that is a root leaves target empty, since Start has already entered it.
            return FollowLink(name, look, target) && (target.empty() || Step(target));
        }
        return Enter(name);
    }

    bool Make(const std::wstring& name) {
        const TPrivateFolderSecurity security;
        TRelativeOpen how;
        how.Access = kDirectoryAccess;
        how.Share = kDirectoryShare;
        how.Disposition = FILE_CREATE;
        how.Options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
        how.Security = security.Get();
        TFileHandle made = OpenRelative(NativeHandle(FCurrent), name, how);
        // A folder that already exists, made meanwhile, is not an error: it is entered and checked
        // like any other.
        if (!made.Valid() && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return Refuse(Joined(FPath, name), Why(::GetLastError()));
        }
        return Enter(name);
    }

    bool Enter(const std::wstring& name) {
        TRelativeOpen how;
        how.Access = kDirectoryAccess;
        how.Share = kDirectoryShare;
        how.Options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
        // With FILE_OPEN_REPARSE_POINT a link put here after LookAt is opened itself, not
        // followed, and then checked.
        TFileHandle next = OpenRelative(NativeHandle(FCurrent), name, how);
        const std::string path = Joined(FPath, name);
        if (!next.Valid()) {
            return Refuse(path, Why(::GetLastError()));
        }
        FCurrent = std::move(next);
        FPath = path;
        FSystemPath =
            FSystemPath.ends_with(L'\\') ? FSystemPath + name : FSystemPath + L'\\' + name;
        return Check(NativeHandle(FCurrent), FPath, true);
    }

    bool Entry(const std::wstring& name, TTrustedEntry& entry) {
        std::wstring current = name;
        // Loops because a link may lead to another link; FLinksLeft bounds the loop.
        while (true) {
            TEntryLook look;
            if (!LookAt(NativeHandle(FCurrent), current, look)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                    return Refuse(Joined(FPath, current), Why(error));
                }
                // A missing last name is not refused: its folder is still handed back, so the
                // caller may make the entry there.
                entry.Exists = false;
                break;
            }
            if (look.Facts.Info.Kind == TFileKind::Link) {
                std::wstring target;
                if (!FollowLink(current, look, target)) {
                    return false;
                }
                if (target.empty()) {
                    return Refuse(FPath, "names a drive, not a file");
                }
                current = target;
                continue;
            }
            // The entry is checked through the handle LookAt opened, with the directory rules when
            // it is a folder.
            if (!Check(NativeHandle(look.Handle), Joined(FPath, current),
                       look.Facts.Info.Kind == TFileKind::Directory)) {
                return false;
            }
            entry.Exists = true;
            entry.Info = look.Facts.Info;
            break;
        }
        // The name after any links were followed, which may differ from the name asked for.
        entry.Name = Utf8Text(current);
        entry.DirectoryPath = FPath;
        entry.Directory = std::move(FCurrent);
        return true;
    }

    bool FCreate;
    TTrustRefusal& FRefusal;
    TFileHandle FCurrent;
    std::string FPath;        // the folder reached, as the program spells paths
    std::wstring FSystemPath; // the same as the system's full path
    int FLinksLeft = 40;
};

std::wstring FullPath(const std::string& path) {
    // A relative path is taken from the current directory and spelt as the system's full path
    // before the walk.
    return SystemPath(AbsolutePathOf(CurrentDirectory(), path));
}

} // namespace

bool OpenTrustedDirectory(const std::string& path, bool create, TFileHandle& directory,
                          TTrustRefusal& refusal) {
    TTrustedWalk walk(create, refusal);
    if (!walk.Walk(FullPath(path), false, nullptr)) {
        return false;
    }
    directory = walk.TakeDirectory();
    return true;
}

bool FindTrustedEntry(const std::string& path, TTrustedEntry& entry, TTrustRefusal& refusal) {
    TTrustedWalk walk(false, refusal);
    // Folders are never made on this walk.
    return walk.Walk(FullPath(path), true, &entry);
}

// Only the file itself is tested, not the folders above it; path is used only in the refusal.
bool IsTrustedFile(const TFileHandle& file, const std::string& path, TTrustRefusal& refusal) {
    TNativeFacts facts;
    if (!FactsOf(NativeHandle(file), facts, false)) {
        refusal = {path, Why(::GetLastError())};
        return false;
    }
    if (facts.Info.Kind != TFileKind::Regular) {
        refusal = {path, "is not a regular file"};
        return false;
    }
    TSecurityFacts security;
    if (!SecurityFactsOf(NativeHandle(file), security)) {
        refusal = {path, Why(::GetLastError())};
        return false;
    }
    if (std::string why = Distrust(security, UserSidText(), false); !why.empty()) {
        refusal = {path, std::move(why)};
        return false;
    }
    return true;
}
