#pragma once

#include <array>
#include <string>

#include "rules/RuleLayout.h"

// The rule fields of the main window (Edit1, Edit2, ...), by number; texts are 8-bit, in the
// user's code page.
class TRuleFields {
public:
    virtual ~TRuleFields() = default;
    virtual std::string GetText(int editNumber) const = 0;
    virtual void SetText(int editNumber, const std::string& text) = 0;
};

// The texts held in memory: Texts[0] is Edit1, and so on. A number that names no field raises
// std::out_of_range.
class TRuleFieldTexts : public TRuleFields {
public:
    std::string GetText(int editNumber) const override {
        return Texts.at(RuleFieldIndex(editNumber));
    }
    void SetText(int editNumber, const std::string& text) override {
        Texts.at(RuleFieldIndex(editNumber)) = text;
    }

    std::array<std::string, kRuleFieldCount> Texts;
};
