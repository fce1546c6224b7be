/*
 * Keeps the journal of a batch so that it can be undone. RecordBefore holds FLock, opens the
 * journal on its first call, and then appends all records for a group of files in one write. For
 * each file it writes a Before record: the absolute path, the root's length and identity, the
 * former stamp, mode and owner, and the new size and checksum. A Rules record goes before it
 * whenever the file's rules are a set not met before. Exchanged and Damaged records are appended
 * at once, while Written and NotWritten go in as notes. Close finishes the appender and rewrites
 * the index with the counts and the way the batch ended.
 */
#include "batch/JournalWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/Checksum.h"
#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/PathText.h"
#include "platform/WholeFile.h"

TBatchJournal::TBatchJournal(const TJournalStore& store, TBatchIndex index, TJournalLimits limits)
    : FStore(store), FWorkingDirectory(CurrentDirectory()), FIndex(std::move(index)),
      FLimits(limits), FRuleSets{FIndex.Rules} {
    // Made absolute against the working directory taken at construction, with trailing slashes
    // removed, so that RootLength's prefix test compares like with like.
    FIndex.Directory = WithoutTrailingSlashes(Absolute(FIndex.Directory));
}

TBatchJournal::~TBatchJournal() {
    Close();
}

std::string TBatchJournal::Absolute(const std::string& path) const {
    return AbsolutePathOf(FWorkingDirectory, path);
}

std::uint32_t TBatchJournal::RootLength(const std::string& path) const {
    const std::string prefix = DirectoryPrefix(FIndex.Directory);
    // If the prefix matches, a directory of /src and a walked path of /src/a/b.c give 4, so the
    // root is /src.
    if (!FIndex.GivenFiles && path.starts_with(prefix)) {
        return static_cast<std::uint32_t>(FIndex.Directory.size());
    }
    // A file named to the batch, or one the walk was not given below its root: its own
    // directory is where it began.
    return static_cast<std::uint32_t>(SplitPath(path).Directory.size());
}

TFileStamp TBatchJournal::RootIdentity(const std::string& root) {
    // Only the last root is cached, so a run of files under one root looks it up once. An empty
    // root, for a file directly in /, is looked up as "/". If the lookup fails, the identity stays
    // default.
    if (root != FRootPath) {
        FRootPath = root;
        FRootIdentity = {};
        TFileInfo info;
        if (InfoOfPath(root.empty() ? "/" : root, info)) {
            FRootIdentity = info.Stamp;
        }
    }
    return FRootIdentity;
}

bool TBatchJournal::Open(std::string& why) {
    // Opening is tried only once: later calls give back the first outcome and its reason without
    // trying again.
    if (FTried) {
        why = FFailure;
        return FAppender.Valid();
    }
    FTried = true;
    try {
        TFileHandle file = FStore.CreateJournal(FIndex.Id);
        if (!FStore.WriteIndex(FIndex)) {
            FFailure = "cannot write the index of " + FStore.JournalPath(FIndex.Id);
        } else {
            FAppender.Start(std::move(file), 0);
            FStore.Prune(FLimits, FIndex.Id);
        }
    } catch (const EFCreateError& failure) {
        FFailure = "cannot make " + FStore.JournalPath(FIndex.Id) + ": " + failure.Error().Text();
    }
    why = FFailure;
    return FAppender.Valid();
}

std::uint32_t TBatchJournal::RecordBefore(const std::vector<TRecordRequest>& files,
                                          std::string& why) {
    const std::lock_guard<std::mutex> locked(FLock);
    if (!Open(why)) {
        return 0;
    }
    std::vector<std::string> fields(files.size());
    std::vector<std::string> ruleTexts;
    ruleTexts.reserve(files.size());
    std::vector<TJournalAppender::TOutgoing> records;
    // Before records take the numbers first to first+n-1. Rules records carry their rule-set
    // number, not a sequence number.
    const std::uint32_t first = FSequence + 1;
    const std::uint32_t formerRuleSet = FRuleSet;
    const std::size_t formerRuleSets = FRuleSets.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TRecordRequest& file = files[i];
        TRecordedRules given;
        const TRecordedRules* rules = file.Recorded;
        if (rules == nullptr && file.Rules != nullptr) {
            given = RecordedRulesOf(*file.Rules);
            rules = &given;
        }
        // Take rules A (set 0), A, B, A. The first two files record nothing. B becomes set 1 and
        // gets a Rules record. The last A is found at index 0, so it only switches FRuleSet back.
        if (rules != nullptr && !(*rules == FRuleSets[FRuleSet])) {
            const auto known = std::find(FRuleSets.begin(), FRuleSets.end(), *rules);
            FRuleSet = static_cast<std::uint32_t>(known - FRuleSets.begin());
            if (known == FRuleSets.end()) {
                FRuleSets.push_back(*rules);
                const std::string& text = ruleTexts.emplace_back(FormatRuleLines(*rules));
                records.push_back({TRecordType::Rules, FRuleSet, text, {}});
            }
        }
        TBeforeFields before;
        before.Path = Absolute(*file.Path);
        before.RootLength = RootLength(before.Path);
        before.Root = RootIdentity(before.Path.substr(0, before.RootLength));
        before.Before = file.Loaded->Stamp;
        before.Mode = file.Loaded->Mode;
        before.Uid = file.Loaded->Owner;
        before.NewSize = file.NewContent.size();
        before.NewChecksum = Checksum(file.NewContent);
        before.RuleSet = FRuleSet;
        fields[i] = EncodeBefore(before);
        records.push_back({TRecordType::Before, first + static_cast<std::uint32_t>(i), fields[i],
                           file.Loaded->Bytes});
    }
    // If the append fails, the rule-set state is rolled back so that no later record names a set
    // that was never written. FSequence stays unchanged, so the next call hands out the same
    // numbers again.
    if (const TSystemError error = FAppender.Append(records)) {
        why = "cannot write the journal: " + error.Text();
        FRuleSet = formerRuleSet;
        FRuleSets.resize(formerRuleSets);
        return 0;
    }
    FSequence += static_cast<std::uint32_t>(files.size());
    return first;
}

bool TBatchJournal::RecordExchange(std::uint32_t record, const TFileStamp& newFile) {
    const std::string fields = EncodeStamp(newFile);
    // Success only when Append reports no error; the caller must then not put the new file in
    // place.
    return !FAppender.Append({{TRecordType::Exchanged, record, fields, {}}});
}

void TBatchJournal::RecordWritten(std::uint32_t record, const TFileStamp& written) {
    FAppender.AddNote(TRecordType::Written, record, EncodeStamp(written));
    // FWritten has its own lock, apart from FLock, and Close reads it under that same lock.
    const std::lock_guard<std::mutex> locked(FCountLock);
    ++FWritten;
}

void TBatchJournal::RecordNotWritten(std::uint32_t record) {
    FAppender.AddNote(TRecordType::NotWritten, record, {});
}

void TBatchJournal::RecordDamaged(std::uint32_t record, const TFileStamp& now) {
    // It must stand at once: a later kill must not leave the file looking untouched.
    const std::string fields = EncodeStamp(now);
    FAppender.Append({{TRecordType::Damaged, record, fields, {}}});
}

void TBatchJournal::Close(const std::string& endedEarly) {
    const std::lock_guard<std::mutex> locked(FLock);
    if (FClosed) {
        return;
    }
    FClosed = true;
    // When the journal was never opened, the index is left untouched.
    if (!FAppender.Valid()) {
        return; // nothing was recorded: no batch to take back
    }
    FAppender.Finish();
    {
        const std::lock_guard<std::mutex> countLocked(FCountLock);
        // Files counts only the Written notes, while Records counts every Before number handed
        // out.
        FIndex.Files = FWritten;
    }
    FIndex.Records = FSequence;
    FIndex.State =
        endedEarly.empty() ? TBatchIndex::TState::Complete : TBatchIndex::TState::EndedEarly;
    FIndex.Why = endedEarly;
    FStore.WriteIndex(FIndex);
}
