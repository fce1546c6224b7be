#pragma once

#include <string>
#include <string_view>

#include "text/Replace.h"

class TCodePage;

// The pass over a whole loaded text at once, with the same result as the pass over its
// lines. A search text holds no CR or LF where it can occur in a line, so each of its
// occurrences in the text lies inside one line, and a line without any occurrence cannot
// change: such lines are only copied, their line ends made CR LF, and the pairs run on the
// lines that hold an occurrence. Answers whether any line changed; out then holds the lines
// with CR LF after each, as SaveLines writes them. No replacement may hold CR, LF or NUL,
// which the text written out could not show as part of one line.
bool ReplaceInText(std::string_view text, const TReplacePairs& pairs, const TCodePage& codePage,
                   std::string& out);
