#include "batch/WrittenContent.h"

#include <exception>
#include <memory>

#include "platform/Checksum.h"
#include "platform/CodePage.h"
#include "text/ExtendedPass.h"
#include "text/StringList.h"

namespace {

// The bytes the pass gave, as the batch's write-back would have written them.
std::optional<std::string> PassedAgain(const std::string& former, const TRecordedRules& rules,
                                       const TCodePage& page) {
    TStringList lines;
    lines.LoadBytes(former);
    if (rules.Matching) {
        const TCompiledRules compiled(*rules.Matching, page);
        TExtendedResult result = ReplaceExtended(lines.LoadedText(), compiled);
        if (!result.Changed) {
            return std::nullopt;
        }
        return std::move(result.Text);
    }
    if (!ReplaceInLines(lines, RulesOfFieldTexts(rules.Fields).Pairs, page)) {
        return std::nullopt;
    }
    return lines.Text();
}

} // namespace

std::optional<std::string> WrittenContent(const std::string& former, const TRecordedRules& rules,
                                          const std::string& batchCodePage, std::uint64_t newSize,
                                          std::uint32_t newChecksum) {
    const std::string& name = rules.CodePage.empty() ? batchCodePage : rules.CodePage;
    if (CodePageSupport(name) != TCodePageSupport::Supported) {
        return std::nullopt; // not a code page a batch runs in ("auto:GB18030" names none)
    }
    const std::shared_ptr<const TCodePage> page = TCodePage::Named(name);
    std::optional<std::string> written;
    try {
        written = PassedAgain(former, rules, *page);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Rules that no longer compile, or an expression that gives up: nothing is shown.
        return std::nullopt;
    }
    if (!written || written->size() != newSize || Checksum(*written) != newChecksum) {
        return std::nullopt;
    }
    return written;
}
