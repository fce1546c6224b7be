#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/JournalIndex.h"
#include "text/Filter.h"
#include "text/MatchRules.h"

class TCodePage;
class TCompiledRules;

// A batch in the command line's matching modes (text/ExtendedPass.h): its rules compiled once
// for each code page its pages are read in, before any page is read, and shared by every
// thread of the batch. Either every page is read in one code page, or the code page is
// chosen page by page: a page that is valid UTF-8 is read as UTF-8, any other in a fallback
// code page, each with the rules' texts in its own encoding.

// The pages read in one code page.
struct TPageRules {
    std::shared_ptr<const TCodePage> CodePage;
    // Null where a text of the rules has no form in this code page: its pages are passed over,
    // and Unusable says why.
    std::shared_ptr<const TCompiledRules> Compiled;
    std::string Unusable;
    // The rules as the journal records them for the pages read in this code page.
    TRecordedRules Recorded;
};

class TBatchMatching {
public:
    // Every page read in codePage; the texts of rules and of filters (which the journal
    // records beside them) in its encoding. Raises ERuleError.
    TBatchMatching(TMatchRules rules, std::shared_ptr<const TCodePage> codePage,
                   const TFileFilters& filters);
    // The code page chosen page by page: a page that is valid UTF-8 is read as UTF-8 with
    // utf8Rules; any other in fallback with fallbackRules, or, where the rules have no form
    // in fallback (none given), passed over for the reason unusable. Raises ERuleError.
    TBatchMatching(TMatchRules utf8Rules, std::shared_ptr<const TCodePage> fallback,
                   std::optional<TMatchRules> fallbackRules, std::string unusable,
                   const TFileFilters& filters);
    ~TBatchMatching();
    TBatchMatching(const TBatchMatching&) = delete;
    TBatchMatching& operator=(const TBatchMatching&) = delete;

    // The code page a page is read in, and its rules, by the page's loaded text.
    const TPageRules& For(std::string_view text) const;

    bool ByPage() const { return FPages.size() > 1; }
    // The one code page, or for the choice by page UTF-8 first, then the fallback.
    const std::vector<TPageRules>& Pages() const { return FPages; }
    // The code page as the batch's index names it: the one page's name, or ByPageName.
    const std::string& CodePageName() const { return FName; }
    // The rules as the batch's index records them: the one page's, or the UTF-8 ones.
    const TRecordedRules& BatchRules() const { return FPages.front().Recorded; }

private:
    std::vector<TPageRules> FPages;
    std::string FName;
};

// How a batch's index names the choice by page with this fallback ("auto:GB18030").
std::string ByPageName(std::string_view fallback);
