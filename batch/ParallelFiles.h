#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/BatchStep.h"
#include "text/StringList.h"

// The files of one batch read, passed and written on several threads, while everything the
// user sees stays as a batch on one thread gives it. Each file goes through three stages:
// the workers read and pass it (TBatchStep::Prepare); the thread that walks decides it in walk
// order (Decide: what ends the batch, and of several paths to one file which is written);
// the workers write the files so decided (TBatchStep::Commit); and the walking thread is
// handed each file, done, in walk order (Publish). No file after one that ends the batch is
// written. Files go to the workers in runs of several, so that handing them over costs
// little beside reading them.
//
// The walk may run ahead of the workers, but only so far: at most Files files, and Bytes
// bytes of loaded content, are held at a time, and one page beyond: a page is read ahead only
// where it fits; one that does not is read in its turn in the walk, alone, and written at
// once, so that no size of pages makes the batch hold more. (A dry run that shows its changes
// keeps such a page until it is shown.)
class TParallelFiles {
public:
    struct TLimits {
        std::size_t Files;
        std::uint64_t Bytes;
        std::size_t Run; // files handed to a worker at once
    };

    struct TFile {
        std::string Path;
        std::shared_ptr<const TFileHandle> Directory;
        std::string Name;
        TEntryKind Kind;
    };

    // One file on its way.
    struct TPrepared {
        std::string Path;
        TFileReport Report;
        // A file that cannot be read, and why.
        bool Unreadable = false;
        bool OutOfMemory = false;
        std::string Reason;
        // What the file was when it was read (device and inode tell which file it is).
        TFileStamp Stamp;
        // The file's lines after the pass, for a file to be written (see keepWritten).
        std::unique_ptr<TStringList> Lines;
        // Decide sets it for a file to be written back; Interrupted, to the signal that ended
        // the batch before this file.
        bool Commit = false;
        int Interrupted = 0;
        // Not read ahead (it did not fit): read, passed and written in its turn, alone.
        bool Deferred = false;
        // Bytes of loaded content this file holds of the limit.
        std::uint64_t Held = 0;
    };
    // Decide: called in walk order, on the walking thread, for each prepared file; sets
    // Commit, or the report. Answers false for a file that ends the batch (nothing after it is
    // decided or written). Publish: called in walk order on the walking thread for each file
    // when it is done; what it raises ends the batch and comes out of Add or Finish.
    using TDecide = std::function<bool(TPrepared& file)>;
    using TPublish = std::function<void(TPrepared& file)>;

    // Asked on any thread between files: a signal's number stops the batch there.
    using TStopRequested = std::function<int()>;

    // keepWritten: a file to be written back (or, in a dry run, shown) keeps its lines.
    TParallelFiles(TBatchStep& step, const TBatchRules& rules, unsigned jobs, TLimits limits,
                   bool keepWritten, TDecide decide, TPublish publish,
                   TStopRequested stopRequested);
    // Stops the workers; a file being written is written whole first.
    ~TParallelFiles();
    TParallelFiles(const TParallelFiles&) = delete;
    TParallelFiles& operator=(const TParallelFiles&) = delete;

    // The next file of the walk. Waits while the walk is as far ahead as it may be, passing on
    // what is done meanwhile.
    void Add(TFile file);
    // A result known without reading (a link not followed), in its place in the walk.
    void AddKnown(TPrepared known);
    // Waits for every file added and publishes the rest.
    void Finish();
    // After a failure came out of Add or Finish: stops the workers (each finishes the file
    // it writes) and answers the paths, in walk order, of the files written back that were
    // never published.
    std::vector<std::string> Abandon() noexcept;

    static TLimits DefaultLimits(unsigned jobs);

    // The most bytes of loaded content held at once so far.
    std::uint64_t PeakBytes() const { return FPeak.load(); }

private:
    struct TSlot {
        TFile File;
        TPrepared Result;
        bool Known = false;
    };
    enum class TStage { Sent, Preparing, Prepared, Deciding, Writing, Committing, Done };
    struct TRun {
        std::vector<TSlot> Slots;
        TStage Stage = TStage::Sent;
        int Reader = -2;   // the thread that read it
        bool Ends = false; // a file of it ends the batch
    };

    void Work(int self);
    // walking: on the walking thread, which must never wait for room. alone: a file left for
    // its turn, read whatever it holds.
    void Prepare(TSlot& slot, TRun& run, bool walking, bool alone = false);
    // Whether a file of size bytes of run may be read now: it fits. Otherwise a worker waits for
    // room; the walking thread, and the oldest run, leave it for its turn.
    bool Admit(TPrepared& file, TRun& run, std::uint64_t size, bool walking);
    // Counts size bytes as held by file.
    void Hold(TPrepared& file, std::uint64_t size);
    // Lets go of the bytes file holds.
    void Release(TPrepared& file);
    // A file left for its turn: read, passed, decided and written now, alone; whether the batch
    // goes on after it.
    bool DecideAlone(TSlot& slot, TRun& run);
    void WriteRun(TRun& run);
    void Send();
    // Decides what is prepared and publishes what is done, from the front; with wait, waits
    // until something is.
    void Advance(bool wait);
    // The walking thread takes a run to read or write itself, when reading leaves more than
    // leave runs to the workers; whether it did. lock is held on entry and on return.
    bool Help(std::unique_lock<std::mutex>& lock, std::size_t leave);
    // Reads (prepares) or writes run, the lock let go meanwhile.
    void Take(std::unique_lock<std::mutex>& lock, TRun& run, bool write, bool walking);
    // Whether a worker has something to do: the run it takes (and whether to write it).
    TRun* WorkFor(bool& write, int self);
    template <class F> void EndingOnFailure(F&& body);
    void Stop() noexcept;
    // Adds to paths the files of run, from slot from on, that were written back.
    static void WrittenIn(const TRun& run, std::size_t from, std::vector<std::string>& paths);

    TBatchStep& FStep;
    const TBatchRules& FRules;
    const TLimits FLimits;
    const bool FKeepWritten;
    const TDecide FDecide;
    const TPublish FPublish;
    const TStopRequested FStopRequested;

    std::mutex FLock;
    std::condition_variable FWork;     // a run to prepare or to write, or the end
    std::condition_variable FProgress; // a run prepared or written
    std::condition_variable FRoom;     // bytes released, or a new oldest run
    std::deque<TRun> FRuns;            // sent, not yet published, in walk order
    TRun FFilling;                     // the run being filled
    std::size_t FHeld = 0;             // files sent and not yet published
    std::atomic<std::uint64_t> FBytes = 0;
    std::atomic<std::uint64_t> FPeak = 0;
    std::vector<std::string> FWrittenUnpublished; // of a run whose publishing was cut short
    bool FEnded = false; // a file ended the batch: nothing after it is decided
    bool FStopping = false;
    std::vector<std::thread> FWorkers;
};
