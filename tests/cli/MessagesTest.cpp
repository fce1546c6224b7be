// The command line's texts in the user's language and code page.

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "batch/BatchErrors.h"
#include "batch/BatchRun.h"
#include "batch/JournalStore.h"
#include "batch/Undo.h"
#include "cli/Catalogue.h"
#include "cli/HelpText.h"
#include "cli/Messages.h"
#include "platform/ProgramPaths.h"
#include "scan/PathGlobs.h"
#include "text/RuleErrors.h"

namespace {

// The columns a UTF-8 line takes on a terminal: two for each wide (CJK, full-width) character.
std::size_t DisplayWidth(const std::string& line) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        }
        const bool wide =
            (point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
            (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
            (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
            (point >= 0xFFE0 && point <= 0xFFE6);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

// Speaks language while it lives, then asks the locale again.
class TSpeaking {
public:
    explicit TSpeaking(std::string language) { SpeakLanguage(std::move(language)); }
    ~TSpeaking() { SpeakLanguage({}); }
    TSpeaking(const TSpeaking&) = delete;
    TSpeaking& operator=(const TSpeaking&) = delete;
};

} // namespace

TEST(Messages, InsertsWhatItIsGivenWhereTheTextSays) {
    const TSpeaking english("C");
    EXPECT_EQ(Text("{2} before {1}", {"one", "two"}), "two before one");
    EXPECT_EQ(Text("no such {3} here, {1}", {"a"}), "no such {3} here, a");
    EXPECT_EQ(Text("a path {1}", {"/w/\xB9\xFA.html"}), "a path /w/\xB9\xFA.html")
        << "what is inserted keeps its bytes";
}

TEST(Messages, SpeaksChineseUnderAChineseLocaleAndEnglishOtherwise) {
    ASSERT_FALSE(ChineseCatalogue().empty());
    const std::string english = ChineseCatalogue().begin()->first;
    const std::string chinese = ChineseCatalogue().begin()->second;
    {
        const TSpeaking speaking("en_GB");
        EXPECT_EQ(Text(english), english);
    }
    {
        const TSpeaking speaking("zh_CN");
        EXPECT_EQ(Text(english), chinese); // the tests run under C.UTF-8: UTF-8 out
    }
    EXPECT_EQ(Text("a text no catalogue holds"), "a text no catalogue holds");
}

// The help fits an 80-column terminal in either language, and the Chinese help is Chinese.
TEST(Messages, TheHelpFitsEightyColumnsInEitherLanguage) {
    for (const char* language : {"C", "zh_CN"}) {
        SCOPED_TRACE(language);
        const TSpeaking speaking(language);
        const std::string help = HelpText("~/.config/zeroraz.ini");
        std::size_t start = 0;
        for (std::size_t end; (end = help.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = help.substr(start, end - start);
            EXPECT_LE(DisplayWidth(line), 80u) << line;
        }
        EXPECT_EQ(start, help.size()) << "the help ends with a line break";
    }
    const TSpeaking chinese("zh_CN");
    EXPECT_TRUE(HelpText("x").starts_with("用法：zeroraz-cli")) << HelpText("x");
}

// The engine's own messages, as the engine makes them, reach a Chinese user in Chinese: whole,
// with what they insert (itself a message of the engine, or a list of them) translated too,
// and paths and numbers as they were.
TEST(Messages, TheEnginesMessagesAreTranslatedWhole) {
    TUndoResult partly;
    partly.Files = {{"/s/a.html", TUndoOutcome::NotReached, "x"},
                    {"/s/b.html", TUndoOutcome::NotReached, "x"},
                    {"/s/c.html", TUndoOutcome::RecordDamaged, ""}};
    struct TCase {
        std::string Engine;
        std::string Chinese;
    };
    const std::vector<TCase> cases = {
        {EJournalRefused("/s, t/zeroraz", "/s, t/zeroraz is writable by others (mode 0777)", false)
             .Message(),
         "无法把日志存放在 /s, t/zeroraz：/s, t/zeroraz 可被其他用户写入（权限 0777）；请把日志放在"
         "你自己的状态目录中（" +
             std::string(StateDirectoryVariable()) + "）"},
        {partly.WhyIncomplete(), "2 个文件未能到达，1 条记录损坏"},
        {TPathGlobs::Problem("/"), "它不指向任何路径"},
        {EndingOf(std::make_exception_ptr(EInterrupted(2))), "被信号 2 中断"},
        {EMatchLimit(0, "it needed more memory than a match may take").Message(),
         "第 1 个替换对：正则表达式在这段文本上放弃了：所需内存超过一次匹配的上限"},
        {"a message of no catalogue", "a message of no catalogue"},
    };
    for (const TCase& c : cases) {
        {
            const TSpeaking chinese("zh_CN");
            EXPECT_EQ(Translated(c.Engine), c.Chinese);
        }
        const TSpeaking english("C");
        EXPECT_EQ(Translated(c.Engine), c.Engine);
    }
}
