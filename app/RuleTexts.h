#pragma once

#include <array>
#include <string>

#include <QString>

#include "app/RuleEdits.h"
#include "batch/BatchStep.h"

class TCodePage;

// The rule set as the engine takes it: the pairs and the filters, converted from the edit
// fields into the code page. Fields are read at every call; a conversion is redone only for
// a field whose text changed.
class TRuleTexts {
public:
    explicit TRuleTexts(const TCodePage& codePage) : FCodePage(codePage) {}

    void Read(const TRuleEdits& fields);

    const TBatchRules& Rules() const { return FRules; }
    const TReplacePairs& Pairs() const { return FRules.Pairs; }
    const TFileFilters& Filters() const { return FRules.Filters; }

private:
    const std::string& Converted(int editNumber, const QString& text);

    const TCodePage& FCodePage;
    std::array<QString, kRuleFieldCount> FSource;
    std::array<std::string, kRuleFieldCount> FBytes;
    std::array<bool, kRuleFieldCount> FValid{};
    TBatchRules FRules;
};
