#include "platform/UserLanguage.h"

#include "platform/win32/Native.h"

std::string UserLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0 || name[0] == L'\0') {
        return "C";
    }
    // "zh-CN" as the locales elsewhere spell it: "zh_CN".
    std::string language = Utf8Text(name);
    for (char& c : language) {
        c = c == '-' ? '_' : c;
    }
    return language;
}
