#include "platform/FollowLink.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/FileAccess.h"
#include "platform/PseudoFilesystems.h"
#include "platform/posix/Native.h"

namespace {

// What a step of the walk found, in the system's terms.
struct TFound {
    TLinkVerdict Verdict = TLinkVerdict::Failed;
    TFileHandle Handle;
    struct stat Status {};
    int Error = 0;
    bool WasLink = false;
};

constexpr int kMaxLinks = 40; // what the kernel follows in one lookup
constexpr int kHandleFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

TLinkVerdict Fail(TFound& out, int error) {
    out.Error = error;
    return out.Verdict = TLinkVerdict::Failed;
}

// The target of the link that handle (opened with O_PATH | O_NOFOLLOW) refers to.
bool ReadLink(int handle, const struct stat& st, std::string& target) {
    std::size_t size =
        std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 64, PATH_MAX);
    while (true) {
        target.resize(size);
        const ssize_t got = ::readlinkat(handle, "", target.data(), size);
        if (got < 0) {
            return false;
        }
        if (static_cast<std::size_t>(got) < size) {
            target.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (size >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        size = std::min<std::size_t>(size * 2, PATH_MAX);
    }
}

// The names of a path, without the empty ones and ".".
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

// One walk: the links it may still follow, and the user whose links it follows.
class TLinkWalk {
public:
    // Looks up the entry name of the directory at and, where it is a link, follows it. Into
    // out: the verdict and, when followed, the handle and status of the end. wasLink tells
    // whether name was a link. last: nothing follows name in the path being resolved.
    TLinkVerdict Step(int at, const std::string& name, bool last, TFound& out, bool& wasLink);

    // Resolves path relative to the directory at, judging every link on the way.
    TLinkVerdict Resolve(int at, std::string_view path, TFound& out);

private:
    // The user running the program, asked for only when a link needs it.
    uid_t User() {
        if (!FUser) {
            FUser = ::geteuid();
        }
        return *FUser;
    }

    std::optional<uid_t> FUser;
    int FLinksLeft = kMaxLinks;
};

TLinkVerdict TLinkWalk::Step(int at, const std::string& name, bool last, TFound& out,
                             bool& wasLink) {
    TFileHandle next(::openat(at, name.c_str(), kHandleFlags));
    struct stat st;
    if (!next.Valid() || ::fstat(next.Get(), &st) != 0) {
        return Fail(out, errno);
    }
    wasLink = S_ISLNK(st.st_mode);
    if (wasLink) {
        if (FLinksLeft-- == 0) {
            return Fail(out, ELOOP);
        }
        std::string target;
        if (!ReadLink(next.Get(), st, target)) {
            return Fail(out, errno);
        }
        if (target.empty()) {
            return Fail(out, ENOENT);
        }
        TFound end;
        const TLinkVerdict verdict = Resolve(at, target, end);
        if (verdict == TLinkVerdict::Failed) {
            return Fail(out, end.Error);
        }
        // Refused here or further on: what the name would lead to is known only when the
        // refused link stands last.
        if (verdict == TLinkVerdict::NotFollowed ||
            (st.st_uid != end.Status.st_uid && st.st_uid != User())) {
            out.Status = end.Status;
            if (!last) {
                out.Status.st_mode = 0;
            }
            return out.Verdict = TLinkVerdict::NotFollowed;
        }
        next = std::move(end.Handle);
        st = end.Status;
    }
    out.Handle = std::move(next);
    out.Status = st;
    return out.Verdict = TLinkVerdict::Followed;
}

TLinkVerdict TLinkWalk::Resolve(int at, std::string_view path, TFound& out) {
    TFileHandle current; // the directory reached so far, once it is not at
    if (path.starts_with('/')) {
        current.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!current.Valid()) {
            return Fail(out, errno);
        }
    }
    const std::vector<std::string_view> parts = Components(path);
    const bool directoryOnly = path.ends_with('/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        TFound step;
        bool wasLink = false;
        const TLinkVerdict verdict =
            Step(current.Valid() ? current.Get() : at, std::string(parts[i]), last, step, wasLink);
        if (verdict != TLinkVerdict::Followed) {
            out.Error = step.Error;
            out.Status = step.Status;
            return out.Verdict = verdict;
        }
        if ((!last || directoryOnly) && !S_ISDIR(step.Status.st_mode)) {
            return Fail(out, ENOTDIR);
        }
        if (last) {
            out.Handle = std::move(step.Handle);
            out.Status = step.Status;
            return out.Verdict = TLinkVerdict::Followed;
        }
        current = std::move(step.Handle);
    }
    // Nothing but "/" and ".": the directory itself.
    if (!current.Valid()) {
        current.Reset(::openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!current.Valid() || ::fstat(current.Get(), &out.Status) != 0) {
        return Fail(out, errno);
    }
    out.Handle = std::move(current);
    return out.Verdict = TLinkVerdict::Followed;
}

TFound Follow(int directoryFd, const char* name) {
    TFound result;
    TLinkWalk walk;
    if (walk.Step(directoryFd, name, true, result, result.WasLink) != TLinkVerdict::Followed ||
        !result.WasLink) {
        return result;
    }
    // Into a pseudo-filesystem: not where the directory itself lies, and not a place for pages.
    struct stat directory;
    if (::fstatat(directoryFd, "", &directory, AT_EMPTY_PATH) == 0 &&
        directory.st_dev != result.Status.st_dev && IsPseudoFilesystem(result.Handle)) {
        result.Handle.Reset();
        result.Verdict = TLinkVerdict::NotFollowed;
    }
    return result;
}

} // namespace

TFollowedLink FollowLink(const TFileHandle& directory, const std::string& name) {
    TFound found = Follow(Fd(directory), name.c_str());
    TFollowedLink result;
    result.Verdict = found.Verdict;
    result.Handle = std::move(found.Handle);
    if (found.Verdict != TLinkVerdict::Failed && found.Status.st_mode != 0) {
        result.Info = InfoOf(found.Status);
    }
    result.Error = ErrnoError(found.Error);
    result.WasLink = found.WasLink;
    return result;
}

TFileHandle OpenDirectoryBelow(const TFileHandle& at, std::string_view relative) {
    TFileHandle current = DuplicateHandle(at);
    for (const std::string_view name : Components(relative)) {
        if (!current.Valid()) {
            break;
        }
        if (name == "..") {
            errno = EINVAL; // a walk never goes up
            return TFileHandle();
        }
        const TFollowedLink found = FollowLink(current, std::string(name));
        if (found.Verdict != TLinkVerdict::Followed) {
            errno = found.Verdict == TLinkVerdict::NotFollowed ? ELOOP : found.Error.Native;
            return TFileHandle();
        }
        if (found.Info.Kind != TFileKind::Directory) {
            errno = ENOTDIR;
            return TFileHandle();
        }
        current = OpenDirectoryAt(found.Handle, ".");
    }
    return current;
}
