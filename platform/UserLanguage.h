#pragma once

#include <string>

// The language the user reads messages in, as the locale says it: "zh_CN" for Simplified
// Chinese, "en" and the like otherwise ("C" where nothing says). On POSIX systems from
// LC_ALL, LC_MESSAGES and LANG, the first that is set; on Windows from the user's language.
std::string UserLanguage();
