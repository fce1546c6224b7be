#pragma once

#include <string>
#include <string_view>

// A path as GNU ls shows a name on a terminal (its "shell-escape" quoting), so that what is
// printed is one line per path and can be pasted back into a shell: unchanged when nothing in
// it is special to the shell or unprintable; in single quotes when something is special; with
// each control character, unprintable character or invalid byte as a $'\n' or $'\ooo' escape.
// Printable is what the locale's character type (LC_CTYPE) says.
std::string ShellEscaped(std::string_view text);
