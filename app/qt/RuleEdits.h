#pragma once

#include <array>

#include "rules/RuleLayout.h"

class QLineEdit;

// The window's rule fields by number: [0] is Edit1, and so on.
using TRuleEdits = std::array<QLineEdit*, kRuleFieldCount>;

// The rule fields given in the order of their numbers, exactly one for each.
template <class... TEdit> TRuleEdits MakeRuleEdits(TEdit*... edits) {
    static_assert(sizeof...(edits) == kRuleFieldCount, "one edit field for every rule field");
    return {edits...};
}
