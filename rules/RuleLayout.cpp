/*
 * Builds a rule field's settings key: the shared key prefix followed by the field's edit number in
 * decimal.
 */
#include "rules/RuleLayout.h"

std::string RuleSettingsKey(int editNumber) {
    return std::string(kSettingsKeyPrefix) + std::to_string(editNumber);
}
