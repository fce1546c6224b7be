#include "cli/Messages.h"

#include <mutex>

#include "cli/Catalogue.h"
#include "platform/CodePage.h"
#include "platform/UserLanguage.h"

namespace {

std::mutex gLanguageLock;
std::string gLanguage;

bool SpeaksChinese() {
    const std::lock_guard<std::mutex> locked(gLanguageLock);
    if (gLanguage.empty()) {
        gLanguage = UserLanguage();
    }
    return gLanguage.starts_with("zh_CN") || gLanguage.starts_with("zh_SG") || gLanguage == "zh";
}

std::string Inserted(std::string_view text, std::initializer_list<std::string_view> inserted) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
            text[i + 1] <= '9') {
            const auto which = static_cast<std::size_t>(text[i + 1] - '1');
            if (which < inserted.size()) {
                out += *(inserted.begin() + which);
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

void SpeakLanguage(std::string language) {
    const std::lock_guard<std::mutex> locked(gLanguageLock);
    gLanguage = std::move(language);
}

std::string Text(std::string_view english) {
    return Text(english, {});
}

std::string Text(std::string_view english, std::initializer_list<std::string_view> inserted) {
    if (SpeaksChinese()) {
        const auto& catalogue = ChineseCatalogue();
        if (const auto found = catalogue.find(english); found != catalogue.end()) {
            // The translation is UTF-8; the terminal reads the locale's code page.
            return Inserted(TCodePage::FromLocale().FromUtf8(found->second), inserted);
        }
    }
    return Inserted(english, inserted);
}
