#pragma once

#include <string>

#include "batch/JournalIndex.h"

class TCodePage;

// A batch's rules as --history shows them: as the options that would give them again
// ("-E -i -p 'old' 'new' -f .html --code-page GB2312"), every text converted from the code page
// it is kept in into the terminal's and quoted as ShellQuote.h quotes, nothing left for a
// terminal to act on. The window's pairs whose texts are both empty, and empty filters, are
// left out, and a filter given twice is shown once. --code-page is shown where the batch's is
// not locale's, the one a run takes when none is named.
std::string RulesShown(const TBatchIndex& index, const TCodePage& terminal,
                       const TCodePage& locale);
