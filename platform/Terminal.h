#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

class TCodePage;

// The terminal a stream may show on, as the command line needs it.

// Whether stream writes to a terminal.
bool IsTerminal(std::FILE* stream);

// Whether the terminal of stream takes the sequences that erase a line and colour text (on
// POSIX systems: TERM is set, and not "dumb"; on Windows: the console takes them, its virtual
// terminal mode turned on here).
bool TerminalTakesSequences(std::FILE* stream);

// How many columns the terminal of stream has; 80 when it cannot tell.
std::size_t TerminalColumns(std::FILE* stream);

// How many columns the character takes on a terminal (0 for one that takes none, as a
// combining mark; 2 for a wide one, as most Chinese characters).
int DisplayWidth(char32_t character);

// The code page of the text the program and its terminal exchange: the arguments it is given
// and what it writes to its output. On POSIX systems the locale's; on Windows UTF-8, which the
// console is written in UTF-16 from (WriteText).
const TCodePage& TerminalCodePage();

// The character of that code page that begins text (not empty): its length in bytes, and the
// character; 0 when text does not begin with a whole character.
std::size_t TerminalCharacter(std::string_view text, char32_t& character);

// Whether a terminal shows the character (a control character, for one, it does not).
bool IsPrintable(char32_t character);

// Writes text (in the terminal's code page) to stream: on a Windows console as UTF-16, elsewhere
// as its bytes. Whether all of it went out.
bool WriteText(std::FILE* stream, std::string_view text);
