// The message catalogue: the PO format as the program reads it, and that every text the
// command line writes has its Chinese translation.

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "cli/Catalogue.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The texts source hands to Text(), each a string literal (adjacent literals joined), as C++
// reads it: the few escapes the texts use undone.
std::vector<std::string> TextsCalledIn(const std::string& source) {
    std::vector<std::string> texts;
    for (std::size_t at = source.find("Text("); at != std::string::npos;
         at = source.find("Text(", at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(source[at - 1])) != 0 ||
                       source[at - 1] == '_')) {
            continue; // another name that ends in Text
        }
        std::size_t i = at + 5;
        std::string text;
        bool literal = false;
        while (true) {
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i])) != 0) {
                ++i;
            }
            if (i >= source.size() || source[i] != '"') {
                break;
            }
            literal = true;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    const char next = source[++i];
                    text.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
                } else {
                    text.push_back(source[i]);
                }
            }
            ++i;
        }
        if (literal) {
            texts.push_back(text);
        }
    }
    return texts;
}

} // namespace

TEST(Catalogue, ReadsThePoFormat) {
    const auto catalogue = ParseCatalogue(R"(# a comment
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "one"
msgstr "一"

msgid ""
"two "
"lines\n"
msgstr "两\t行\n"

#, fuzzy
msgid "guessed"
msgstr "猜的"

msgid "untranslated"
msgstr ""

msgid "quote \"and\" back\\slash"
msgstr "引号\"与\"反斜杠\\"

msgctxt "engine"
msgid "one"
msgstr "壹"
)");
    EXPECT_EQ(catalogue.size(), 4u);
    EXPECT_EQ(catalogue.at(std::string("engine") + kContextEnd + "one"), "壹")
        << "a text with a context is kept apart from the same text without";
    EXPECT_EQ(catalogue.at("one"), "一");
    EXPECT_EQ(catalogue.at("two lines\n"), "两\t行\n");
    EXPECT_EQ(catalogue.at("quote \"and\" back\\slash"), "引号\"与\"反斜杠\\");
    EXPECT_EQ(catalogue.count("guessed"), 0u) << "a fuzzy entry is no translation";
    EXPECT_EQ(catalogue.count("untranslated"), 0u);
}

// Every text the command line hands to Text() stands translated in po/zh_CN.po; a text added
// without its translation is named here.
TEST(Catalogue, EveryTextOfTheCommandLineIsTranslated) {
    std::set<std::string> untranslated;
    std::size_t texts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZR_SOURCE_DIR) / "cli")) {
        for (const std::string& text : TextsCalledIn(ReadBytes(PathText(entry.path())))) {
            ++texts;
            if (ChineseCatalogue().count(text) == 0) {
                untranslated.insert(text);
            }
        }
    }
    std::string named;
    for (const std::string& text : untranslated) {
        named += "\n  " + text;
    }
    EXPECT_TRUE(untranslated.empty())
        << untranslated.size() << " of " << texts << " texts have no translation:" << named;
}
