// Where the program keeps its files on Windows: the settings in the user's roaming application
// data (%APPDATA%), the journal below the local one (%LOCALAPPDATA%).
#include <string>

#include <gtest/gtest.h>

#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "tests/common/EnvironmentValue.h"

TEST(ProgramPathsWindows, TheFoldersFollowTheEnvironmentOrTheSystemsOwn) {
    const struct {
        const char* Variable;
        std::string (*Folder)();
    } folders[] = {{"APPDATA", ConfigurationDirectory}, {"LOCALAPPDATA", StateDirectory}};
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.Variable);
        const TEnvironmentValue variable(folder.Variable);
        variable.Set("D:\\Users\\用户\\AppData\\");
        EXPECT_EQ(folder.Folder(), "D:\\Users\\用户\\AppData");
        // Without an absolute path there, the system's known folder.
        for (const char* value : {static_cast<const char*>(nullptr), "relative\\folder", ""}) {
            variable.Set(value);
            const std::string known = folder.Folder();
            EXPECT_TRUE(IsAbsolutePath(known)) << known;
            EXPECT_NE(known, "relative\\folder");
        }
    }
}

TEST(ProgramPathsWindows, TheProgramFileIsThisOne) {
    const std::string program = ProgramFilePath();
    EXPECT_TRUE(IsAbsolutePath(program)) << program;
    EXPECT_TRUE(program.ends_with("\\platform_tests.exe")) << program;
}
