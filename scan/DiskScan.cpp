#include "scan/DiskScan.h"

#include <climits>
#include <optional>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FollowLink.h"
#include "platform/PathText.h"
#include "platform/PseudoFilesystems.h"
#include "scan/FixedDrives.h"

// The state of one walk; every Execute has its own, so nothing a handler starts can
// disturb a walk in progress.
struct TDiskScan::TWalk {
    // Every directory entered so far, as device and inode: none is entered twice, however
    // many links lead to it.
    std::set<std::pair<dev_t, ino_t>> Entered;
    // While a drive is walked: the device the walk does not leave.
    std::optional<dev_t> Device;
};

namespace {

// Publishes the directory, name and kind of the file being reported for as long as its
// event runs, and puts back what was there before (an event may start a walk of its own).
class TFoundFileScope {
public:
    using THandle = std::shared_ptr<const TFd>;
    TFoundFileScope(int& directory, const char*& name, TEntryKind& kind, THandle*& handle, int fd,
                    const char* entryName, TEntryKind entryKind, THandle& directoryHandle)
        : FDirectory(directory), FName(name), FKind(kind), FHandle(handle),
          FOldDirectory(directory), FOldName(name), FOldKind(kind), FOldHandle(handle) {
        FDirectory = fd;
        FName = entryName;
        FKind = entryKind;
        FHandle = &directoryHandle;
    }
    ~TFoundFileScope() {
        FDirectory = FOldDirectory;
        FName = FOldName;
        FKind = FOldKind;
        FHandle = FOldHandle;
    }
    TFoundFileScope(const TFoundFileScope&) = delete;
    TFoundFileScope& operator=(const TFoundFileScope&) = delete;

private:
    int& FDirectory;
    const char*& FName;
    TEntryKind& FKind;
    THandle*& FHandle;
    int FOldDirectory;
    const char* FOldName;
    TEntryKind FOldKind;
    THandle* FOldHandle;
};

constexpr std::size_t kMaxPathLength = PATH_MAX - 1;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// What an entry is, from the listing where it tells, else from its own status (a link is
// not followed for this).
TEntryKind KindOf(int fd, const dirent& entry, bool& isDirectory) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_FIFO;
        }
    }
    isDirectory = type == DT_DIR;
    switch (type) {
    case DT_REG:
        return TEntryKind::Regular;
    case DT_LNK:
        return TEntryKind::Link;
    case DT_UNKNOWN:
        return TEntryKind::Unknown;
    default:
        return TEntryKind::Other;
    }
}

} // namespace

bool TDiskScan::Execute() {
    TWalk walk;
    const std::string start = FStartDirectory;
    if (start.empty()) {
        ScanFixedDrives(walk);
    } else {
        // The start is the user's own choice: a link there is followed.
        ScanDirectory(walk, start, TFd(::open(start.c_str(), kDirectoryFlags)));
    }
    if (OnScanFinish) {
        OnScanFinish(this);
    }
    return true;
}

std::shared_ptr<const TFd> TDiskScan::FoundFileDirectoryHandle() {
    if (FFoundHandle == nullptr) {
        return nullptr;
    }
    if (!*FFoundHandle) {
        *FFoundHandle = std::make_shared<const TFd>(::fcntl(FFoundDirectory, F_DUPFD_CLOEXEC, 0));
    }
    return *FFoundHandle;
}

void TDiskScan::DoDirFound(const std::string& Directory) {
    if (OnDirFound) {
        OnDirFound(this, Directory);
    }
}

void TDiskScan::ScanFixedDrives(TWalk& walk) {
    for (const std::string& root : FixedDriveRoots()) {
        TFd fd(::open(root.c_str(), kDirectoryFlags));
        struct stat st;
        if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
            continue;
        }
        walk.Device = st.st_dev;
        ScanDirectory(walk, root, std::move(fd));
    }
    walk.Device.reset();
}

bool TDiskScan::OpenSubdirectory(const TWalk& walk, int fd, const char* name, TFollowedLink* link,
                                 const std::string& path, dev_t parentDevice, TFd& sub) {
    if (link == nullptr) {
        // A directory that was listed as one is never opened through a link put in its place.
        sub.Reset(::openat(fd, name, kDirectoryFlags | O_NOFOLLOW));
    } else if (link->Verdict == TLinkVerdict::NotFollowed) {
        if (OnLinkNotFollowed) {
            OnLinkNotFollowed(this, path);
        }
        return false;
    } else {
        // The very directory the link was judged to lead to, not a name looked up again.
        sub.Reset(::openat(link->Handle.Get(), ".", kDirectoryFlags));
    }
    struct stat st;
    if (!sub.Valid() || ::fstat(sub.Get(), &st) != 0) {
        sub.Reset();
        return true; // cannot be listed: reported, with no entries
    }
    if (walk.Device && st.st_dev != *walk.Device) {
        return false; // another filesystem mounted here: walked on its own, if at all
    }
    // A kernel pseudo-filesystem mounted below (proc, sysfs, ...) holds no pages, only files
    // whose reading has effects or never ends.
    return st.st_dev == parentDevice || !IsPseudoFilesystem(sub.Get());
}

void TDiskScan::ScanDirectory(TWalk& walk, const std::string& directory, TFd fd) {
    DoDirFound(directory);
    if (ProcessMessages) {
        ProcessMessages();
    }
    struct stat self;
    if (!fd.Valid() || ::fstat(fd.Get(), &self) != 0 ||
        !walk.Entered.emplace(self.st_dev, self.st_ino).second) {
        return; // cannot be listed, or entered before (a link back up the walk, or a second
                // link to one directory): reported, not entered again
    }
    DIR* dir = ::fdopendir(fd.Get());
    if (dir == nullptr) {
        return;
    }
    const int dirFd = fd.Get();
    // The listing owns the descriptor from now on.
    struct TListing {
        DIR* Dir;
        ~TListing() { ::closedir(Dir); }
    } listing{dir};
    static_cast<void>(fd.Release());

    std::shared_ptr<const TFd> handle; // made when a handler first asks for one
    const std::string prefix = DirectoryPrefix(directory);
    std::string path;
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        bool isDirectory = false;
        TEntryKind kind = KindOf(dirFd, *entry, isDirectory);
        std::optional<TFollowedLink> link;
        if (kind == TEntryKind::Link) {
            // A link counts as what it points to, one refused as what it would lead to where
            // that is known; a dangling one is a file.
            link.emplace(FollowLink(dirFd, entryName));
            isDirectory = link->Verdict != TLinkVerdict::Failed && S_ISDIR(link->Status.st_mode);
            if (!isDirectory) {
                link.reset();
            }
        }
        if (isDirectory && entryName[0] == '.') {
            continue;
        }
        if (!isDirectory && !OnFileFound) {
            continue;
        }
        const std::size_t nameLength = std::char_traits<char>::length(entryName);
        path.assign(prefix).append(entryName, nameLength);
        if (path.size() > kMaxPathLength) {
            // Longer than any path the system takes: passed over, never the end of the walk.
            if (OnPathTooLong) {
                OnPathTooLong(this, path);
            }
            continue;
        }
        if (!isDirectory) {
            const TFoundFileScope found(FFoundDirectory, FFoundName, FFoundKind, FFoundHandle,
                                        dirFd, entryName, kind, handle);
            OnFileFound(this, path);
            continue;
        }
        TFd sub;
        if (OpenSubdirectory(walk, dirFd, entryName, link ? &*link : nullptr, path, self.st_dev,
                             sub)) {
            ScanDirectory(walk, path, std::move(sub));
        }
    }
}
