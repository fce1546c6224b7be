#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FileStamp.h"
#include "platform/RuleLayout.h"

struct TBatchRules;
struct TFileContent;

// Every batch keeps a journal, so that it can be taken back: before a file is written back,
// its former content and what it was are appended; after, whether the write was made. A
// journal lies in the state directory (JournalDirectory), as BATCH.journal with a small
// index beside it, BATCH.index. Records are appended in order and checked by a checksum, so
// that a batch cut short (a kill, a power loss) still tells which files it had begun.
//
// The journal takes no fsync per file: a kill loses nothing of it, but a power loss can lose
// its last records together with the last writes of the files themselves, which the system
// had not yet put on the disk either.

// $XDG_STATE_HOME/zeroraz (else ~/.local/state/zeroraz).
std::string JournalDirectory();

// How many batches are kept, and how many bytes their journals may take together; beyond
// either, the oldest are dropped when a new batch begins to write.
struct TJournalLimits {
    std::size_t Batches = 30;
    std::uint64_t Bytes = std::uint64_t{1} << 30;
};

// What a batch's index tells.
struct TBatchIndex {
    std::string Id; // sorts in the order the batches began
    std::string Started;
    std::string Directory;
    std::string CodePage;
    // The rule fields by edit number (Rules[0] is Edit1), in the code page.
    std::array<std::string, kRuleFieldCount> Rules;
    // Files written; -1 where the batch did not end normally.
    long long Files = -1;
    enum class TState { Running, Complete, Undone } State = TState::Running;
};

// One file as the journal holds it.
struct TJournalEntry {
    std::string Path;
    TFileStamp Before;
    std::uint32_t Mode = 0;
    std::uint32_t Uid = 0;
    std::uint32_t Gid = 0;
    std::uint64_t NewSize = 0;
    std::uint32_t NewCrc = 0;
    // Where the former content lies in the journal file.
    std::uint64_t ContentOffset = 0;
    std::uint64_t ContentLength = 0;
    // Begun: the write had begun and no word of its end was recorded.
    enum class TState { Begun, Written, NotWritten } State = TState::Begun;
    TFileStamp After;
};

// The journal of the batch being run. Nothing is made on disk until the first record. Its
// records may come from several threads at once.
class TBatchJournal {
public:
    TBatchJournal(std::string directory, TBatchIndex index, TJournalLimits limits);
    ~TBatchJournal();
    TBatchJournal(const TBatchJournal&) = delete;
    TBatchJournal& operator=(const TBatchJournal&) = delete;

    // Before the file read as loaded is written back with newContent: appends its record
    // and answers its number. 0 when the record could not be made whole (why tells why):
    // the file must then not be written.
    std::uint32_t RecordBefore(const std::string& path, const TFileContent& loaded,
                               std::string_view newContent, std::string& why);
    // The same for several files at once, in one write: the first number, the others
    // following it in order; 0 when none could be made.
    struct TRecordRequest {
        const std::string* Path;
        const TFileContent* Loaded;
        std::string_view NewContent;
    };
    std::uint32_t RecordBefore(const std::vector<TRecordRequest>& files, std::string& why);
    // After the file of record: written (now what written says), or not. These short notes
    // go to the disk with the next record (or the batch's end): a batch killed before
    // then takes that file for one whose write had begun.
    void RecordWritten(std::uint32_t record, const TFileStamp& written);
    void RecordNotWritten(std::uint32_t record);
    // Ends the batch: its index tells how many files it wrote.
    void Close();

    const TBatchIndex& Index() const { return FIndex; }

private:
    bool Open(std::string& why);
    struct TOutgoing {
        char Type;
        std::uint32_t Sequence;
        std::string_view Fields;
        std::string_view Content;
    };
    // Appends the records with what is pending before them, in one write; false when that
    // fails (and nothing of them stands).
    bool Append(std::vector<TOutgoing> records);
    void AddPending(char type, std::uint32_t sequence, std::string_view fields);
    // The path as an undo from any directory finds it again.
    std::string Absolute(const std::string& path) const;

    std::string FDirectory;
    std::string FWorkingDirectory;
    TBatchIndex FIndex;
    TJournalLimits FLimits;
    std::mutex FLock; // the file and what is written to it
    TFd FFile;
    std::uint64_t FEnd = 0;
    std::uint64_t FAllocated = 0;
    // The notes that travel with the next write, and the count of files written: under a lock
    // of their own, so that a note waits for no other thread's write (FLock first when both).
    std::mutex FPendingLock;
    std::string FPending;
    std::uint32_t FSequence = 0;
    bool FTried = false;
    bool FClosed = false;
    std::string FFailure;
};

// The rule fields of rules by edit number, as an index keeps them, and the rules they hold.
std::array<std::string, kRuleFieldCount> RuleFieldTexts(const TBatchRules& rules);
TBatchRules RulesOfFieldTexts(const std::array<std::string, kRuleFieldCount>& texts);

// A new batch index with its id and start time, for directory and the rule fields.
TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage,
                          const std::array<std::string, kRuleFieldCount>& rules);

// The batches journalled in directory, newest first.
std::vector<TBatchIndex> ListBatches(const std::string& directory);

// The files of batch id, in the order they were written; the journal's end where it was cut
// short. Raises EFOpenError when the journal cannot be read.
std::vector<TJournalEntry> ReadJournal(const std::string& directory, const std::string& id);

// The former content of entry, read from the journal of batch id.
std::string FormerContent(const std::string& directory, const std::string& id,
                          const TJournalEntry& entry);

// Rewrites the index of a batch (after an undo, say). False when it cannot be written.
bool WriteBatchIndex(const std::string& directory, const TBatchIndex& index);
