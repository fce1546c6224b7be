#pragma once

#include "app/RuleEdits.h"
#include "settings/RuleFields.h"

class TCodePage;

// The rule fields of the main window as the settings file sees them: texts cross between the
// fields and the code page here.
class TEditRuleFields : public TRuleFields {
public:
    TEditRuleFields(const TRuleEdits& edits, const TCodePage& codePage)
        : FEdits(edits), FCodePage(codePage) {}

    std::string GetText(int editNumber) const override;
    void SetText(int editNumber, const std::string& text) override;

private:
    QLineEdit* Edit(int editNumber) const;

    TRuleEdits FEdits;
    const TCodePage& FCodePage;
};
