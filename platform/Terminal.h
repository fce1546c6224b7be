#pragma once

#include <cstddef>
#include <cstdio>

// The terminal a stream may show on, as the command line needs it.

// Whether stream writes to a terminal.
bool IsTerminal(std::FILE* stream);

// How many columns the terminal of stream has; 80 when it cannot tell.
std::size_t TerminalColumns(std::FILE* stream);

// How many columns the character takes on a terminal (0 for one that takes none, as a
// combining mark; 2 for a wide one, as most Chinese characters).
int DisplayWidth(wchar_t character);
