#pragma once

// The journal tests' batch: one pair ("old" -> "new" in .html pages) over dir/site, one file
// after the other, with its journal in dir/state.

#include <filesystem>
#include <string>

#include "batch/BatchStep.h"
#include "batch/JournalStore.h"
#include "batch/JournalWriter.h"
#include "tests/common/CodePages.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

inline TBatchRules Rules(const std::string& search = "old") {
    TBatchRules rules;
    rules.Pairs[0] = {search, "new"};
    rules.Filters[0] = ".html";
    return rules;
}

// One batch over dir/site with the journal in dir/state; answers the batch's index.
inline TBatchIndex RunBatch(const TTempDir& dir, TJournalLimits limits = {}) {
    const TJournalStore store(dir / "state", true);
    TBatchJournal journal(store, NewBatchIndex(dir / "site", "UTF-8", RuleFieldTexts(Rules())),
                          limits);
    TBatchStep step(Utf8());
    step.BeginBatch(&journal);
    for (const auto& entry : std::filesystem::directory_iterator(dir / "site")) {
        TStringList lines;
        step.Handle(lines, {entry.path().string()}, Rules());
    }
    step.EndBatch();
    journal.Close();
    return journal.Index();
}
