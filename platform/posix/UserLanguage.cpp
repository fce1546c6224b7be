/*
 * Picks the user's language from LC_ALL, then LC_MESSAGES, then LANG, the first one set and
 * non-empty winning, with "C" when none is.
 */
#include "platform/UserLanguage.h"

#include <cstdlib>

std::string UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            std::string language(value);
            // "zh_CN.UTF-8", "zh_CN.GB2312@euro": the language and territory alone.
            const std::size_t end = language.find_first_of(".@");
            return end == std::string::npos ? language : language.substr(0, end);
        }
    }
    return "C";
}
