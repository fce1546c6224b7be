/*
 * Converts the edit fields' texts into the code page for the batch rules. Each field's last text
 * and bytes are kept, so an unchanged field is not converted again.
 */
#include "app/RuleTexts.h"

#include <QLineEdit>

#include "widgets/CodePageText.h"

const std::string& TRuleTexts::Converted(int editNumber, const QString& text) {
    const std::size_t i = RuleFieldIndex(editNumber);
    // FValid covers the first call, when FSource still holds empty strings that an empty field
    // would equal.
    if (!FValid[i] || FSource[i] != text) {
        FSource[i] = text;
        FBytes[i] = ToCodePage(text, FCodePage);
        FValid[i] = true;
    }
    return FBytes[i];
}

void TRuleTexts::Read(const TRuleEdits& fields) {
    auto field = [&](int number) -> const std::string& {
        return Converted(number, fields[RuleFieldIndex(number)]->text());
    };
    for (std::size_t k = 0; k < kPairCount; ++k) {
        FRules.Pairs[k].Search = field(kPairFields[k].Search);
        FRules.Pairs[k].Replacement = field(kPairFields[k].Replacement);
    }
    for (std::size_t k = 0; k < kFilterCount; ++k) {
        FRules.Filters[k] = field(kFilterFields[k]);
    }
}
