#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/FileHandle.h"
#include "platform/FollowLink.h"
#include "platform/WholeFile.h"
#include "scan/PathGlobs.h"

using TNotifyFilenameFoundEvent = std::function<void(TObject* Sender, const std::string& FileName)>;
using TNotifyDirectoryFoundEvent =
    std::function<void(TObject* Sender, const std::string& Directory)>;
using TNotifyScanFinishEvent = std::function<void(TObject* Sender)>;

// Walks one directory tree, or every fixed drive, depth first and pre-order, in the order
// the system lists entries, and reports every directory it enters and every file it meets.
// Directories whose name begins with "." are passed over. Links to directories are entered
// when every link on the way belongs to the user walking or to the owner of what it points
// to, and the directory does not lie on a kernel pseudo-filesystem (else OnLinkNotFollowed
// reports them); a directory entered before in the same walk (a link back up, or a second
// link to it) is reported but not entered again. Kernel pseudo-filesystems mounted below the
// start are never entered. Where asked, dot directories are entered too, and paths that
// patterns name (relative to the start) are left out: a directory is then not entered, a file
// not reported. Instead of a walk, it may report files it is given by name (SetGivenFiles).
// The walk runs synchronously inside Execute, on the calling thread,
// and lets pending window messages run once per directory through ProcessMessages. An
// exception from a handler ends the walk at every level and leaves Execute.
class TDiskScan : public TComponent {
public:
    TDiskScan() = default;
    virtual ~TDiskScan() = default;

    // The directory to walk, without a trailing "/" (the root "/" itself excepted). Empty
    // means every fixed drive. Not checked: a directory that cannot be listed has no entries.
    const std::string& StartDirectory() const { return FStartDirectory; }
    void SetStartDirectory(std::string directory) {
        FStartDirectory = std::move(directory);
        FGivenFiles.reset();
    }

    // Instead of a walk: the files at these paths, in this order, each reported as the walk of
    // its directory would report it had it found that file alone (the directory opened as
    // given, every link on the way followed, as a start directory is; a directory entered when
    // it differs from the one before). Patterns that leave out paths apply to each path as
    // given (without "./" first), and to each directory on it. A directory that cannot be
    // opened raises EFOpenError naming the file.
    void SetGivenFiles(std::vector<std::string> paths) {
        FGivenFiles = std::make_shared<std::vector<std::string>>(std::move(paths));
    }

    // Whether directories whose name begins with "." are entered (by default they are not).
    void SetEnterHidden(bool enter) { FEnterHidden = enter; }
    // Paths left out of the walk; none when null.
    void SetExcludes(std::shared_ptr<const TPathGlobs> excludes) {
        FExcludes = std::move(excludes);
    }

    TNotifyFilenameFoundEvent OnFileFound;
    TNotifyDirectoryFoundEvent OnDirFound;
    TNotifyScanFinishEvent OnScanFinish;
    // A link to a directory that the walk does not follow; with the path it was found at.
    TNotifyDirectoryFoundEvent OnLinkNotFollowed;
    // An entry whose full path would be longer than the system takes: it is passed over, and
    // reported here with that path.
    TNotifyFilenameFoundEvent OnPathTooLong;
    // Lets pending window messages run, once, right after each directory's OnDirFound.
    std::function<void()> ProcessMessages;

    // Walks from StartDirectory as it is at the call, then raises OnScanFinish. Always true.
    bool Execute();

    // Raises OnDirFound when it is bound; called once for every directory entered.
    virtual void DoDirFound(const std::string& Directory);

    // While OnFileFound runs: the open directory that lists the file, the file's name in
    // it and what the listing says it is, so that a handler can open the file without the
    // whole path being looked up again and never opens what is not a regular file. Null, an
    // empty name and Unknown at any other time.
    const TFileHandle* FoundFileDirectory() const { return FFoundDirectory; }
    const std::string& FoundFileName() const;
    TEntryKind FoundFileKind() const { return FFoundKind; }
    // A handle of that directory of the handler's own, one for all the files the directory
    // lists, made when it is first asked for; it stays open as long as it is held.
    std::shared_ptr<const TFileHandle> FoundFileDirectoryHandle();

private:
    struct TWalk;
    // Lists the open directory (invalid: one that cannot be listed) at path directory.
    void ScanDirectory(TWalk& walk, const std::string& directory, TFileHandle opened);
    // Opens the subdirectory name of directory, or where link is given the directory that link
    // leads to, into sub; whether the walk reports it (sub invalid: one that cannot be listed).
    bool OpenSubdirectory(const TWalk& walk, const TFileHandle& directory, const std::string& name,
                          TFollowedLink* link, const std::string& path, std::uint64_t parentDevice,
                          TFileHandle& sub);
    void ScanFixedDrives(TWalk& walk);
    void ReportGivenFiles(const std::vector<std::string>& paths);

    std::string FStartDirectory;
    std::shared_ptr<const std::vector<std::string>> FGivenFiles;
    bool FEnterHidden = false;
    std::shared_ptr<const TPathGlobs> FExcludes;
    const TFileHandle* FFoundDirectory = nullptr;
    const std::string* FFoundName = nullptr;
    TEntryKind FFoundKind = TEntryKind::Unknown;
    std::shared_ptr<const TFileHandle>* FFoundHandle = nullptr;
};
