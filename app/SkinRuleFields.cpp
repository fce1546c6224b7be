/*
 * Passes the settings file's rule-field reads and writes to the window's skin, once the field
 * number is checked.
 */
#include "app/SkinRuleFields.h"

#include <stdexcept>

#include "rules/RuleLayout.h"

namespace {

int Checked(int editNumber) {
    // Numbers run from 1 to kRuleFieldCount, so both 0 and kRuleFieldCount + 1 throw.
    if (editNumber < 1 || editNumber > static_cast<int>(kRuleFieldCount)) {
        throw std::out_of_range("no rule field with that number");
    }
    return editNumber;
}

} // namespace

std::string TSkinRuleFields::GetText(int editNumber) const {
    return FSkin.RuleFieldText(Checked(editNumber));
}

void TSkinRuleFields::SetText(int editNumber, const std::string& text) {
    FSkin.SetRuleFieldText(Checked(editNumber), text);
}
