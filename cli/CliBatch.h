#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "batch/BatchStep.h"
#include "batch/JournalStore.h"
#include "cli/CliErrors.h"
#include "cli/ParallelFiles.h"
#include "cli/ProgressLine.h"
#include "scan/DiskScan.h"
#include "text/StringList.h"

class TCodePage;

// Batches from the command line, each run as the window's Directory button runs one: every
// file below the directory whose path holds a filter is loaded, the pairs are applied and
// the file is written back when a search text occurred. A file passed over is reported and
// counted, and the batch goes on; a file that cannot be read ends it.
class TCliBatch {
public:
    struct TOptions {
        TBatchRules Rules;
        bool DryRun = false;
        // No report of each file passed over; the count still tells.
        bool Quiet = false;
        // Each listed path as its bytes, ended by NUL (for xargs -0); otherwise ended by a
        // line break and quoted where it would not be one line (ShellQuote.h).
        bool NullEnded = false;
        // Where each path written back goes, and where the reports and the summary go.
        std::FILE* Output = stdout;
        std::FILE* Reports = stderr;
        // The terminal that shows the progress line (the one Reports goes to), or none.
        std::FILE* Progress = nullptr;
        // In a dry run: each file that would be written back shown as a unified diff, its
        // lines converted from the batch's code page into Terminal's, coloured with Colour.
        bool Diff = false;
        bool Colour = false;
        const TCodePage* Terminal = nullptr;
        // How many files are handled at once: 1 handles them one after the other, as the
        // window does; more read, pass and write them on that many threads, with the same
        // output in the same order.
        unsigned Jobs = 1;
        // Where each batch's journal goes (none when null, and in a dry run) and how many are
        // kept.
        const TJournalStore* Journal = nullptr;
        TJournalLimits JournalLimits;
    };

    TCliBatch(TOptions options, const TCodePage& codePage);

    // Walks directory; the counts go on from earlier walks. Raises EBatchEnded when a file
    // that cannot be read, or a path that cannot be listed on Output, ends the walk,
    // EInterrupted when a signal asked for the end (between two files), and std::bad_alloc
    // when memory ran out.
    void Run(const std::string& directory);

    long long WrittenCount() const { return FWrittenCount; }
    long long PassedOverCount() const { return FPassedOverCount; }
    long long DamagedCount() const { return FDamagedCount; }
    // The closing line: "12 files written back, 3 passed over" (in a dry run: "would be").
    std::string Summary() const;

private:
    void FileFound(const std::string& fileName);
    // A file the walk did not read (a link not followed, a path too long), reported in its
    // place.
    void PassOverUnread(const std::string& path, TPassOverReason reason);
    void StopIfInterrupted();
    // What became of one file, as the user sees it: listed, shown, reported, counted.
    void Publish(const TFileReport& report, const std::string& path, const TStringList& lines);
    bool Decide(TParallelFiles::TPrepared& file);
    void Deliver(TParallelFiles::TPrepared& file);
    void List(const std::string& path);
    // Whether what was listed went out; the failure of a listing, naming the first path that
    // may not have.
    bool Flushed();
    EBatchEnded ListingFailure(int error) const;
    void ShowDiff(const std::string& path, const TStringList& lines);
    void ReportPassedOver(const TFileReport& report, const std::string& path);

    TOptions FOptions;
    const TCodePage& FCodePage;
    TBatchStep FStep;
    TDiskScan FScan;
    TStringList FLines;
    std::unique_ptr<TParallelFiles> FParallel;
    TProgressLine FProgress;
    bool FOutputOnTerminal;
    long long FWrittenCount = 0;
    long long FPassedOverCount = 0;
    long long FDamagedCount = 0;
    bool FJournalFailureTold = false;
    // Paths listed since the output was last flushed, and the first of them.
    static constexpr int kPathsPerFlush = 64;
    int FListedUnflushed = 0;
    std::string FUnflushed;
};
