/*
 * Checks that ConfigurationDirectory and StateDirectory take an absolute XDG variable with its
 * trailing slashes dropped, and otherwise fall back to a fixed subdirectory of HOME.
 * ExpectFollowsTheEnvironment sets both variables for each case through TEnvironmentValue and
 * compares what the function returns.
 */
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "platform/ProgramPaths.h"
#include "tests/common/EnvironmentValue.h"

namespace {

struct TCase {
    // Null leaves the variable unset, which is not the same case as an empty value.
    const char* Xdg; // the XDG variable's value; nullptr: unset
    const char* Home;
    const char* Expected;
};

// What directory() answers for each case, with the XDG variable and HOME set as it says.
void ExpectFollowsTheEnvironment(const char* variable, std::string (*directory)(),
                                 std::initializer_list<TCase> cases) {
    const TEnvironmentValue xdg(variable);
    const TEnvironmentValue home("HOME");
    for (const TCase& c : cases) {
        xdg.Set(c.Xdg);
        home.Set(c.Home);
        EXPECT_EQ(directory(), c.Expected)
            << variable << "=" << (c.Xdg != nullptr ? c.Xdg : "(unset)") << " HOME=" << c.Home;
    }
}

} // namespace

TEST(ConfigurationDirectoryLinux, FollowsTheEnvironment) {
    // An empty or relative XDG value is ignored in favour of HOME. A trailing slash on HOME is
    // dropped, and a HOME of "/" gives "/.config" rather than "//.config".
    ExpectFollowsTheEnvironment("XDG_CONFIG_HOME", ConfigurationDirectory,
                                {
                                    {"/xdg/config", "/home/u", "/xdg/config"},
                                    {"/xdg/config//", "/home/u", "/xdg/config"},
                                    {nullptr, "/home/u", "/home/u/.config"},
                                    {"", "/home/u/", "/home/u/.config"},
                                    {"relative/config", "/home/u", "/home/u/.config"},
                                    {nullptr, "/", "/.config"},
                                });
}

TEST(StateDirectoryLinux, FollowsTheEnvironment) {
    // The same rules with .local/state: "/home/u//" still gives a single slash before .local.
    ExpectFollowsTheEnvironment("XDG_STATE_HOME", StateDirectory,
                                {
                                    {"/xdg/state/", "/home/u", "/xdg/state"},
                                    {nullptr, "/home/u//", "/home/u/.local/state"},
                                    {"relative/state", "/home/u", "/home/u/.local/state"},
                                    {nullptr, "/", "/.local/state"},
                                });
}
