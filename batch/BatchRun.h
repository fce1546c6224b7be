#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchStep.h"
#include "batch/JournalStore.h"
#include "text/StringList.h"

class TBatchJournal;
class TCodePage;
class TDiskScan;
class TParallelFiles;

// What a front end (the window, the command line) is told of a batch as it runs, and asked.
class TBatchSink {
public:
    virtual ~TBatchSink() = default;
    // A directory is entered, the one the walk starts from included.
    virtual void DirectoryEntered(const std::string& directory) { static_cast<void>(directory); }
    // The batch is done with a file that took part (its report tells what became of it), in
    // walk order; lines hold it as the pass left it, or nothing for a file that was not read.
    // What this raises ends the batch (a listing that cannot be written, say).
    virtual void FileDone(const std::string& path, const TFileReport& report,
                          const TStringList& lines) = 0;
    // The walk ended; what this raises still ends the batch early (a listing that could not
    // be flushed, say).
    virtual void WalkEnded() {}
    // Asked between files, on any thread: a signal's number ends the batch there
    // (EInterrupted), 0 goes on.
    virtual int StopRequested() { return 0; }
};

struct TBatchRunOptions {
    // Nothing is written; with PassInDryRun the lines the sink is given hold what would be.
    bool DryRun = false;
    bool PassInDryRun = false;
    // Files read, passed and written at once: 1 handles one after the other, as the window
    // does; more use that many threads, with the same results in the same order.
    unsigned Jobs = 1;
    // Where the journal goes (none without a store, and in a dry run); how many are kept is
    // read from the settings file of that name (a bare name lies in the configuration
    // directory).
    const TJournalStore* Journal = nullptr;
    std::string SettingsFile;
};

// One batch: the journal set up and closed, the files of a walk handled (one after the other
// or on several threads), the counts kept, and every file's end told to the sink. The window
// runs it through its own handlers (Begin, Step, End); the command line hands it its scanner
// (Run).
class TBatchRun {
public:
    TBatchRun(const TCodePage& codePage, TBatchRunOptions options, TBatchSink& sink);
    ~TBatchRun();
    TBatchRun(const TBatchRun&) = delete;
    TBatchRun& operator=(const TBatchRun&) = delete;

    // A batch over directory with rules (those its index keeps; the window may change them
    // from file to file), its journal made with its first record. Each file then goes through
    // Step(), which records it.
    void Begin(const std::string& directory, const TBatchRules& rules);
    TBatchStep& Step() { return FStep; }
    // Counts a file's end and tells the sink of it.
    void Done(const std::string& path, const TFileReport& report, const TStringList& lines);
    // Ends the batch: complete, or ended early for the reason given.
    void End(const std::string& endedEarly = {});

    // The whole batch over directory, walked by scan (whose events it binds): Begin, every
    // file, End. Raises EFOpenError at a file that cannot be read, EInterrupted when the sink
    // asks to stop, std::bad_alloc when memory runs out, and what the sink raises; the batch
    // is ended then, recorded as ended early.
    void Run(TDiskScan& scan, const std::string& directory, const TBatchRules& rules);
    // The same over the files named, in the order given, each handled as if its directory had
    // been walked and it alone found there (scan reports them); the index names the working
    // directory, and the journal each file's own directory as where it was reached from.
    void RunFiles(TDiskScan& scan, std::vector<std::string> files, const TBatchRules& rules);

    long long WrittenCount() const { return FWritten; }
    long long PassedOverCount() const { return FPassedOver; }
    long long DamagedCount() const { return FDamaged; }

private:
    void BeginBatch(const std::string& directory, const TBatchRules& rules, bool givenFiles);
    // Binds scan's events and runs it (a batch begun), then ends the batch.
    void Walk(TDiskScan& scan, const TBatchRules& rules);
    void FileFound(TDiskScan& scan, const std::string& path, const TBatchRules& rules);
    void KnownWithoutReading(const std::string& path, TPassOverReason reason);
    void StopIfAsked();

    const TCodePage& FCodePage;
    TBatchRunOptions FOptions;
    TBatchSink& FSink;
    TBatchStep FStep;
    std::unique_ptr<TBatchJournal> FJournal;
    std::unique_ptr<TParallelFiles> FParallel;
    TStringList FLines;
    long long FWritten = 0;
    long long FPassedOver = 0;
    long long FDamaged = 0;
};

// What ended a batch early, in a few words, as its journal keeps it.
std::string EndingOf(const std::exception_ptr& failure);
