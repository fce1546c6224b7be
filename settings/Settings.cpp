/*
 * Keeps the program's and settings file's names, along with a global TIniFile that exists only
 * during one read or write. LoadSettings works out both names from the running program's path and
 * then reads every rule field. SaveSettings writes the fields back under the same name and does
 * nothing until LoadSettings has set it. ReadSettings and WriteSettings each scope IniFile with
 * TIniFileInUse.
 */
#include "settings/Settings.h"

#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "rules/RuleLayout.h"
#include "settings/SettingsFileName.h"

std::string ExeFileName;
std::string IniFileName;
std::unique_ptr<TIniFile> IniFile;

namespace {

// Creates IniFile for one operation and releases it however the operation ends.
class TIniFileInUse {
public:
    // Any IniFile already held is replaced.
    explicit TIniFileInUse(const std::string& fileName) {
        IniFile = std::make_unique<TIniFile>(fileName);
    }
    // The reset also runs when ReadString or WriteString throws, so IniFile is null again between
    // operations.
    ~TIniFileInUse() { IniFile.reset(); }
    TIniFileInUse(const TIniFileInUse&) = delete;
    TIniFileInUse& operator=(const TIniFileInUse&) = delete;
};

} // namespace

void ReadSettings(const std::string& iniFileName, TRuleFields& fields) {
    const TIniFileInUse inUse(iniFileName);
    // Each field gets its stored text, or field.Default when its key is missing.
    for (const TRuleField& field : kRuleFieldsByRole) {
        fields.SetText(field.EditNumber, IniFile->ReadString(std::string(kSettingsSection),
                                                             RuleSettingsKey(field.EditNumber),
                                                             std::string(field.Default)));
    }
}

void WriteSettings(const std::string& iniFileName, const TRuleFields& fields) {
    const TIniFileInUse inUse(iniFileName);
    for (const TRuleField& field : kRuleFieldsByRole) {
        IniFile->WriteString(std::string(kSettingsSection), RuleSettingsKey(field.EditNumber),
                             fields.GetText(field.EditNumber));
    }
}

void LoadSettings(TRuleFields& fields) {
    ExeFileName = ExeFileNameOf(ProgramFilePath(), PathCodePage());
    IniFileName = IniFileNameOf(ExeFileName);
    ReadSettings(IniFileName, fields);
}

void SaveSettings(const TRuleFields& fields) {
    // An empty name means LoadSettings has not run.
    if (IniFileName.empty()) {
        return;
    }
    WriteSettings(IniFileName, fields);
}
