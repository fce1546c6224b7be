// Boost.Regex, header-only from Debian's headers, compiles and runs in the Windows build.
#include <gtest/gtest.h>

#include <string>

#include <boost/regex.hpp>

TEST(BoostRegex, MatchesAndReplacesInTheWindowsBuild) {
    const boost::regex pattern(R"(<title>([^<]*)</title>)", boost::regex::icase);
    const std::string page = "<html><TITLE>Old name</TITLE></html>";
    boost::smatch match;
    ASSERT_TRUE(boost::regex_search(page, match, pattern));
    EXPECT_EQ(match[1].str(), "Old name");
    EXPECT_EQ(boost::regex_replace(page, pattern, "<title>New</title>"),
              "<html><title>New</title></html>");
}
