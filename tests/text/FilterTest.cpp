/*
 * Table test of PathMatchesFilters: a filter is found as a case-sensitive substring anywhere in
 * the path, even in a directory name or mid-word, any non-empty entry suffices, and empty entries
 * match nothing.
 */
#include <gtest/gtest.h>

#include "text/Filter.h"

TEST(Filter, ExactCaseAnywhereInThePath) {
    const TFileFilters html = {".html", ".html", ".html", ".html"};
    struct Case {
        const char* path;
        TFileFilters filters;
        bool matches;
    } cases[] = {
        {"/site/index.html", html, true},
        {"/site/index.html.bak", html, true},
        {"/old.html/readme.txt", html, true},
        {"/site/INDEX.HTML", html, false},
        {"/site/a.htm", {"", "", "", ".htm"}, true},
        {"/site/a.html", {"", "", "", ""}, false},
        {"/x/thtml", {"htm", "", "", ""}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathMatchesFilters(c.path, c.filters), c.matches) << c.path;
    }
}
