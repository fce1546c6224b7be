#pragma once

#include <string>
#include <string_view>

// A path as GNU ls shows a name on a terminal (its "shell-escape" quoting), so that what is
// printed is one line per path and can be pasted back into a shell: unchanged when nothing in
// it is special to the shell or unprintable; in single quotes when something is special; with
// each control character, unprintable character or invalid byte as a $'\n' or $'\ooo' escape.
// Printable is what the locale's character type (LC_CTYPE) says. On Windows, where the text is
// UTF-8 and "\\" separates a path's names, a "\\" needs no quotes.
std::string ShellEscaped(std::string_view text);

// A text to show inside a message (not to paste back): unchanged but for each control
// character, unprintable character or invalid byte, which is written as an escape (\n, \033),
// so that nothing read from a file can act on the terminal.
std::string ShellEscapedText(std::string_view text);
