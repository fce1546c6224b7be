#include "platform/UserLanguage.h"

#include "platform/win32/Native.h"

// Messages follow the language the user reads Windows in (its display language), not the
// formats of the user's region.
std::string UserLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                           LOCALE_NAME_MAX_LENGTH, 0) == 0 ||
        name[0] == L'\0') {
        return "C";
    }
    // "zh-CN" as the locales elsewhere spell it: "zh_CN".
    std::string language = Utf8Text(name);
    for (char& c : language) {
        c = c == '-' ? '_' : c;
    }
    return language;
}
