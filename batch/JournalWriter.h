#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchStep.h"
#include "batch/JournalAppender.h"
#include "batch/JournalIndex.h"
#include "batch/JournalStore.h"
#include "platform/FileStamp.h"

struct TFileContent;

// The journal of the batch being run, so that it can be taken back: before a file's first byte
// changes, its record (its former content, what it was, what the write will make of it) stands
// whole in the journal; after, a note says whether it was written. The journal and its index
// are made with the first record, and the journal stays locked while the batch runs. Its
// records may come from several threads at once.
//
// The journal takes no fsync per file: a kill loses nothing of it, but a power loss can lose
// its last records together with the last writes of the files themselves, which the system
// had not yet put on the disk either.
class TBatchJournal {
public:
    TBatchJournal(const TJournalStore& store, TBatchIndex index, TJournalLimits limits);
    ~TBatchJournal();
    TBatchJournal(const TBatchJournal&) = delete;
    TBatchJournal& operator=(const TBatchJournal&) = delete;

    // One file to record: its path, the file as read, what it will hold, and the rules it was
    // passed with (the batch's own, as its index tells, when none are given). Where they differ
    // from those of the file before, they are recorded too, so that an undo works out what
    // each file was written with.
    struct TRecordRequest {
        const std::string* Path;
        const TFileContent* Loaded;
        std::string_view NewContent;
        const TBatchRules* Rules = nullptr;
        // The rules as recorded, where the caller has them so (they take Rules' place).
        const TRecordedRules* Recorded = nullptr;
    };
    // Before the files are written back: appends their records in one write and answers the
    // first one's number, the others following it in order. 0 when they could not be made
    // whole (why tells why): the files must then not be written.
    std::uint32_t RecordBefore(const std::vector<TRecordRequest>& files, std::string& why);
    // Right before a write puts a new file in the place of the file of record: that file's
    // identity, so that an undo knows it for the batch's. False when it could not be recorded:
    // the new file must then not be put in place.
    bool RecordExchange(std::uint32_t record, const TFileStamp& newFile);
    // After the write of record: written (now what written says), not written after all
    // (nothing of it changed), or damaged (neither old nor new, now as stamped).
    void RecordWritten(std::uint32_t record, const TFileStamp& written);
    void RecordNotWritten(std::uint32_t record);
    void RecordDamaged(std::uint32_t record, const TFileStamp& now);
    // Ends the batch: complete, or where endedEarly tells why, ended early. Its index tells
    // how many files it wrote.
    void Close(const std::string& endedEarly = {});

    const TBatchIndex& Index() const { return FIndex; }

private:
    bool Open(std::string& why);
    // The path as an undo from any directory finds it again.
    std::string Absolute(const std::string& path) const;
    // How much of path (absolute) is the directory the walk started from.
    std::uint32_t RootLength(const std::string& path) const;
    // Which directory the root of path is (device and inode), looked at once per root.
    TFileStamp RootIdentity(const std::string& root);

    const TJournalStore& FStore;
    std::string FWorkingDirectory;
    TBatchIndex FIndex;
    TJournalLimits FLimits;
    std::mutex FLock; // opening, the rule sets and the numbering
    TJournalAppender FAppender;
    std::uint32_t FSequence = 0;
    // Every rule set recorded so far, by number (0: the index's), and the number of those of
    // the files recorded last. A set met again is named by its number, not recorded again.
    std::vector<TRecordedRules> FRuleSets;
    std::uint32_t FRuleSet = 0;
    std::string FRootPath;
    TFileStamp FRootIdentity;
    std::mutex FCountLock;
    long long FWritten = 0;
    bool FTried = false;
    bool FClosed = false;
    std::string FFailure;
};
