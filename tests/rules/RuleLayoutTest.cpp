#include <array>
#include <string>

#include <gtest/gtest.h>

#include "rules/RuleLayout.h"

namespace {

// A rule set of the shape the layers above give it.
struct TRules {
    struct TPair {
        std::string Search;
        std::string Replacement;
    };
    std::array<TPair, kPairCount> Pairs;
    std::array<std::string, kFilterCount> Filters;
};

} // namespace

// Each field's text lands where the pair and filter numbering puts it, and nowhere else.
TEST(RuleLayout, RuleTextFindsEachFieldInARuleSet) {
    TRules rules;
    for (const TRuleField& field : kRuleFieldsByRole) {
        RuleText(rules, field) = "Edit" + std::to_string(field.EditNumber);
    }
    for (std::size_t k = 0; k < kPairCount; ++k) {
        EXPECT_EQ(rules.Pairs[k].Search, "Edit" + std::to_string(kPairFields[k].Search));
        EXPECT_EQ(rules.Pairs[k].Replacement, "Edit" + std::to_string(kPairFields[k].Replacement));
    }
    for (std::size_t k = 0; k < kFilterCount; ++k) {
        EXPECT_EQ(rules.Filters[k], "Edit" + std::to_string(kFilterFields[k]));
    }
    const TRules& constRules = rules;
    EXPECT_EQ(RuleText(constRules, kRuleFieldsByRole.back()), "Edit12");
}
