// What a write-back may leave in a file at any moment, told apart from a change by anyone
// else: an undo puts back the first and leaves the second alone.

#include <gtest/gtest.h>

#include <string>

#include "batch/WriteBackTrace.h"

TEST(WriteBackTrace, WhatAWriteCanLeaveAndWhatItCannot) {
    struct TCase {
        const char* What;
        std::string Now;
        std::string Former;
        std::string Written;
        bool Left;
    };
    const std::string former = "one foo\ntwo foo\n";       // 16 bytes
    const std::string longer = "one bar!\r\ntwo bar!\r\n"; // grows to 20
    const std::string shorter = "one\r\ntwo\r\n";          // shrinks to 10
    const TCase cases[] = {
        {"not begun", former, former, longer, true},
        {"done, grown", longer, former, longer, true},
        {"done, shrunk", shorter, former, shorter, true},
        {"cut short at 5 bytes", longer.substr(0, 5) + former.substr(5), former, longer, true},
        {"cut short past the old end", longer.substr(0, 18), former, longer, true},
        {"whole but not yet cut to length", shorter + former.substr(10), former, shorter, true},
        {"put back in part after a failure",
         former.substr(0, 3) + longer.substr(3, 6) + former.substr(9), former, longer, true},
        {"appended to after the write", longer + "mine\n", former, longer, false},
        {"a word changed after the write", "one BAR!\r\ntwo bar!\r\n", former, longer, false},
        {"cut to nothing", "", former, longer, false},
        {"longer than both", former + "12345", former, longer.substr(0, 17), false},
        {"shorter than the old, not the new", former.substr(0, 12), former, shorter, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MayBeLeftByWriteBack(c.Now, c.Former, c.Written), c.Left) << c.What;
    }
}
