/*
 * Caches each rule field's code-page bytes beside their source text, converting only on the first
 * read or a changed text.
 */
#include "app/qt/RuleTexts.h"

#include "widgets/CodePageText.h"

const std::string& TRuleTexts::Converted(int editNumber, const QString& text) {
    const std::size_t i = RuleFieldIndex(editNumber);
    if (!FValid[i] || FSource[i] != text) {
        FSource[i] = text;
        FBytes[i] = ToCodePage(text, FCodePage);
        FValid[i] = true;
    }
    return FBytes[i];
}
