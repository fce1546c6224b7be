#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The command line's texts in the user's language: as written (English), or in Simplified
// Chinese under a zh_CN locale, from the catalogue compiled into the program; in the locale's
// code page either way (UTF-8, or GB2312 under zh_CN.GB2312). A text names what it inserts
// as {1}, {2}, ..., so that a translation may put them where its language wants them; what is
// inserted (a path, a count) is not translated and keeps its bytes.
std::string Text(std::string_view english);
std::string Text(std::string_view english, std::initializer_list<std::string_view> inserted);

// For the tests: the language Text speaks until told otherwise, "" to ask the locale again.
void SpeakLanguage(std::string language);
