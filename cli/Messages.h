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

// A message the engine made (in English, with paths and the system's words inserted), in the
// user's language: the catalogue holds the engine's messages as texts with {1}, {2}, ... where
// the engine inserts something; a message that fits one is translated, and so is each part
// inserted into it that is itself such a message. Lists the engine joins with ", " are
// translated part by part. A message no text fits stays as it is.
std::string Translated(std::string_view message);

// For the tests: the language Text speaks until told otherwise, "" to ask the locale again.
void SpeakLanguage(std::string language);
