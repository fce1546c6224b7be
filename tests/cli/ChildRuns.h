#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "batch/JournalStore.h"
#include "cli/CliBatch.h"
#include "cli/JournalCommands.h"
#include "platform/CodePage.h"
#include "platform/WriteFaults.h"
#include "tests/common/TempDir.h"

// A batch or an undo run in a child process with faults in its writes, so that a test can end
// it (with SIGKILL) or fail it at a chosen step. Answers the child's wait status.

// fail: called before each write step (each write request of chunk bytes at most); a
// non-zero answer is the errno the step fails with.
using TStepFault = std::function<int(TWriteStep step)>;

// A fault that kills the process at the nth step of kind.
inline TStepFault KillAt(TWriteStep kind, int nth) {
    return [kind, nth, seen = 0](TWriteStep step) mutable {
        if (step == kind && ++seen == nth) {
            ::raise(SIGKILL);
        }
        return 0;
    };
}

inline int InChild(const std::function<void()>& body, const TStepFault& fail, std::size_t chunk) {
    const pid_t child = ::fork();
    if (child == 0) {
        TWriteFaults faults;
        faults.MaxWriteChunk = chunk;
        faults.Fail = fail;
        const TScopedWriteFaults scoped(faults);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The batch search -> replace over dir/site, one file at a time, its journal in dir/state.
inline int BatchInChild(const TTempDir& dir, const TStepFault& fail,
                        std::size_t chunk = static_cast<std::size_t>(-1),
                        const std::string& search = "foo", const std::string& replace = "bar") {
    return InChild(
        [&] {
            TCliBatch::TOptions options;
            options.Rules.Pairs[0] = {search, replace};
            options.Rules.Filters[0] = ".html";
            options.Output = std::fopen("/dev/null", "w");
            options.Reports = options.Output;
            const TJournalStore journal(dir / "state/zeroraz", true);
            options.Journal = &journal;
            TCliBatch batch(std::move(options), TCodePage::FromLocale());
            batch.Run(dir / "site");
        },
        fail, chunk);
}

// --undo of the newest batch, its journal in dir/state.
inline int UndoInChild(const TTempDir& dir, const TStepFault& fail,
                       std::size_t chunk = static_cast<std::size_t>(-1)) {
    return InChild(
        [&] {
            ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
            std::FILE* null = std::fopen("/dev/null", "w");
            UndoCommand({}, false, false, null, null);
        },
        fail, chunk);
}
