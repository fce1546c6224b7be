#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchStep.h"

class TCodePage;

// The code page that --code-page names. Raises EUsage when iconv knows no such code page, or
// when its characters are of several bytes but of a family the batch has no character rule
// for (only UTF-8 and the GB2312 family are), since matching there could cut characters.
std::shared_ptr<const TCodePage> CodePageOption(const std::string& name);

// For "--code-page auto" and "auto:NAME" (the code page chosen page by page), the fallback
// code page's name (GB18030 unless named); nothing for any other name.
std::optional<std::string> ByPageFallback(const std::string& option);

// The rules with every text converted from the code page from (the terminal's) into to.
// Raises EUsage naming a text that is not text of from, or that to cannot hold whole.
TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to);
std::vector<TReplacePair> PairsInCodePage(const std::vector<TReplacePair>& pairs,
                                          const TCodePage& from, const TCodePage& to);

// The same for the pages of a code page chosen page by page: nothing where to cannot hold a
// text whole, and unusable then says so (for the report of each page passed over). Raises
// EUsage naming a text that is not text of from.
std::optional<std::vector<TReplacePair>> PairsForPages(const std::vector<TReplacePair>& pairs,
                                                       const TCodePage& from, const TCodePage& to,
                                                       std::string& unusable);

// A text read from a file, in from, as text of to; nothing where it is not text of from or to
// cannot hold it whole.
std::optional<std::string> FileTextInCodePage(const std::string& text, const TCodePage& from,
                                              const TCodePage& to);
