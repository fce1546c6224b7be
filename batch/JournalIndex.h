#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "batch/BatchStep.h"
#include "rules/RuleLayout.h"
#include "text/MatchRules.h"

// A batch's index: a few lines of text beside its journal that tell what the batch was (when
// it began, where, in which code page, with which rules) and what became of it.

// A rule set as the journal keeps it: enough to work out again what a file was written with.
struct TRecordedRules {
    // The rule fields by edit number (Fields[0] is Edit1): the window's four pairs and four
    // filters (with more pairs, the first four).
    std::array<std::string, kRuleFieldCount> Fields;
    // The command line's matching modes (text/ExtendedPass.h), where the batch used them: every
    // pair and the options; the fields' pairs are then not applied.
    std::optional<TMatchRules> Matching;
    // The code page of these texts, and the one the files written with them were read in;
    // empty: the batch's own (its index's).
    std::string CodePage;

    bool operator==(const TRecordedRules&) const = default;
};

struct TBatchIndex {
    std::string Id; // sorts in the order the batches began
    std::string Started;
    std::string Directory;
    std::string CodePage;
    // The rules it began with (those of its files unless the journal records others).
    TRecordedRules Rules;
    // The batch was given its files by name rather than walking a directory (which is then
    // the working directory): each file's own directory is where it was reached from.
    bool GivenFiles = false;
    // Files written; -1 where the batch did not end normally.
    long long Files = -1;
    // Records of files in the journal; -1 where the batch did not end normally.
    long long Records = -1;
    enum class TState { Running, Complete, EndedEarly, Undone, PartlyUndone };
    TState State = TState::Running;
    // Why it ended early, or why the undo is not complete.
    std::string Why;
};

// The index as its file holds it, and back; nothing from a text that is not an index of this
// version (an index of an earlier version is told apart by IsEarlierIndex).
std::string FormatIndex(const TBatchIndex& index);
std::optional<TBatchIndex> ParseIndex(std::string_view text);
bool IsEarlierIndex(std::string_view text);

// The state as --history shows it ("complete", "ended early", ...).
const char* StateName(TBatchIndex::TState state);

// A new batch's index with its id and start time, for directory and the rules.
TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage, TRecordedRules rules);
inline TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage,
                                 const std::array<std::string, kRuleFieldCount>& fields) {
    return NewBatchIndex(directory, std::move(codePage), TRecordedRules{fields, {}, {}});
}

// The rule fields of rules by edit number, as an index keeps them, and the rules they hold.
std::array<std::string, kRuleFieldCount> RuleFieldTexts(const TBatchRules& rules);
TBatchRules RulesOfFieldTexts(const std::array<std::string, kRuleFieldCount>& texts);

// The rules of a batch as the journal records them: the rule fields, and for the matching
// modes those of the batch (TBatchMatching::BatchRules).
TRecordedRules RecordedRulesOf(const TBatchRules& rules);

// A rule set as lines of text ("rule1=...", then for the matching modes "modes=", "pairs=",
// "search1=", "replacement1=", ... and "rulescodepage="), as the index holds it and a rule set
// record of the journal does, and back (fields missing from the text stay empty).
std::string FormatRuleLines(const TRecordedRules& rules);
TRecordedRules ParseRuleLines(std::string_view text);
