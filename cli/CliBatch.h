#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "batch/JournalStore.h"
#include "cli/CliErrors.h"
#include "cli/ProgressLine.h"
#include "scan/DiskScan.h"

class TCodePage;
class TStringList;

// Batches from the command line, each run as the window's Directory button runs one (the
// engine's TBatchRun); this shows them: each file written back listed on the output (or shown
// as a diff), each file passed over reported, a progress line on a terminal, and the count.
class TCliBatch : private TBatchSink {
public:
    struct TOptions {
        // The rules of the directories walked, and of the files named.
        TBatchRules Rules;
        TBatchRules NamedRules;
        // What the walks leave out, and whether they enter dot directories.
        std::shared_ptr<const TPathGlobs> Excludes;
        bool Hidden = false;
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
        // How many files are handled at once (TBatchRunOptions::Jobs).
        unsigned Jobs = 1;
        // Where each batch's journal goes (none when null, and in a dry run), and the settings
        // file that tells how many are kept.
        const TJournalStore* Journal = nullptr;
        std::string SettingsFile;
    };

    TCliBatch(TOptions options, const TCodePage& codePage);

    // Walks directory; the counts go on from earlier walks. Raises EBatchEnded when a file
    // that cannot be read, or a path that cannot be listed on Output, ends the walk,
    // EInterrupted when a signal asked for the end (between two files), and std::bad_alloc
    // when memory ran out.
    void Run(const std::string& directory);
    // The files named, as one batch: each handled as if its directory had been walked and it
    // alone found. Raises as Run does.
    void RunFiles(std::vector<std::string> files);

    // The closing line: "12 files written back, 3 passed over" (in a dry run: "would be").
    std::string Summary() const;
    // The files that held a search text but were not written back (passed over for a reason
    // that can be mended, or damaged): binary pages, links and devices are not among them.
    long long NotWrittenCount() const { return FNotWritten; }

private:
    // Runs a batch through run, with what ends it told as Run tells it.
    template <class F> void Ended(F&& run);
    void DirectoryEntered(const std::string& directory) override;
    void FileDone(const std::string& path, const TFileReport& report,
                  const TStringList& lines) override;
    void WalkEnded() override;
    int StopRequested() override;

    void List(const std::string& path);
    // Whether what was listed went out; the failure of a listing, naming the first path that
    // may not have.
    bool Flushed();
    EBatchEnded ListingFailure(int error) const;
    // The change of the file at path, its lines converted from the code page it was read in.
    void ShowDiff(const std::string& path, const TStringList& lines, const TCodePage& readIn);
    // A line on Reports, with the progress line out of its way.
    void Report(const std::string& line);
    void ReportPassedOver(const TFileReport& report, const std::string& path);

    TOptions FOptions;
    const TCodePage& FCodePage;
    TBatchRun FRun;
    TDiskScan FScan;
    TProgressLine FProgress;
    bool FOutputOnTerminal;
    bool FJournalFailureTold = false;
    long long FNotWritten = 0;
    // Paths listed since the output was last flushed, and the first of them.
    static constexpr int kPathsPerFlush = 64;
    int FListedUnflushed = 0;
    std::string FUnflushed;
};
