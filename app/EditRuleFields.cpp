/*
 * Maps rule field numbers to their line edits and converts the edits' texts to and from the code
 * page.
 */
#include "app/EditRuleFields.h"

#include <stdexcept>

#include <QLineEdit>

#include "widgets/CodePageText.h"

QLineEdit* TEditRuleFields::Edit(int editNumber) const {
    // Numbers run from 1 to kRuleFieldCount; any other number throws before the array is indexed.
    if (editNumber < 1 || editNumber > static_cast<int>(kRuleFieldCount)) {
        throw std::out_of_range("no rule field with that number");
    }
    return FEdits[RuleFieldIndex(editNumber)];
}

std::string TEditRuleFields::GetText(int editNumber) const {
    return ToCodePage(Edit(editNumber)->text(), FCodePage);
}

void TEditRuleFields::SetText(int editNumber, const std::string& text) {
    Edit(editNumber)->setText(FromCodePage(text, FCodePage));
}
