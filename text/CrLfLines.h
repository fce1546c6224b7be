#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts written out as the line list saves them: each line followed by CR LF, whatever line
// end (CR LF, a lone CR, a lone LF, or none at the very end) it had.

// The size of text split into lines and written out with CR LF after every line: every
// lone CR or LF grows by one byte, a last line without a line end by two.
std::size_t SizeWithCrLf(std::string_view text);

// Appends the whole lines of base[from, to) with CR LF after each; to begins a line or is
// the end of the text (end). Runs of lines that already end in CR LF go in as they are.
void AppendLines(std::string& out, const char* base, const char* from, const char* to,
                 const char* end);
