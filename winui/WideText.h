#pragma once

#include <string>
#include <string_view>

// Texts at the skin's edge. Windows' controls speak UTF-16. The logic's own texts (captions,
// questions, the digits of a count) are UTF-8; the rule fields are bytes of the user's code
// page (the ANSI code page, 936 on Chinese systems); paths and failure messages are as the core
// keeps them, in the paths' code page (UTF-8 on Windows, so that every name can be reached).
// What the other side cannot hold becomes "?".

std::wstring WideOfUtf8(std::string_view utf8);
std::string Utf8OfWide(std::wstring_view wide);

// Rule texts: the user's code page.
std::wstring WideOfCodePage(std::string_view bytes);
std::string CodePageOfWide(std::wstring_view wide);

// Paths and the messages that name them.
std::wstring WideOfPath(std::string_view path);
std::string PathOfWide(std::wstring_view wide);
