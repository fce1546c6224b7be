#pragma once

#include "app/Form1Skin.h"
#include "settings/RuleFields.h"

// The rule fields of the main window as the settings file sees them, read from and written
// to the window's skin.
class TSkinRuleFields : public TRuleFields {
public:
    explicit TSkinRuleFields(TForm1Skin& skin) : FSkin(skin) {}

    // A number that names no field raises std::out_of_range.
    std::string GetText(int editNumber) const override;
    void SetText(int editNumber, const std::string& text) override;

private:
    TForm1Skin& FSkin;
};
