#include "batch/ParallelFiles.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/Processes.h"

namespace {

// Files handed to a worker at once, at most: enough that the hand-over costs little, few
// enough that every worker has some in a small tree.
constexpr std::size_t kRunLength = 128;
constexpr int kWalkingThread = -1;

// Handles a held file may take: its own, its directory's, and one more while it is written.
constexpr std::size_t kHandlesPerFile = 3;
// Besides: the walk's directories, the journal, the standard streams.
constexpr std::size_t kHandlesKept = 64;

} // namespace

TParallelFiles::TParallelFiles(TBatchStep& step, const TBatchRules& rules, unsigned jobs,
                               TLimits limits, bool keepWritten, TDecide decide, TPublish publish,
                               TStopRequested stopRequested)
    : FStep(step), FRules(rules), FLimits(limits), FKeepWritten(keepWritten),
      FDecide(std::move(decide)), FPublish(std::move(publish)),
      FStopRequested(std::move(stopRequested)) {
    // In a process with several threads, every growth of the table of open files waits for the
    // kernel's readers of the old table: grown now, while the process has one thread, to what
    // the batch may hold.
    GrowHandleTable(FLimits.Files * kHandlesPerFile + kHandlesKept);
    // The walking thread is one of the jobs: it reads and writes runs too while it waits, so
    // the batch goes on with fewer workers where the system gives no more threads.
    for (unsigned i = 1; i < std::max(jobs, 2u); ++i) {
        try {
            FWorkers.emplace_back([this, i] { Work(static_cast<int>(i)); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

TParallelFiles::~TParallelFiles() {
    Stop();
}

TParallelFiles::TLimits TParallelFiles::DefaultLimits(unsigned jobs) {
    std::size_t files = std::max<std::size_t>(256, std::size_t{4} * kRunLength * jobs);
    // What is held stays well inside the handles the process may open.
    const std::size_t open = RaiseOpenFileLimit();
    const std::size_t room = open > 2 * kHandlesKept ? (open - kHandlesKept) / kHandlesPerFile
                                                     : kHandlesKept / kHandlesPerFile;
    files = std::min(files, room);
    // Runs short enough that every job has some within what may be held.
    const std::size_t run =
        std::clamp<std::size_t>(files / (4 * std::max(jobs, 1u)), 1, kRunLength);
    return {files, std::uint64_t{64} << 20, run};
}

void TParallelFiles::Stop() noexcept {
    {
        const std::lock_guard<std::mutex> locked(FLock);
        FStopping = true;
    }
    FWork.notify_all();
    FRoom.notify_all();
    for (std::thread& worker : FWorkers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    FWorkers.clear();
}

TParallelFiles::TRun* TParallelFiles::WorkFor(bool& write, int self) {
    // Writing first: it lets the oldest files be published and their memory go. A thread
    // writes the runs it read itself where it can: their bytes are still in its cache.
    TRun* other = nullptr;
    for (TRun& run : FRuns) {
        if (run.Stage == TStage::Writing) {
            if (run.Reader == self) {
                write = true;
                return &run;
            }
            other = other != nullptr ? other : &run;
        }
    }
    for (TRun& run : FRuns) {
        if (run.Stage == TStage::Sent) {
            write = false;
            run.Reader = self;
            return &run;
        }
    }
    write = other != nullptr;
    return other;
}

void TParallelFiles::Work(int self) {
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
        TRun* run = nullptr;
        bool write = false;
        FWork.wait(lock, [&] { return FStopping || (run = WorkFor(write, self)) != nullptr; });
        if (FStopping) {
            return;
        }
        // A write under way goes on to its end even when the batch stops meanwhile.
        Take(lock, *run, write, false);
        FProgress.notify_one();
    }
}

void TParallelFiles::Hold(TPrepared& file, std::uint64_t size) {
    const std::uint64_t held = FBytes += size;
    file.Held = size;
    std::uint64_t peak = FPeak.load();
    while (held > peak && !FPeak.compare_exchange_weak(peak, held)) {
    }
}

bool TParallelFiles::Admit(TPrepared& file, TRun& run, std::uint64_t size, bool walking) {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        if (FBytes.load() + size <= FLimits.Bytes) {
            Hold(file, size);
            return true;
        }
        // The oldest run never waits for room (only runs after it make room), nor does the
        // walking thread: what does not fit is read in its turn.
        if (walking || &FRuns.front() == &run) {
            return false;
        }
        FRoom.wait(lock);
    }
    return false;
}

void TParallelFiles::Release(TPrepared& file) {
    if (file.Held == 0) {
        return;
    }
    {
        // Under the lock, so that a worker about to wait for room does not miss it.
        const std::lock_guard<std::mutex> locked(FLock);
        FBytes -= file.Held;
        file.Held = 0;
    }
    FRoom.notify_all();
}

void TParallelFiles::Prepare(TSlot& slot, TRun& run, bool walking, bool alone) {
    if (slot.Known) {
        return;
    }
    TPrepared& result = slot.Result;
    result.Path = slot.File.Path;
    if (const int signal = FStopRequested()) {
        result.Interrupted = signal; // not read: the batch ends before it
        return;
    }
    const TReadAdmission admission = [&](std::uint64_t size) {
        if (alone) {
            Hold(result, size);
            return true;
        }
        return Admit(result, run, size, walking);
    };
    try {
        result.Lines = std::make_unique<TStringList>();
        TBatchStep::Load(*result.Lines, {slot.File.Path, slot.File.Directory.get(), &slot.File.Name,
                                         slot.File.Kind, slot.File.Directory, &admission});
        if (result.Lines->Loaded().Problem == TReadProblem::Deferred) {
            result.Deferred = true;
            result.Lines.reset();
            return;
        }
        result.Stamp = result.Lines->Loaded().Stamp;
        result.Report = FStep.Prepare(*result.Lines, slot.File.Path, FRules);
    } catch (const EFOpenError& failure) {
        result.Unreadable = true;
        result.Reason = failure.Reason();
    } catch (const std::bad_alloc&) {
        result.OutOfMemory = true;
    }
    result.OutOfMemory = result.OutOfMemory || result.Report.Reason == TPassOverReason::OutOfMemory;
    // Only a file still to be written (or shown) needs its lines and its descriptors later;
    // every other lets go of them here rather than on the walking thread.
    if (result.Lines && !(FKeepWritten && result.Report.Outcome == TFileOutcome::Written)) {
        Release(result);
        result.Lines.reset();
    }
}

bool TParallelFiles::DecideAlone(TSlot& slot, TRun& run) {
    TPrepared& file = slot.Result;
    file.Deferred = false;
    Prepare(slot, run, true, true);
    if (!FDecide(file)) {
        return false;
    }
    if (file.Commit && file.Lines) {
        std::vector<TFileReport> reports =
            FStep.CommitAll({{file.Lines.get(), &file.Path, nullptr, file.Report.Page}},
                            [this] { return FStopRequested() != 0; });
        if (reports[0].Outcome == TFileOutcome::Stopped) {
            file.Interrupted = FStopRequested();
        }
        file.Report = std::move(reports[0]);
    }
    // Shown (a dry run's diff) from its lines when published; otherwise done with.
    if (file.Lines &&
        !(FKeepWritten && file.Report.Outcome == TFileOutcome::Written && !file.Commit)) {
        Release(file);
        file.Lines.reset();
    }
    return true;
}

void TParallelFiles::WriteRun(TRun& run) {
    std::vector<TBatchStep::TCommitItem> items;
    std::vector<TPrepared*> files;
    for (TSlot& slot : run.Slots) {
        if (slot.Result.Commit && slot.Result.Lines) {
            items.push_back(
                {slot.Result.Lines.get(), &slot.Result.Path, nullptr, slot.Result.Report.Page});
            files.push_back(&slot.Result);
        }
    }
    // A signal stops the writing between two files, on every thread.
    std::vector<TFileReport> reports =
        FStep.CommitAll(items, [this] { return FStopRequested() != 0; });
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (reports[i].Outcome == TFileOutcome::Stopped) {
            files[i]->Interrupted = FStopRequested();
        }
        files[i]->Report = std::move(reports[i]);
        Release(*files[i]);
        files[i]->Lines.reset();
    }
}

template <class F> void TParallelFiles::EndingOnFailure(F&& body) {
    try {
        body();
    } catch (...) {
        Stop(); // the files being written are written whole; no other is begun
        throw;
    }
}

void TParallelFiles::Send() {
    if (FFilling.Slots.empty()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> locked(FLock);
        FHeld += FFilling.Slots.size();
        FRuns.push_back(std::move(FFilling));
    }
    FFilling = TRun();
    FWork.notify_one();
}

void TParallelFiles::Advance(bool wait) {
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
        // The first run not yet decided is decided once it is prepared, and so on in order.
        TRun* next = nullptr;
        for (TRun& run : FRuns) {
            if (run.Stage == TStage::Sent || run.Stage == TStage::Preparing) {
                break;
            }
            if (run.Stage == TStage::Prepared) {
                next = &run;
                break;
            }
        }
        if (next != nullptr && !FEnded) {
            next->Stage = TStage::Deciding;
            lock.unlock();
            bool writes = false;
            for (TSlot& slot : next->Slots) {
                if (FEnded) {
                    break;
                }
                if (!(slot.Result.Deferred ? DecideAlone(slot, *next) : FDecide(slot.Result))) {
                    FEnded = true;
                    next->Ends = true;
                }
                writes = writes || slot.Result.Commit;
            }
            lock.lock();
            next->Stage = writes ? TStage::Writing : TStage::Done;
            if (writes) {
                FWork.notify_one();
            }
            continue;
        }
        // After a file that ended the batch, the runs that were never decided go unseen.
        if (FEnded && !FRuns.empty() &&
            (FRuns.front().Stage == TStage::Sent || FRuns.front().Stage == TStage::Prepared)) {
            FHeld -= FRuns.front().Slots.size();
            for (TSlot& slot : FRuns.front().Slots) {
                FBytes -= slot.Result.Held;
                slot.Result.Held = 0;
            }
            FRuns.pop_front();
            FRoom.notify_all();
            continue;
        }
        if (!FRuns.empty() && FRuns.front().Stage == TStage::Done) {
            TRun run = std::move(FRuns.front());
            FRuns.pop_front();
            FHeld -= run.Slots.size();
            lock.unlock();
            FRoom.notify_all(); // a new oldest run may go on past the byte limit
            for (std::size_t i = 0; i < run.Slots.size(); ++i) {
                TPrepared& file = run.Slots[i].Result;
                try {
                    FPublish(file); // raises at a file that ends the batch
                } catch (...) {
                    WrittenIn(run, i + 1, FWrittenUnpublished);
                    throw;
                }
                Release(file);
                file.Lines.reset();
            }
            lock.lock();
            wait = false;
            continue;
        }
        if (!wait || FRuns.empty()) {
            return;
        }
        // Rather than wait, the walking thread does a run itself.
        if (!Help(lock, 0)) {
            FProgress.wait(lock);
        }
    }
}

bool TParallelFiles::Help(std::unique_lock<std::mutex>& lock, std::size_t leave) {
    // Runs to read are left to the workers while there are no more of them than leave.
    std::size_t unread = 0;
    for (const TRun& run : FRuns) {
        unread += run.Stage == TStage::Sent;
    }
    bool write = false;
    TRun* run = WorkFor(write, kWalkingThread);
    if (run == nullptr || (!write && unread <= leave)) {
        if (run != nullptr) {
            run->Reader = -2;
        }
        return false;
    }
    Take(lock, *run, write, true);
    return true;
}

void TParallelFiles::Take(std::unique_lock<std::mutex>& lock, TRun& run, bool write, bool walking) {
    run.Stage = write ? TStage::Committing : TStage::Preparing;
    lock.unlock();
    if (write) {
        WriteRun(run);
    } else {
        for (TSlot& slot : run.Slots) {
            Prepare(slot, run, walking);
        }
    }
    lock.lock();
    run.Stage = write ? TStage::Done : TStage::Prepared;
}

void TParallelFiles::Add(TFile file) {
    TSlot slot;
    slot.File = std::move(file);
    FFilling.Slots.push_back(std::move(slot));
    if (FFilling.Slots.size() < FLimits.Run) {
        return;
    }
    EndingOnFailure([&] {
        Send();
        Advance(false);
        {
            // The walk stays a few runs ahead of the workers; beyond that, it works too.
            std::unique_lock<std::mutex> lock(FLock);
            Help(lock, FWorkers.size() + 1);
        }
        Advance(false);
        // As far ahead as the walk may be: wait for the oldest runs.
        while (true) {
            {
                const std::lock_guard<std::mutex> locked(FLock);
                if (FRuns.empty() || (FHeld < FLimits.Files && FBytes.load() < FLimits.Bytes)) {
                    break;
                }
            }
            Advance(true);
        }
    });
}

void TParallelFiles::AddKnown(TPrepared known) {
    TSlot slot;
    slot.File.Path = known.Path;
    slot.Result = std::move(known);
    slot.Known = true;
    FFilling.Slots.push_back(std::move(slot));
    if (FFilling.Slots.size() >= FLimits.Run) {
        EndingOnFailure([&] {
            Send();
            Advance(false);
        });
    }
}

void TParallelFiles::WrittenIn(const TRun& run, std::size_t from, std::vector<std::string>& paths) {
    for (std::size_t i = from; i < run.Slots.size(); ++i) {
        const TPrepared& file = run.Slots[i].Result;
        if (file.Commit && file.Report.Outcome == TFileOutcome::Written) {
            paths.push_back(file.Path);
        }
    }
}

std::vector<std::string> TParallelFiles::Abandon() noexcept {
    Stop();
    std::vector<std::string> written = std::move(FWrittenUnpublished);
    try {
        for (const TRun& run : FRuns) {
            if (run.Stage == TStage::Done) {
                WrittenIn(run, 0, written);
            }
        }
    } catch (const std::bad_alloc&) {
        // What could not be gathered goes untold.
    }
    FRuns.clear();
    FWrittenUnpublished.clear();
    return written;
}

void TParallelFiles::Finish() {
    EndingOnFailure([&] {
        Send();
        while (true) {
            {
                const std::lock_guard<std::mutex> locked(FLock);
                if (FRuns.empty()) {
                    break;
                }
            }
            Advance(true);
        }
    });
    Stop();
}
