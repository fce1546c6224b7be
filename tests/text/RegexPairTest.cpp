/*
 * Tests the regular expression mode of ReplaceExtended through RunRules: group references and
 * escapes in replacements, compile errors and where they point, what dots and classes take under
 * several code pages, and line anchors and line ends. It also covers empty and zero-length
 * matches, the match limit, and a random check that a literal search and the same search as an
 * escaped expression give equal outcomes. Expected texts end in CR LF because each output line
 * ends that way, and an unchanged outcome has empty text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "tests/text/ExtendedRun.h"
#include "text/RuleErrors.h"

namespace {

// The first error that compiling the pairs raises.
ERuleError CompileError(std::vector<TReplacePair> pairs, std::string_view options = "E") {
    // When compiling succeeds, ADD_FAILURE marks the test failed without stopping it. A
    // placeholder error with npos positions and an empty message is then returned so that the
    // caller can go on.
    try {
        const TCompiledRules rules({std::move(pairs), Options(options)}, Utf8());
    } catch (const ERuleError& error) {
        return error;
    }
    ADD_FAILURE() << "the rules compiled";
    return ERuleError(ERuleError::npos, false, ERuleError::npos, "");
}

} // namespace

// The pattern has a named first group and an unnamed second one. On "John Smith", $1 and ${first}
// give John, $2 gives Smith, and $0, $& and \0 give the whole match. "$2x" stops the reference at
// the x, "$$" and "\$" give a dollar sign, \n writes CR LF, and forms that name nothing, such as
// "$x" or "\q", stay as written.
TEST(RegexPair, GroupsInTheReplacement) {
    struct Case {
        const char* Replacement;
        std::string Expected;
    } cases[] = {
        {"$2 $1", "Smith John"}, {"${2}x", "Smithx"},
        {"$2x", "Smithx"},       {"\\2 \\1", "Smith John"},
        {"$0!", "John Smith!"},  {"$&!", "John Smith!"},
        {"\\0!", "John Smith!"}, {"${first}", "John"},
        {"$$1", "$1"},           {"\\$1", "$1"},
        {"\\\\1", "\\1"},        {"a\\tb", "a\tb"},
        {"1\\n2", "1\r\n2"},     {"$x and $", "$x and $"},
        {"100$", "100$"},        {"\\q \\.", "\\q \\."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Replacement);
        EXPECT_EQ(RunRules("John Smith", {{"(?<first>\\w+) (\\w+)", c.Replacement}}, "E"),
                  (TOutcome{true, c.Expected + "\r\n"}));
    }
}

TEST(RegexPair, AGroupThatTookNoPartIsEmpty) {
    // The optional group takes no part on "ac", so $1 writes nothing and only the brackets remain.
    EXPECT_EQ(RunRules("ac", {{"a(b)?c", "[$1]"}}, "E"), (TOutcome{true, "[]\r\n"}));
}

// Position is the byte offset of the refused reference within the replacement: "x${nope}" fails at
// 1, where its dollar sign is. "$12" fails at 0 as a reference to group 12, because the pattern
// has only two groups.
TEST(RegexPair, BadReplacementsAreRefusedWithTheirPosition) {
    struct Case {
        const char* Replacement;
        std::size_t Position;
    } cases[] = {
        {"$3", 0}, {"x${nope}", 1}, {"ab${1", 2}, {"$12", 0}, {"\\3", 0}, {"${}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Replacement);
        const ERuleError error = CompileError({{"(a)(b)", c.Replacement}});
        EXPECT_TRUE(error.InReplacement());
        EXPECT_EQ(error.Position(), c.Position);
    }
}

// Each match is wrapped in angle brackets, so a bracket pair around each multibyte sequence shows
// that a dot or a range takes a whole character of the page, not a single byte.
TEST(RegexPair, ADotIsOneCharacterOfTheCodePage) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Pattern;
        std::string Expected;
        const TCodePage* Page;
    } cases[] = {
        {"UTF-8", "中文", ".", "<中><文>", &Utf8()},
        {"UTF-8, four bytes", "a😀", ".", "<a><😀>", &Utf8()},
        {"GB2312", "\xD6\xD0\xCE\xC4", ".", "<\xD6\xD0><\xCE\xC4>", &Gb2312()},
        {"GB18030, four bytes", "\x94\x39\xFC\x36\xD6\xD0", ".", "<\x94\x39\xFC\x36><\xD6\xD0>",
         &Gb18030()},
        {"Latin-1", "\xE9t\xE9", ".", "<\xE9><t><\xE9>", &Latin1()},
        {"a range of characters, UTF-8", "ab中文c", "[一-龥]+", "ab<中文>c", &Utf8()},
        {"a range of characters, GB2312",
         "ab\xD6\xD0\xCE\xC4"
         "c",
         "[\xD2\xBB-\xFD\xA1]+", "ab<\xD6\xD0\xCE\xC4>c", &Gb2312()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunRules(c.Text, {{c.Pattern, "<$0>"}}, "E", *c.Page),
                  (TOutcome{true, c.Expected + "\r\n"}));
    }
}

// These cases run under UTF-8, the default page of RunRules: full-width digits count for \d, and
// letters of any script count for [[:alpha:]].
TEST(RegexPair, ClassesBeyondAscii) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Pattern;
        std::string Expected;
    } cases[] = {
        {"\\w takes Chinese, digits and the underscore", "中_a1 x", "\\w+", "<中_a1> <x>"},
        {"\\d takes full-width digits", "１２3年", "\\d+", "<１２3>年"},
        {"\\s takes the ideographic space", "a\u3000b", "\\s", "a<\u3000>b"},
        {"[[:alpha:]] takes letters of every script", "é中3", "[[:alpha:]]+", "<é中>3"},
        {"[[:punct:]] takes full-width punctuation", "a，b", "[[:punct:]]", "a<，>b"},
        {"\\b stands between word and non-word", "中文 ab", "\\b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOutcome outcome = RunRules(c.Text, {{c.Pattern, "<$0>"}}, "E");
        if (c.Expected.empty()) {
            EXPECT_FALSE(outcome.Changed); // only zero-length matches: skipped
        } else {
            EXPECT_EQ(outcome, (TOutcome{true, c.Expected + "\r\n"}));
        }
    }
}

// Expected is compared only when Changed is set, because an unchanged outcome has empty text. In
// the first case the lines a, ba and a come back as X, bX and X, each ended by CR LF.
TEST(RegexPair, LinesAndLineEnds) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Pattern;
        bool Changed;
        std::string Expected;
    } cases[] = {
        {"^ and $ at every line", "a\r\nba\na", "^a|a$", true, "X\r\nbX\r\nX\r\n"},
        {"a dot stops at a line end", "a\nb", "a.b", false, ""},
        {"unless (?s)", "a\r\nb", "(?s)a.b", true, "X\r\n"},
        {"\\n matches CR LF, CR and LF", "a\r\nb a\rb a\nb", "a\\nb", true, "X X X\r\n"},
        {"a line end is one character: \\r never matches", "a\r\nb", "a\\r\\nb", false, ""},
        {"\\A only at the start of the page", "a\na", "\\Aa", true, "X\r\na\r\n"},
        {"a class of all but quotes crosses lines", "\"a\nb\"", "\"[^\"]*\"", true, "X\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunRules(c.Text, {{c.Pattern, "X"}}, "E"),
                  (TOutcome{c.Changed, c.Changed ? c.Expected : ""}));
    }
}

TEST(RegexPair, AnExpressionThatMatchesTheEmptyTextIsRefused) {
    for (const char* pattern : {"a*", "^", "$", "(?:)", "x?", "q|", "(a|)", "\\s*"}) {
        SCOPED_TRACE(pattern);
        const ERuleError error = CompileError({{"x", "y"}, {pattern, "y"}});
        // The refused pattern is the second pair, and Pair() counts from zero, so it reports 1.
        EXPECT_EQ(error.Pair(), 1u);
        EXPECT_FALSE(error.InReplacement());
        EXPECT_NE(error.Reason().find("empty text"), std::string::npos) << error.Message();
    }
}

TEST(RegexPair, ZeroLengthMatchesAreSkipped) {
    EXPECT_EQ(RunRules("ab", {{"(?=a)", "X"}}, "E"), (TOutcome{false, ""}));
    EXPECT_EQ(RunRules("ab cd", {{"\\b", "|"}}, "E"), (TOutcome{false, ""}));
    // x*(?=y) is empty before the second y: only the first match is taken.
    EXPECT_EQ(RunRules("xxy y", {{"x*(?=y)", "X"}}, "E"), (TOutcome{true, "Xy y\r\n"}));
}

TEST(RegexPair, ExpressionsThatDoNotCompileTellWhereAndWhy) {
    struct Case {
        const char* Pattern;
        std::size_t Position;
        const char* Reason; // a part of the library's message
    } cases[] = {
        {"a(b", 3, "parenthesis"}, {"[ab", 3, "["},
        {"*a", 0, "repetition"},   {"a{2,1}", 5, ""},
        {"(?<n>a)\\k<m>", 11, ""}, {"中(", 2, "parenthesis"}, // counted in characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pattern);
        const ERuleError error = CompileError({{"ok", ""}, {c.Pattern, "x"}});
        EXPECT_EQ(error.Pair(), 1u);
        EXPECT_FALSE(error.InReplacement());
        EXPECT_NE(error.Reason().find(c.Reason), std::string::npos) << error.Message();
        // Position is only an upper bound, because the library may point earlier, and an empty
        // Reason is found in any message. Pair() counts from zero while the message counts from
        // one, hence "Pair 2".
        EXPECT_LE(error.Position(), c.Position) << error.Message();
        EXPECT_NE(error.Message().find("Pair 2"), std::string::npos);
    }
}

TEST(RegexPair, APathologicalExpressionGivesUpWithAnErrorForThePage) {
    // Nested repetition on a run of letters that never ends in "b": the number of ways to
    // try grows twice as fast as the run, and the library's bound stops it.
    const std::string text = std::string(40, 'a') + " b";
    // The first pair finds no q, so the limit is reached in the second pair, reported as 1 and as
    // "Pair 2".
    const TCompiledRules rules({{{"q", "r"}, {"(a+)+b", "x"}}, Options("E")}, Utf8());
    try {
        ReplaceExtended(text, rules);
        FAIL() << "no error";
    } catch (const EMatchLimit& error) {
        EXPECT_EQ(error.Pair(), 1u);
        EXPECT_NE(error.Message().find("Pair 2"), std::string::npos);
    }
    // The same with -w, whose lookarounds lengthen the expression.
    const TCompiledRules words({{{"(a+)+b", "x"}}, Options("Ew")}, Utf8());
    EXPECT_THROW(ReplaceExtended(" " + text, words), EMatchLimit);
}

// The literal road and the regular expression road are written apart; on texts of
// characters, pieces and stray bytes they must agree.
TEST(RegexPair, LiteralTextsAgreeWithTheSameTextAsAnExpression) {
    struct TPage {
        const TCodePage* Page;
        std::vector<std::string> Words; // whole characters of the page
    };
    const std::vector<TPage> pages = {
        {&Utf8(), {"a", "A", "b",  "ab", "Ab", "é", "É",  "中", "ａ", "Ａ", "_", "1",
                   " ", ".", "$",  "(",  ")",  "[", "]",  "{",  "}",  "|",  "*", "+",
                   "?", "^", "\\", "/",  "-",  "#", "\"", "<",  ">",  "'",  "`", "，"}},
        {&Gb2312(),
         {"a", "A", "b", "ab", "\xD6\xD0", "\xA3\xC1", "\xA3\xE1", "\xA6\xA1", "\xA6\xC1", " ", "_",
          ".", "$"}},
        {&Latin1(), {"a", "A", "b", "\xE9", "\xC9", " ", "1", "."}},
    };
    // Stray bytes and line ends, drawn for one text piece in five, put broken characters and
    // breaks between whole ones.
    const std::vector<std::string> junk = {"\r\n", "\n", "\r", "\xFF", "\xD6", "\xB8", "\xC3"};
    const std::vector<std::string> letters = {"w", "i", "wi", "k", "wk", "ik"};
    // A fixed seed makes every run draw the same 20000 rounds, so a failure repeats.
    std::mt19937 engine(11);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
    };
    int changed = 0;
    for (int round = 0; round < 20000; ++round) {
        const TPage& page = pages[static_cast<std::size_t>(round) % pages.size()];
        std::string text;
        // Texts hold 0 to 15 pieces and searches 1 to 3, and a search piece is a newline one time
        // in six.
        for (std::size_t i = below(16); i > 0; --i) {
            text += below(5) == 0 ? junk[below(junk.size())] : page.Words[below(page.Words.size())];
        }
        std::string search;
        for (std::size_t i = 1 + below(3); i > 0; --i) {
            search += below(6) == 0 ? "\n" : page.Words[below(page.Words.size())];
        }
        std::string options = letters[below(letters.size())];
        if (options.find_first_of("wi") == std::string::npos &&
            search.find('\n') == std::string::npos) {
            options += "w"; // else the window's rule applies to the literal
        }
        // The same text as an expression: punctuation escaped, in a group so that it is not
        // taken for a literal.
        std::string pattern = "(?:";
        for (const char c : search) {
            if (c == '\n') {
                pattern += "\\n";
            } else {
                // \< \> \` \' are assertions; those stand for themselves unescaped.
                if (std::ispunct(static_cast<unsigned char>(c)) &&
                    std::string_view("<>`'").find(c) == std::string_view::npos) {
                    pattern += '\\';
                }
                pattern += c;
            }
        }
        pattern += ")";
        // One replacement in three contains a line break, so the roads are also compared on such
        // replacements.
        const std::string replacement = below(3) == 0 ? "r\ns" : "<r>";
        const TOutcome literal = RunRules(text, {{search, replacement}}, options, *page.Page);
        const TOutcome expression =
            RunRules(text, {{pattern, replacement}}, options + "E", *page.Page);
        // ASSERT_EQ ends the test at the first disagreement and prints the page, text, search and
        // options needed to repeat it.
        ASSERT_EQ(literal, expression) << page.Page->Name() << " text \"" << Escaped(text)
                                       << "\" search \"" << Escaped(search) << "\" " << options;
        // Without the group, escaped punctuation alone: the expression is taken as a text.
        const std::string escaped = pattern.substr(3, pattern.size() - 4);
        ASSERT_EQ(RunRules(text, {{escaped, replacement}}, options + "E", *page.Page), literal)
            << "pattern \"" << Escaped(escaped) << "\"";
        changed += literal.Changed;
    }
    // Over 1000 of the 20000 rounds must change their text, so the agreement is not only between
    // unchanged outcomes.
    EXPECT_GT(changed, 1000); // the texts do hold matches
}
