#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "batch/BatchStep.h"
#include "rules/RuleLayout.h"

// A batch's index: a few lines of text beside its journal that tell what the batch was (when
// it began, where, in which code page, with which rules) and what became of it.

struct TBatchIndex {
    std::string Id; // sorts in the order the batches began
    std::string Started;
    std::string Directory;
    std::string CodePage;
    // The rule fields by edit number (Rules[0] is Edit1), in the code page.
    std::array<std::string, kRuleFieldCount> Rules;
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

// A new batch's index with its id and start time, for directory and the rule fields.
TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage,
                          const std::array<std::string, kRuleFieldCount>& rules);

// The rule fields of rules by edit number, as an index keeps them, and the rules they hold.
std::array<std::string, kRuleFieldCount> RuleFieldTexts(const TBatchRules& rules);
TBatchRules RulesOfFieldTexts(const std::array<std::string, kRuleFieldCount>& texts);

// The rule fields as lines of text ("rule1=..."), as the index holds them and a rule set record
// of the journal does, and back (fields missing from the text stay empty).
std::string FormatRuleLines(const std::array<std::string, kRuleFieldCount>& rules);
std::array<std::string, kRuleFieldCount> ParseRuleLines(std::string_view text);
