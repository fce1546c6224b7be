/*
 * Tests that one TCompiledRules can be used by ReplaceExtended from several threads at once.
 * Results are first computed on one thread for 64 texts built so that every rule finds something.
 * Then four threads each run all the texts five times and count differences in their own slot, so
 * no counter is shared. The counts are read only after every thread has joined.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/text/ExtendedRun.h"

// One compiled rule set, as a batch's workers share it: every thread gets what one thread
// alone gets.
TEST(ConcurrentRules, ThreadsShareOneCompiledRuleSet) {
    const TCodePage page("GB2312");
    const TCompiledRules rules({{{"(\\w+)=\"([^\"]*)\"", "$2=$1"},
                                 {"\xA3\xE1", "\xA3\xC1"},
                                 {"old", "new"},
                                 {"x\ny", "xy"},
                                 {"\xD6\xD0+", "-"}},
                                Options("Eik")},
                               page);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) {
        std::string text;
        for (int j = 0; j < 50; ++j) {
            // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `"a" + std::string`.
            text += 'a';
            text += std::to_string(i * j);
            text += "=\"v\xA3\xE1\" OLD\r\nx\ny \xD6\xD0\xD6\xD0 ";
        }
        texts.push_back(text);
    }
    std::vector<TExtendedResult> expected;
    for (const std::string& text : texts) {
        expected.push_back(ReplaceExtended(text, rules));
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value, so each thread writes only mismatches[t]; the texts, rules and
        // expected results are only read.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const TExtendedResult result = ReplaceExtended(texts[i], rules);
                    mismatches[t] +=
                        result.Changed != expected[i].Changed || result.Text != expected[i].Text;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int count : mismatches) {
        EXPECT_EQ(count, 0);
    }
}
