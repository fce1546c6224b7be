#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/BatchStep.h"

class TCodePage;

// The code page that --code-page names. Raises EUsage when iconv knows no such code page, or
// when its characters are of several bytes but of a family the batch has no character rule
// for (only UTF-8 and the GB2312 family are), since matching there could cut characters.
std::shared_ptr<const TCodePage> CodePageOption(const std::string& name);

// The rules with every text converted from the code page from (the terminal's) into to.
// Raises EUsage naming a text that is not text of from, or that to cannot hold whole.
TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to);

// The rules of a run (RulesOfRun, CliRules.h) in the code page run: the texts given on the
// command line are in typed (the terminal's), the saved ones in the locale's; each kind is
// converted into run where named (--code-page was given) or where its code page is another.
// Raises EUsage as RulesInCodePage does.
TBatchRules RulesOfRunIn(const std::vector<std::pair<std::string, std::string>>& givenPairs,
                         const std::vector<std::string>& givenFilters, const TCodePage& typed,
                         const TCodePage& run, bool named);
