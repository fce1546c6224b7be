#pragma once

#include <map>
#include <string>
#include <string_view>

// A message catalogue in the gettext PO format: each English text (msgid) with its
// translation (msgstr), both UTF-8; an entry with a context (msgctxt) under the context, the
// character kContextEnd and the text, as gettext keeps it. Entries marked fuzzy, and those not
// translated, are left out; the header entry (the empty msgid) too.
inline constexpr char kContextEnd = '\x04';
std::map<std::string, std::string, std::less<>> ParseCatalogue(std::string_view po);

// The Simplified Chinese catalogue compiled into the program (po/zh_CN.po).
const std::map<std::string, std::string, std::less<>>& ChineseCatalogue();
