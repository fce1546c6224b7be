#pragma once

#include <memory>
#include <string>

#include "batch/BatchStep.h"

class TCodePage;

// The code page that --code-page names. Raises EUsage when iconv knows no such code page, or
// when its characters are of several bytes but of a family the batch has no character rule
// for (only UTF-8 and the GB2312 family are), since matching there could cut characters.
std::shared_ptr<const TCodePage> CodePageOption(const std::string& name);

// The rules with every text converted from the code page from (the terminal's) into to.
// Raises EUsage naming a text that is not text of from, or that to cannot hold whole.
TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to);
