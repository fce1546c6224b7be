#pragma once

#include <array>
#include <string>

#include <QString>

#include "rules/RuleLayout.h"

class TCodePage;

// The rule fields' texts in the code page, as the window's logic reads them for every file:
// a field's text is converted again only when it has changed.
class TRuleTexts {
public:
    explicit TRuleTexts(const TCodePage& codePage) : FCodePage(codePage) {}

    const std::string& Converted(int editNumber, const QString& text);

private:
    const TCodePage& FCodePage;
    std::array<QString, kRuleFieldCount> FSource;
    std::array<std::string, kRuleFieldCount> FBytes;
    std::array<bool, kRuleFieldCount> FValid{};
};
