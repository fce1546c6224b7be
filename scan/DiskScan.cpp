#include "scan/DiskScan.h"

#include <optional>
#include <set>
#include <utility>

#include "platform/Directories.h"
#include "platform/DirectoryReader.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/FileHandle.h"
#include "platform/FixedDrives.h"
#include "platform/FollowLink.h"
#include "platform/PathText.h"
#include "platform/PseudoFilesystems.h"
#include "platform/SystemError.h"

// The state of one walk; every Execute has its own, so nothing a handler starts can
// disturb a walk in progress.
struct TDiskScan::TWalk {
    // Every directory entered so far, as device and inode: none is entered twice, however
    // many links lead to it.
    std::set<std::pair<std::uint64_t, std::uint64_t>> Entered;
    // While a drive is walked: the device the walk does not leave.
    std::optional<std::uint64_t> Device;
    // Bytes of a path that lie before its part relative to where the walk began.
    std::size_t RootPrefix = 0;
};

namespace {

// Publishes the directory, name and kind of the file being reported for as long as its
// event runs, and puts back what was there before (an event may start a walk of its own).
class TFoundFileScope {
public:
    using THandle = std::shared_ptr<const TFileHandle>;
    TFoundFileScope(const TFileHandle*& directory, const std::string*& name, TEntryKind& kind,
                    THandle*& handle, const TFileHandle& entryDirectory,
                    const std::string& entryName, TEntryKind entryKind, THandle& directoryHandle)
        : FDirectory(directory), FName(name), FKind(kind), FHandle(handle),
          FOldDirectory(directory), FOldName(name), FOldKind(kind), FOldHandle(handle) {
        FDirectory = &entryDirectory;
        FName = &entryName;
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
    const TFileHandle*& FDirectory;
    const std::string*& FName;
    TEntryKind& FKind;
    THandle*& FHandle;
    const TFileHandle* FOldDirectory;
    const std::string* FOldName;
    TEntryKind FOldKind;
    THandle* FOldHandle;
};

const std::string kNoName;

} // namespace

bool TDiskScan::Execute() {
    TWalk walk;
    const std::string start = FStartDirectory;
    if (FGivenFiles) {
        const std::shared_ptr<const std::vector<std::string>> given = FGivenFiles;
        ReportGivenFiles(*given);
    } else if (start.empty()) {
        ScanFixedDrives(walk);
    } else {
        // The start is the user's own choice: a link there is followed.
        walk.RootPrefix = DirectoryPrefix(start).size();
        ScanDirectory(walk, start, OpenDirectory(start));
    }
    if (OnScanFinish) {
        OnScanFinish(this);
    }
    return true;
}

const std::string& TDiskScan::FoundFileName() const {
    return FFoundName != nullptr ? *FFoundName : kNoName;
}

std::shared_ptr<const TFileHandle> TDiskScan::FoundFileDirectoryHandle() {
    if (FFoundHandle == nullptr) {
        return nullptr;
    }
    if (!*FFoundHandle) {
        *FFoundHandle = std::make_shared<const TFileHandle>(DuplicateHandle(*FFoundDirectory));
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
        TFileHandle drive = OpenDirectory(root);
        TFileInfo info;
        if (!drive.Valid() || !InfoOf(drive, info)) {
            continue;
        }
        walk.Device = info.Stamp.Device;
        walk.RootPrefix = DirectoryPrefix(root).size();
        ScanDirectory(walk, root, std::move(drive));
    }
    walk.Device.reset();
}

bool TDiskScan::OpenSubdirectory(const TWalk& walk, const TFileHandle& directory,
                                 const std::string& name, TFollowedLink* link,
                                 const std::string& path, std::uint64_t parentDevice,
                                 TFileHandle& sub) {
    if (link == nullptr) {
        // A directory that was listed as one is never opened through a link put in its place.
        sub = OpenDirectoryAt(directory, name);
    } else if (link->Verdict == TLinkVerdict::NotFollowed) {
        if (OnLinkNotFollowed) {
            OnLinkNotFollowed(this, path);
        }
        return false;
    } else {
        // The very directory the link was judged to lead to, not a name looked up again.
        sub = OpenDirectoryAt(link->Handle, ".");
    }
    TFileInfo info;
    if (!sub.Valid() || !InfoOf(sub, info)) {
        sub.Reset();
        return true; // cannot be listed: reported, with no entries
    }
    if (walk.Device && info.Stamp.Device != *walk.Device) {
        return false; // another filesystem mounted here: walked on its own, if at all
    }
    // A kernel pseudo-filesystem mounted below (proc, sysfs, ...) holds no pages, only files
    // whose reading has effects or never ends.
    return info.Stamp.Device == parentDevice || !IsPseudoFilesystem(sub);
}

void TDiskScan::ScanDirectory(TWalk& walk, const std::string& directory, TFileHandle opened) {
    DoDirFound(directory);
    if (ProcessMessages) {
        ProcessMessages();
    }
    TFileInfo self;
    if (!opened.Valid() || !InfoOf(opened, self) ||
        !walk.Entered.emplace(self.Stamp.Device, self.Stamp.Inode).second) {
        return; // cannot be listed, or entered before (a link back up the walk, or a second
                // link to one directory): reported, not entered again
    }
    TDirectoryReader listing(std::move(opened));
    const TFileHandle& listed = listing.Directory();
    std::shared_ptr<const TFileHandle> handle; // made when a handler first asks for one
    const std::string prefix = DirectoryPrefix(directory);
    const std::size_t longest = LongestPath();
    std::string path;
    TDirectoryEntry entry;
    while (listing.Next(entry)) {
        bool isDirectory = entry.IsDirectory;
        std::optional<TFollowedLink> link;
        if (entry.Kind == TEntryKind::Link) {
            // A link counts as what it points to, one refused as what it would lead to where
            // that is known; a dangling one is a file.
            link.emplace(FollowLink(listed, entry.Name));
            isDirectory =
                link->Verdict != TLinkVerdict::Failed && link->Info.Kind == TFileKind::Directory;
            if (!isDirectory) {
                link.reset();
            }
        }
        if (isDirectory && entry.Name.front() == '.' && !FEnterHidden) {
            continue;
        }
        if (!isDirectory && !OnFileFound) {
            continue;
        }
        path.assign(prefix).append(entry.Name);
        if (FExcludes &&
            FExcludes->Excluded(GlobPath(std::string_view(path).substr(walk.RootPrefix)),
                                isDirectory)) {
            continue;
        }
        if (path.size() > longest) {
            // Longer than any path the system takes: passed over, never the end of the walk.
            if (OnPathTooLong) {
                OnPathTooLong(this, path);
            }
            continue;
        }
        if (!isDirectory) {
            const TFoundFileScope found(FFoundDirectory, FFoundName, FFoundKind, FFoundHandle,
                                        listed, entry.Name, entry.Kind, handle);
            OnFileFound(this, path);
            continue;
        }
        TFileHandle sub;
        if (OpenSubdirectory(walk, listed, entry.Name, link ? &*link : nullptr, path,
                             self.Stamp.Device, sub)) {
            ScanDirectory(walk, path, std::move(sub));
        }
    }
}

void TDiskScan::ReportGivenFiles(const std::vector<std::string>& paths) {
    const std::size_t longest = LongestPath();
    std::string directory;
    bool opened = false;
    TFileHandle listed;
    TSystemError openFailure;
    std::shared_ptr<const TFileHandle> handle;
    std::string name;
    for (const std::string& path : paths) {
        if (FExcludes && FExcludes->ExcludedWithParents(GlobPath(path))) {
            continue;
        }
        const TPathParts parts = SplitPath(path);
        // A bare name lies in the working directory.
        const std::string_view in = parts.Directory.empty() && !path.starts_with('/')
                                        ? std::string_view(".")
                                        : parts.Directory;
        if (!opened || in != directory) {
            directory = in;
            opened = true;
            handle.reset();
            // The user's own choice, as a start directory is: a link there is followed.
            listed = OpenDirectory(directory);
            openFailure = listed.Valid() ? TSystemError{} : LastError();
            DoDirFound(directory);
            if (ProcessMessages) {
                ProcessMessages();
            }
        }
        if (path.size() > longest) {
            if (OnPathTooLong) {
                OnPathTooLong(this, path);
            }
            continue;
        }
        if (!listed.Valid()) {
            throw EFOpenError(path, openFailure.Text(), openFailure);
        }
        if (!OnFileFound) {
            continue;
        }
        name.assign(parts.Name);
        // What the name is, not followed: a link is judged when the file is opened, anything
        // but a regular file is never opened.
        TEntryKind kind = TEntryKind::Unknown;
        TFileInfo info;
        if (InfoAt(listed, name, info)) {
            kind = info.Kind == TFileKind::Regular ? TEntryKind::Regular
                   : info.Kind == TFileKind::Link  ? TEntryKind::Link
                                                   : TEntryKind::Other;
        }
        const TFoundFileScope found(FFoundDirectory, FFoundName, FFoundKind, FFoundHandle, listed,
                                    name, kind, handle);
        OnFileFound(this, path);
    }
}
