/*
 * Resolves a path one component at a time from the root through open directory descriptors,
 * checking each directory with fstat after it is opened, so the one checked is the one entered.
 * Every directory and the final entry must belong to the effective user or root and be writable by
 * no one else, unless the directory is sticky or the group is the user's personal group. Symbolic
 * links are followed by hand: the link's owner is checked, and its target is walked under the same
 * rules, up to 40 links per walk. Any refusal fills a TTrustRefusal with the path text and the
 * reason.
 */
#include "platform/TrustedPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/Directories.h"
#include "platform/PathText.h"
#include "platform/posix/Native.h"

namespace {

// The count covers the whole walk, nested links included: the 41st link drives FLinksLeft to -1
// and is refused with ELOOP.
constexpr int kMaxLinks = 40;
// O_NOFOLLOW makes a name that has become a link fail to open instead of being followed unchecked;
// O_DIRECTORY makes anything but a directory fail.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether gid is the personal group of the user uid: the group named after the user, with no
// member besides the user (Debian gives every user one, and makes its files group-writable).
bool IsPersonalGroup(uid_t uid, gid_t gid) {
    // A fixed 16 KiB buffer; an entry that needs more makes the lookup fail, and the group is then
    // not taken as personal.
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &foundUser) != 0 ||
        foundUser == nullptr || user.pw_gid != gid) {
        return false;
    }
    const std::string name = user.pw_name;
    std::vector<char> groupBuffer(16384);
    group entry{};
    group* foundGroup = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 ||
        foundGroup == nullptr || name != entry.gr_name) {
        return false;
    }
    // Only a member list that is empty or names just the user passes; any other member refuses the
    // group.
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (name != *member) {
            return false;
        }
    }
    return true;
}

std::string ModeText(mode_t mode) {
    char text[8];
    // Only the permission bits: a directory of mode 041777 gives "1777", a file of mode 0100664
    // gives "0664".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why what st describes is not trusted, or empty when it is.
std::string Distrust(const struct stat& st) {
    const uid_t user = ::geteuid();
    if (st.st_uid != user && st.st_uid != 0) {
        return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    }
    // A sticky directory passes both write checks, as with /tmp at mode 1777.
    const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
    if ((st.st_mode & S_IWOTH) != 0 && !sticky) {
        return "is writable by others (mode " + ModeText(st.st_mode) + ")";
    }
    if ((st.st_mode & S_IWGRP) != 0 && !sticky && !IsPersonalGroup(user, st.st_gid)) {
        return "is writable by its group (gid " + std::to_string(st.st_gid) + ", mode " +
               ModeText(st.st_mode) + ")";
    }
    return {};
}

// Empty parts and "." are dropped, and ".." is kept: "/a//./b/" gives {"a","b"}, and "../x" gives
// {"..","x"}.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

std::string Joined(const std::string& directory, const std::string& name) {
    return DirectoryPrefix(directory) + name;
}

// One resolution: the directory reached so far, as an open descriptor and as a path text.
class TTrustedWalk {
public:
    // FRefusal is a reference, so the caller's refusal must outlive the walk.
    TTrustedWalk(bool create, TTrustRefusal& refusal) : FCreate(create), FRefusal(refusal) {}

    // Opens the root and checks it.
    bool Start() {
        // Used both for an absolute path and for an absolute link target, so that FCurrent and
        // FPath start over together.
        FCurrent.Reset(::open("/", kDirectoryFlags));
        FPath.assign(1, '/');
        return FCurrent.Valid() ? CheckOpenDirectory() : Refuse("/", std::strerror(errno));
    }

    // Walks the components of path from the directory reached; with lastIsEntry, the last
    // component is not entered but left in entry (a link there followed, trusted).
    bool Walk(std::string_view path, bool lastIsEntry, TTrustedEntry* entry) {
        if (path.starts_with('/') && !Start()) {
            return false;
        }
        const std::vector<std::string> parts = Components(path);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // With lastIsEntry, the last part goes to Entry instead of Step, so it may be missing
            // or be a file.
            const bool last = i + 1 == parts.size();
            if (last && lastIsEntry) {
                return Entry(parts[i], *entry);
            }
            if (!Step(parts[i])) {
                return false;
            }
        }
        // Reached with lastIsEntry only when parts is empty, because otherwise the loop returns at
        // the last part.
        if (lastIsEntry) {
            // A path of nothing but "/" and ".": no entry to find.
            return Refuse(FPath, "names no file");
        }
        return true;
    }

    TFileHandle TakeDirectory() { return std::move(FCurrent); }
    const std::string& Path() const { return FPath; }

private:
    // Always false, so callers can return its result; missing is set only by Step, on ENOENT, so a
    // caller can tell an absent directory from a refused one.
    bool Refuse(const std::string& path, std::string why, bool missing = false) {
        FRefusal.Path = path;
        FRefusal.Why = std::move(why);
        FRefusal.Missing = missing;
        return false;
    }

    bool CheckOpenDirectory() {
        struct stat st;
        if (::fstat(Fd(FCurrent), &st) != 0) {
            return Refuse(FPath, std::strerror(errno));
        }
        if (std::string why = Distrust(st); !why.empty()) {
            return Refuse(FPath, std::move(why));
        }
        return true;
    }

    // Follows the link name of the current directory (its status st): it must be trusted,
    // and what it leads to is walked with the same rules. The current directory becomes the
    // directory its target lies in; target receives the target's last component.
    bool FollowLink(const std::string& name, const struct stat& st, std::string& target) {
        const std::string linkPath = Joined(FPath, name);
        // A link's own mode means nothing; whose it is does.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            return Refuse(linkPath,
                          "is a link of another user (uid " + std::to_string(st.st_uid) + ")");
        }
        // Decremented before the link is read, so a loop of links ends here.
        if (--FLinksLeft < 0) {
            return Refuse(linkPath, std::strerror(ELOOP));
        }
        // One byte more than st_size: a link that grew between fstatat and readlinkat fills the
        // buffer, and that is refused.
        std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t got = ::readlinkat(Fd(FCurrent), name.c_str(), text.data(), text.size());
        if (got < 0 || static_cast<std::size_t>(got) >= text.size()) {
            return Refuse(linkPath, got < 0 ? std::strerror(errno) : "changed while read");
        }
        text.resize(static_cast<std::size_t>(got));
        // An absolute target restarts from the root, and the root is checked again.
        if (text.starts_with('/') && !Start()) {
            return false;
        }
        std::vector<std::string> parts = Components(text);
        // A target of nothing but "/" or "." leaves the current directory as it is, reported as
        // ".".
        if (parts.empty()) {
            target.assign(1, '.');
            return true;
        }
        // The last component is handed back instead of entered, so that Step can enter it (it may
        // be another link) and Entry can treat it as the entry.
        target = parts.back();
        parts.pop_back();
        for (const std::string& part : parts) {
            if (!Step(part)) {
                return false;
            }
        }
        return true;
    }

    // Enters the directory name of the current one (made where missing, with FCreate).
    bool Step(const std::string& name) {
        // ".." skips the fstatat and link handling; Enter opens the parent and shortens FPath.
        if (name == "..") {
            return Enter(name);
        }
        struct stat st;
        if (::fstatat(Fd(FCurrent), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && FCreate) {
                // EEXIST is accepted when the directory appeared meanwhile; Enter then opens
                // whatever is there with the directory flags and checks it.
                if (::mkdirat(Fd(FCurrent), name.c_str(), 0700) != 0 && errno != EEXIST) {
                    return Refuse(Joined(FPath, name), std::strerror(errno));
                }
                return Enter(name);
            }
            return Refuse(Joined(FPath, name), std::strerror(errno), errno == ENOENT);
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            // A target of "." means the link led to a directory that is already current.
            return FollowLink(name, st, target) && (target == "." || Step(target));
        }
        return Enter(name);
    }

    bool Enter(const std::string& name) {
        TFileHandle next(::openat(Fd(FCurrent), name.c_str(), kDirectoryFlags));
        if (!next.Valid()) {
            return Refuse(Joined(FPath, name), std::strerror(errno));
        }
        FCurrent = std::move(next);
        // FPath is only text, for messages and results; ".." shortens it through ParentDirectory.
        FPath = name == ".." ? ParentDirectory(FPath) : Joined(FPath, name);
        return CheckOpenDirectory();
    }

    bool Entry(const std::string& name, TTrustedEntry& entry) {
        std::string current = name;
        while (true) {
            // ".." as the last component always names a directory, so it is refused as an entry.
            if (current == "..") {
                return Refuse(Joined(FPath, current), "names a directory");
            }
            struct stat st;
            if (::fstatat(Fd(FCurrent), current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) {
                    return Refuse(Joined(FPath, current), std::strerror(errno));
                }
                // A missing entry is not a failure: its directory and name are still returned,
                // with Exists false, so the caller can create it.
                entry.Exists = false;
                break;
            }
            if (S_ISLNK(st.st_mode)) {
                std::string target;
                if (!FollowLink(current, st, target)) {
                    return false;
                }
                // Each FollowLink moves FCurrent to the directory the target lies in and spends
                // one link, so the loop ends within kMaxLinks.
                current = target;
                continue;
            }
            // An existing entry must pass Distrust too; its kind is not checked here.
            if (std::string why = Distrust(st); !why.empty()) {
                return Refuse(Joined(FPath, current), std::move(why));
            }
            entry.Exists = true;
            entry.Info = InfoOf(st);
            break;
        }
        entry.Name = current;
        entry.DirectoryPath = FPath;
        // The handle moves into entry, and the walk holds none afterwards.
        entry.Directory = std::move(FCurrent);
        return true;
    }

    bool FCreate;
    TTrustRefusal& FRefusal;
    TFileHandle FCurrent;
    std::string FPath;
    int FLinksLeft = kMaxLinks;
};

// The path as an absolute one: a relative path lies below the current directory.
std::string AbsolutePath(const std::string& path) {
    // A relative path is joined to the current directory, so the walk still starts at the root and
    // every ancestor is checked.
    return path.starts_with('/') ? path : Joined(CurrentDirectory(), path);
}

} // namespace

bool OpenTrustedDirectory(const std::string& path, bool create, TFileHandle& directory,
                          TTrustRefusal& refusal) {
    TTrustedWalk walk(create, refusal);
    // On failure directory is left as it was.
    if (!walk.Walk(AbsolutePath(path), false, nullptr)) {
        return false;
    }
    directory = walk.TakeDirectory();
    return true;
}

bool FindTrustedEntry(const std::string& path, TTrustedEntry& entry, TTrustRefusal& refusal) {
    TTrustedWalk walk(false, refusal);
    // entry is written only on success; each refusal in Entry comes before any field is set.
    return walk.Walk(AbsolutePath(path), true, &entry);
}

bool IsTrustedFile(const TFileHandle& file, const std::string& path, TTrustRefusal& refusal) {
    struct stat st;
    if (::fstat(Fd(file), &st) != 0) {
        refusal = {path, std::strerror(errno)};
        return false;
    }
    // A directory or other non-regular handle is refused before its owner and mode are looked at.
    if (!S_ISREG(st.st_mode)) {
        refusal = {path, "is not a regular file"};
        return false;
    }
    if (std::string why = Distrust(st); !why.empty()) {
        refusal = {path, std::move(why)};
        return false;
    }
    return true;
}
