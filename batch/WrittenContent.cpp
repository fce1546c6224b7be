#include "batch/WrittenContent.h"

#include <memory>

#include "batch/JournalIndex.h"
#include "platform/Checksum.h"
#include "platform/CodePage.h"
#include "text/StringList.h"

std::optional<std::string> WrittenContent(const std::string& former,
                                          const std::array<std::string, kRuleFieldCount>& rules,
                                          const std::string& codePage, std::uint64_t newSize,
                                          std::uint32_t newChecksum) {
    const std::shared_ptr<const TCodePage> page = TCodePage::Named(codePage);
    if (!page) {
        return std::nullopt;
    }
    TStringList lines;
    lines.LoadBytes(former);
    if (!ReplaceInLines(lines, RulesOfFieldTexts(rules).Pairs, *page)) {
        return std::nullopt;
    }
    std::string written = lines.Text();
    if (written.size() != newSize || Checksum(written) != newChecksum) {
        return std::nullopt;
    }
    return written;
}
