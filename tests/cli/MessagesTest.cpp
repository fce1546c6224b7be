// The command line's texts in the user's language and code page.

#include <gtest/gtest.h>

#include <string>

#include "cli/Catalogue.h"
#include "cli/Messages.h"

namespace {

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
    if (ChineseCatalogue().empty()) {
        GTEST_SKIP() << "the catalogue holds no translation yet";
    }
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
