/*
 * Turns a batch index, and the rule set it records, into "key=value" lines of text and back again.
 * Each value is escaped so that a backslash, line break, carriage return or NUL cannot split a
 * line. Parsing splits each line at its first '=' and unescapes the value. An index starts with a
 * version line, and ParseIndex refuses any other first line; IsEarlierIndex recognizes the earlier
 * version's line. Rule lines are read in two passes, because the pair count must be known before
 * the search and replacement lines can be placed. The file also builds a new index with an id
 * taken from the time and the process, and converts between TBatchRules and the field texts.
 */
#include "batch/JournalIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "batch/BatchMatching.h"
#include "platform/Clock.h"

namespace {

// The version line has no '=', so ForEachLine passes over it and it never reaches a parser as a
// key.
constexpr std::string_view kFirstLine = "zeroraz batch 2";
constexpr std::string_view kEarlierFirstLine = "zeroraz batch 1";

// Bytes as they stand, but for the few that would break a line or the escapes themselves.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// A backslash before n, r or 0 gives that control character, and before anything else gives that
// character itself, so "\\\\" gives one backslash. A backslash at the very end is kept as it is.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' ? '\0' : next);
    }
    return out;
}

// Calls line with each "key=value" line of text (the value unescaped); other lines are passed
// over.
void ForEachLine(std::string_view text,
                 const std::function<void(std::string_view key, const std::string& value)>& line) {
    // Values may contain '=', since only the first one splits the line. A last line without a
    // trailing newline is still read.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view current = text.substr(start, end - start);
        // After the last line, start moves one past the size, which ends the loop.
        start = end + 1;
        const std::size_t equals = current.find('=');
        if (equals != std::string_view::npos) {
            line(current.substr(0, equals), Unescaped(current.substr(equals + 1)));
        }
    }
}

std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

bool RuleNumber(std::string_view key, std::size_t& index) {
    if (!key.starts_with("rule")) {
        return false;
    }
    // "rule3" gives 3, which is Fields[2]. "rulescodepage" also starts with "rule", but atoi of
    // "scodepage" is 0, so it is rejected here and reaches its own branch.
    const int number = std::atoi(std::string(key.substr(4)).c_str());
    if (number < 1 || number > static_cast<int>(kRuleFieldCount)) {
        return false;
    }
    index = static_cast<std::size_t>(number - 1);
    return true;
}

struct TStateName {
    TBatchIndex::TState State;
    const char* Name;
};
constexpr TStateName kStateNames[] = {
    {TBatchIndex::TState::Running, "running"},
    {TBatchIndex::TState::Complete, "complete"},
    {TBatchIndex::TState::EndedEarly, "ended early"},
    {TBatchIndex::TState::Undone, "undone"},
    {TBatchIndex::TState::PartlyUndone, "partly undone"},
};

} // namespace

const char* StateName(TBatchIndex::TState state) {
    for (const TStateName& entry : kStateNames) {
        if (entry.State == state) {
            return entry.Name;
        }
    }
    // Any state missing from the table is named "running".
    return "running";
}

namespace {

// The options of the matching modes as the letters of their short options.
struct TModeLetter {
    char Letter;
    // A pointer to member lets this one table both write and read the mode letters.
    bool TMatchOptions::*Option;
};
constexpr TModeLetter kModeLetters[] = {
    {'E', &TMatchOptions::Regex},
    {'w', &TMatchOptions::WholeWord},
    {'i', &TMatchOptions::IgnoreCase},
    {'k', &TMatchOptions::KeepLineEnds},
};

// The number after prefix in key ("search12" gives 12), 0 for none.
std::size_t NumberAfter(std::string_view key, std::string_view prefix) {
    // Only the prefix followed by 1 to 9 digits is accepted, which keeps the number below 10^9 for
    // atoll. "search", "searchx" and "search1x" all give 0.
    if (!key.starts_with(prefix) || key.size() == prefix.size() || key.size() > prefix.size() + 9 ||
        key.substr(prefix.size()).find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<std::size_t>(std::atoll(std::string(key.substr(prefix.size())).c_str()));
}

// More pairs than any rule set holds: a damaged count is not believed.
constexpr std::size_t kMostPairs = 1u << 20;

} // namespace

std::string FormatRuleLines(const TRecordedRules& rules) {
    std::string text;
    for (std::size_t i = 0; i < rules.Fields.size(); ++i) {
        text += "rule" + std::to_string(i + 1) + "=" + Escaped(rules.Fields[i]) + "\n";
    }
    if (rules.Matching) {
        std::string letters;
        for (const TModeLetter& mode : kModeLetters) {
            if (rules.Matching->Options.*mode.Option) {
                letters.push_back(mode.Letter);
            }
        }
        // "modes=" is written even when no letter applies, because the presence of this line is
        // what makes ParseRuleLines create Matching.
        text += "modes=" + letters + "\n";
        // The count comes before the pairs. For example, two pairs give search1, replacement1,
        // search2, replacement2.
        text += "pairs=" + std::to_string(rules.Matching->Pairs.size()) + "\n";
        for (std::size_t k = 0; k < rules.Matching->Pairs.size(); ++k) {
            const TReplacePair& pair = rules.Matching->Pairs[k];
            text += "search" + std::to_string(k + 1) + "=" + Escaped(pair.Search) + "\n";
            text += "replacement" + std::to_string(k + 1) + "=" + Escaped(pair.Replacement) + "\n";
        }
    }
    if (!rules.CodePage.empty()) {
        text += "rulescodepage=" + Escaped(rules.CodePage) + "\n";
    }
    return text;
}

TRecordedRules ParseRuleLines(std::string_view text) {
    TRecordedRules rules;
    std::size_t pairs = 0;
    ForEachLine(text, [&](std::string_view key, const std::string& value) {
        std::size_t index = 0;
        if (RuleNumber(key, index)) {
            rules.Fields[index] = value;
        } else if (key == "modes") {
            // emplace resets Matching, so if several modes lines appear, the last one decides. For
            // example, "Ei" sets Regex and IgnoreCase and clears WholeWord and KeepLineEnds.
            rules.Matching.emplace();
            for (const TModeLetter& mode : kModeLetters) {
                rules.Matching->Options.*mode.Option = value.find(mode.Letter) != std::string::npos;
            }
        } else if (key == "pairs") {
            // The count is capped, so a damaged count cannot make the resize below allocate
            // without bound. A later pairs line overrides an earlier one.
            pairs = std::min<std::size_t>(static_cast<std::size_t>(std::atoll(value.c_str())),
                                          kMostPairs);
        } else if (key == "rulescodepage") {
            rules.CodePage = value;
        }
    });
    if (rules.Matching) {
        // The second pass runs once the final count is known. Pair lines numbered above the count
        // are ignored, and pairs with no line stay empty.
        rules.Matching->Pairs.resize(pairs);
        ForEachLine(text, [&](std::string_view key, const std::string& value) {
            if (const std::size_t k = NumberAfter(key, "search"); k >= 1 && k <= pairs) {
                rules.Matching->Pairs[k - 1].Search = value;
            } else if (const std::size_t r = NumberAfter(key, "replacement");
                       r >= 1 && r <= pairs) {
                rules.Matching->Pairs[r - 1].Replacement = value;
            }
        });
    }
    return rules;
}

std::string FormatIndex(const TBatchIndex& index) {
    // Id is not written; List takes it from the index file's name.
    std::string text = std::string(kFirstLine) + "\n";
    auto line = [&](std::string_view key, std::string_view value) {
        text += std::string(key) + "=" + Escaped(value) + "\n";
    };
    line("started", index.Started);
    line("directory", index.Directory);
    line("codepage", index.CodePage);
    // The given line appears only when the value is true, so an index without it parses as not
    // given files.
    if (index.GivenFiles) {
        line("given", "files");
    }
    text += FormatRuleLines(index.Rules);
    line("files", std::to_string(index.Files));
    line("records", std::to_string(index.Records));
    line("state", StateName(index.State));
    line("why", index.Why);
    return text;
}

bool IsEarlierIndex(std::string_view text) {
    return FirstLine(text) == kEarlierFirstLine;
}

std::optional<TBatchIndex> ParseIndex(std::string_view text) {
    if (FirstLine(text) != kFirstLine) {
        return std::nullopt;
    }
    TBatchIndex index;
    index.Rules = ParseRuleLines(text);
    // This starts as true so that an index with no state line parses as Running. An unrecognized
    // name fails the whole parse, and only the last state line counts.
    bool knownState = true;
    ForEachLine(text, [&](std::string_view key, const std::string& value) {
        if (key == "started") {
            index.Started = value;
        } else if (key == "directory") {
            index.Directory = value;
        } else if (key == "codepage") {
            index.CodePage = value;
        } else if (key == "given") {
            index.GivenFiles = value == "files";
        } else if (key == "files") {
            // atoll gives 0 for text that is not a number, so a damaged count reads as 0, not -1.
            index.Files = std::atoll(value.c_str());
        } else if (key == "records") {
            index.Records = std::atoll(value.c_str());
        } else if (key == "why") {
            index.Why = value;
        } else if (key == "state") {
            knownState = false;
            for (const TStateName& entry : kStateNames) {
                if (value == entry.Name) {
                    index.State = entry.State;
                    knownState = true;
                }
            }
        }
    });
    if (!knownState) {
        return std::nullopt;
    }
    return index;
}

TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage,
                          TRecordedRules rules) {
    const TUtcNow now = UtcNow();
    char id[96];
    // The id is the sortable time, the microseconds padded to six digits, and the process number.
    // For example, 42 µs becomes ".000042-", so ids from the same second still sort by time.
    // snprintf truncates the id at 95 characters.
    std::snprintf(id, sizeof id, "%s.%06ld-%ld", now.Sortable.c_str(), now.Microseconds,
                  ProcessNumber());
    TBatchIndex index;
    index.Id = id;
    index.Started = now.Readable;
    index.Directory = directory;
    index.CodePage = std::move(codePage);
    index.Rules = std::move(rules);
    return index;
}

std::array<std::string, kRuleFieldCount> RuleFieldTexts(const TBatchRules& rules) {
    std::array<std::string, kRuleFieldCount> texts;
    // RuleText is used here as a reader and below as an assignable slot. Both functions walk the
    // same table, so they map the same fields in opposite directions.
    for (const TRuleField& field : kRuleFieldsByRole) {
        texts[RuleFieldIndex(field.EditNumber)] = RuleText(rules, field);
    }
    return texts;
}

TBatchRules RulesOfFieldTexts(const std::array<std::string, kRuleFieldCount>& texts) {
    TBatchRules rules;
    for (const TRuleField& field : kRuleFieldsByRole) {
        RuleText(rules, field) = texts[RuleFieldIndex(field.EditNumber)];
    }
    return rules;
}

TRecordedRules RecordedRulesOf(const TBatchRules& rules) {
    if (rules.Matching) {
        return rules.Matching->BatchRules();
    }
    // Without matching modes, only the fields are recorded. An empty CodePage means the index's
    // own code page.
    return {RuleFieldTexts(rules), {}, {}};
}
