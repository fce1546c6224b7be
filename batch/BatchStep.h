#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/WholeFile.h"
#include "text/Filter.h"
#include "text/Replace.h"

class TBatchJournal;
class TBatchMatching;
class TCodePage;
class TStringList;
struct TPageRules;

// The rules of one batch: the pairs applied to every line and the filters a path must hold.
struct TBatchRules {
    TReplacePairs Pairs;
    TFileFilters Filters;
    // Every file takes part, whatever its path holds (files named to the command line).
    bool Unfiltered = false;
    // The command line's matching modes: where given, they take the place of Pairs (which then
    // hold their first four pairs, for the journal's rule fields), and the code page each page
    // is read in is theirs.
    std::shared_ptr<const TBatchMatching> Matching = nullptr;
};

// What became of one file the walk reported.
enum class TFileOutcome {
    NotMatched, // no filter occurs in its path: it was not read
    Unchanged,  // read, and no search text occurs in it
    Written,    // written back (in a dry run: would be)
    PassedOver, // a search text occurs, but the file was left as it was (see the reason)
    Repeated,   // already written back in this batch, reached again by another path
    Stopped,    // left as it was: the batch was asked to stop before it was written
    Damaged,    // a write failed and not even the former content could be put back: the file
                // is neither old nor new, and its journal record keeps the former content
};

enum class TPassOverReason {
    None,
    ReadOnly,           // none of its write bits is set
    ReadOnlyMount,      // its filesystem is mounted read-only
    Immutable,          // marked immutable or append-only
    NoSpace,            // no room on the disk (or in the quota) for the new content
    TooLarge,           // the new content exceeds the file-size limit
    Changed,            // changed by someone else since (or while) it was read
    LinkNotFollowed,    // reached through a symbolic link the batch does not follow
    NotRegular,         // a FIFO, socket or device: never opened
    TooLargeToRead,     // larger than half the machine's memory: never read
    PathTooLong,        // its path is longer than the system takes
    HeldNul,            // binary: its lines lack what followed the NUL byte
    NotJournalled,      // its former content could not be kept to undo the batch
    OutOfMemory,        // memory ran out in the pass
    RulesNotInCodePage, // a text of the rules has no form in the page's code page (Message)
    MatchLimit,         // the regular expression library gave up on the page (Message)
    Failed,             // the pass or the write-back failed otherwise (Message tells how)
};

struct TFileReport {
    TFileOutcome Outcome = TFileOutcome::NotMatched;
    TPassOverReason Reason = TPassOverReason::None;
    std::string Message;
    // In the matching modes: the code page the file was read in, and the rules it was passed
    // with (owned by the batch's rules).
    const TPageRules* Page = nullptr;
};

// Where the walk found a file: its full path, and where the scanner can tell, the open
// directory that lists it, its name there and what the listing says it is, so that it is
// opened without the whole path being looked up again (no directory: open by the path).
struct TFoundFile {
    const std::string& Path;
    const TFileHandle* Directory = nullptr;
    const std::string* Name = nullptr;
    TEntryKind Kind = TEntryKind::Unknown;
    // A descriptor of that directory the loaded file may keep, shared by its files.
    std::shared_ptr<const TFileHandle> DirectoryHandle = nullptr;
    // Decides with the file's size whether it is read now (ReadWholeFileAt).
    const TReadAdmission* Admission = nullptr;
};

// The handling of one file of a batch, the same for the window and the command line. A file
// goes through three steps: the filter test (Matches), the load (Load), and the pass with its
// write-back (Rewrite). The load is not guarded: a file that cannot be read raises
// EFOpenError, which ends the batch. Every failure inside the pass and the write-back is
// caught here and reported; the file is then as it was before. Within one batch a file is
// written at most once, however many paths lead to it.
class TBatchStep {
public:
    // dryRun: the pass decides what would be written, and nothing is; with passInDryRun the
    // lines hold what would be written afterwards (for a preview), else they are not changed.
    TBatchStep(const TCodePage& codePage, bool dryRun = false, bool passInDryRun = false)
        : FCodePage(codePage), FDryRun(dryRun), FPassInDryRun(passInDryRun) {}

    // A new batch: the files of the one before may be written again. With journal, every
    // file is recorded there before it is written back, and not written when it cannot be.
    void BeginBatch(TBatchJournal* journal = nullptr) {
        const std::lock_guard<std::mutex> locked(FWrittenLock);
        FWritten.clear();
        FProduced.clear();
        FJournal = journal;
    }
    void EndBatch() { FJournal = nullptr; }

    // Whether the file takes part in the batch: a filter occurs in its path, and it is not
    // one of the temporary files that writing back makes for a moment.
    static bool Matches(std::string_view path, const TFileFilters& filters);
    // The same for filters that are text of the batch's code page, looked for in path as the
    // system spells paths (PathSpelling, PathText.h). Called on the walk's thread.
    bool TakesPart(std::string_view path, const TFileFilters& filters) const;
    // The same for a batch's rules: with Unfiltered every file but the temporary ones.
    bool TakesPart(std::string_view path, const TBatchRules& rules) const;
    // Empties lines and loads the file into it. Raises EFOpenError.
    static void Load(TStringList& lines, const TFoundFile& file);
    // The pairs on every line, and the lines saved over the file at path when a search text
    // occurred. Never raises. It is Prepare, Claim and Commit below, one after the other.
    // rules, when given, are the whole rule set the pairs come from, for the journal (the
    // batch's own, as its index keeps them, when none are given).
    TFileReport Rewrite(TStringList& lines, const std::string& path, const TReplacePairs& pairs,
                        const TBatchRules* rules = nullptr) noexcept;
    // The same with the whole rules of a batch: their pairs, or their matching modes.
    TFileReport Rewrite(TStringList& lines, const std::string& path,
                        const TBatchRules& rules) noexcept;

    // The three steps for one file: Matches, Load and Rewrite. Raises EFOpenError.
    TFileReport Handle(TStringList& lines, const TFoundFile& file, const TBatchRules& rules);

    // The phases of Rewrite, for batches that handle several files at once. Prepare runs
    // the pass and answers Written for a file to be written back (in a dry run: would be)
    // or what else became of it; Claim, called in walk order for each file to be written,
    // answers whether it is the first path of this batch to that file (else it is Repeated);
    // Commit writes a claimed file back (with its journal record). Prepare and Commit may
    // run on several threads at once; none of them raises.
    TFileReport Prepare(TStringList& lines, const std::string& path,
                        const TReplacePairs& pairs) const noexcept;
    // The same with the whole rules of a batch: their pairs, or their matching modes.
    TFileReport Prepare(TStringList& lines, const std::string& path,
                        const TBatchRules& rules) const noexcept;
    bool Claim(const TStringList& lines);
    // The same for the file of that stamp (where the lines are gone already).
    bool Claim(const TFileStamp& file);
    TFileReport Commit(TStringList& lines, const std::string& path,
                       const TBatchRules* rules = nullptr) noexcept;
    // Commit for several claimed files at once: their journal records go in one write.
    struct TCommitItem {
        TStringList* Lines;
        const std::string* Path;
        const TBatchRules* Rules = nullptr;
        // In the matching modes, what Prepare reported: the journal records its rules, and
        // the file's report keeps it.
        const TPageRules* Page = nullptr;
    };
    // stopBefore, asked before each file is written, ends the writing there: that file and
    // those after it are left as they were (Stopped).
    std::vector<TFileReport> CommitAll(const std::vector<TCommitItem>& files,
                                       const std::function<bool()>& stopBefore = {}) noexcept;

private:
    using TFileId = std::pair<std::uint64_t, std::uint64_t>; // device, inode

    // One claimed file written back with text, its journal record (0: none) told of how it
    // went.
    TFileReport WriteOne(const TCommitItem& file, std::string_view text,
                         std::uint32_t record) noexcept;

    template <class F> static TFileReport Guarded(F&& phase) noexcept;
    TFileReport PrepareUnguarded(TStringList& lines, const std::string& path,
                                 const TReplacePairs& pairs, const TBatchMatching* matching) const;
    // After a pass that changed the lines: whether the file is to be written back, or why not.
    TFileReport WriteBackVerdict(const TStringList& lines, const std::string& path) const;
    // The matching modes' pass over the loaded text into lines; whether it changed anything.
    // report tells the page read, and why a page is passed over before its pass.
    bool PassMatching(TStringList& lines, const TBatchMatching& matching,
                      TFileReport& report) const;
    bool IsWritten(const TStringList& lines) const;
    // After a write that left written where loaded was (a new file where it was put in place
    // of the old one).
    void Remember(const TFileStamp& written, const TFileStamp& loaded);
    bool IsProduced(const TStringList& lines) const;

    const TCodePage& FCodePage;
    bool FDryRun;
    bool FPassInDryRun;
    mutable std::mutex FWrittenLock;
    std::set<TFileId> FWritten;
    std::set<TFileId> FProduced; // files a write of this batch made in place of others
    TBatchJournal* FJournal = nullptr;
    // The filters last asked about, and as paths spell them.
    mutable std::mutex FFiltersLock;
    mutable TFileFilters FFilters;
    mutable TFileFilters FPathFilters;
};
