#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Failure.h"
#include "tests/app/Form1Fixture.h"

namespace {

// The keys of the settings file in the order they stand in it.
std::vector<std::string> KeysInOrder(const std::string& settings) {
    std::vector<std::string> keys;
    std::istringstream lines(ReadBytes(settings));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0) {
            keys.push_back(line.substr(0, eq));
        }
    }
    return keys;
}

const std::array<std::string, kRuleFieldCount> kDefaults = {
    "$#$", "", ".html", "$#$", "", "$#$", "", "$#$", "", ".html", ".html", ".html"};

} // namespace

using TUnit1Test = TForm1Test;

// Start-up: the fields from the settings file (here: none, so the defaults), the hint colour
// lime green. The first exit writes every key, in the order of their roles.
TEST_F(TUnit1Test, WithoutASettingsFileTheDefaultsAndTheFirstExitWritesEveryKey) {
    EXPECT_EQ(Skin.Fields, kDefaults);
    EXPECT_EQ(Skin.HintColour, clLime);
    ASSERT_NE(Form->FileLines, nullptr);
    Destroy();
    EXPECT_EQ(KeysInOrder(SettingsFile()),
              (std::vector<std::string>{"name1", "name4", "name6", "name8", "name2", "name5",
                                        "name7", "name9", "name3", "name10", "name11", "name12"}));
}

TEST_F(TUnit1Test, AnEmptiedFieldComesBackEmptyAndBytesPassUntouched) {
    const std::string bytes = "\xd6\xd0\xce\xc4.htm"; // "中文.htm" in GB2312
    SetRule(1, "");
    SetRule(3, bytes);
    Destroy();
    Skin = {};
    Create();
    EXPECT_EQ(Skin.Fields[0], "");
    EXPECT_EQ(Skin.Fields[2], bytes);
}

TEST_F(TUnit1Test, APartialFileGivesDefaultsForTheRest) {
    Destroy();
    Dir.Write("config/" + IniFileName, "[config]\r\nname4=four\r\nname12=\r\n");
    Skin = {};
    Create();
    std::array<std::string, kRuleFieldCount> expected = kDefaults;
    expected[3] = "four";
    expected[11] = "";
    EXPECT_EQ(Skin.Fields, expected);
}

// A write refused at exit shows one error box, "Unable to write to " and the file's name with
// a full stop; the file stays as it was, and shutdown goes on.
TEST_F(TUnit1Test, ARefusedSaveShowsOneErrorBox) {
    Destroy();
    const std::string before = ReadBytes(SettingsFile());
    Create();
    SetRule(1, "changed");
    using std::filesystem::perms;
    std::filesystem::permissions(SettingsFile(),
                                 perms::owner_read | perms::group_read | perms::others_read);
    Destroy();
    EXPECT_EQ(Skin.Errors, std::vector<std::string>{"Unable to write to " + IniFileName + "."});
    EXPECT_EQ(ReadBytes(SettingsFile()), before);
}

// A failure in FormCreate is shown, and its remaining steps are skipped: the fields keep
// their design texts, and minimising does not hide.
TEST_F(TUnit1Test, AFailureInFormCreateSkipsItsRemainingSteps) {
    Destroy();
    Skin = {};
    Skin.FailHintColour = true;
    Create();
    EXPECT_EQ(Skin.Errors, std::vector<std::string>{"No hint colour here."});
    EXPECT_EQ(Skin.Fields, (std::array<std::string, kRuleFieldCount>{}));
    Form->ApplicationMinimized();
    EXPECT_TRUE(Skin.WindowShown);
}

// What leaves a handler is shown in the standard error box, EAbort silently; nothing leaves
// the guard.
TEST_F(TUnit1Test, TheGuardShowsEveryFailure) {
    struct TCase {
        const char* Name;
        void (*Raise)();
        std::vector<std::string> Shown;
    };
    const TCase cases[] = {
        {"Exception", [] { throw EFCreateError("a.html"); }, {"Cannot create file a.html."}},
        {"EAbort", [] { throw EAbort(); }, {}},
        {"bad_alloc", [] { throw std::bad_alloc(); }, {"Out of memory."}},
        {"std::exception", [] { throw std::runtime_error("went wrong"); }, {"went wrong."}},
        {"anything else", [] { throw 7; }, {"Unexpected failure."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Skin.Errors.clear();
        EXPECT_FALSE(Form->Guarded(c.Raise));
        EXPECT_EQ(Skin.Errors, c.Shown);
    }
    EXPECT_TRUE(Form->Guarded([] {}));
}

// The error box's full stop: appended unless the message ends in "." or a lower code.
TEST(TErrorBoxTextTest, AFullStopUnlessTheMessageEndsInOne) {
    EXPECT_EQ(ErrorBoxText("Unable to write to zeroraz.ini"), "Unable to write to zeroraz.ini.");
    EXPECT_EQ(ErrorBoxText("Stream write error."), "Stream write error.");
    EXPECT_EQ(ErrorBoxText("ends in a blank "), "ends in a blank ");
    EXPECT_EQ(ErrorBoxText("(see above)"), "(see above)");
    EXPECT_EQ(ErrorBoxText("文件"), "文件.");
    EXPECT_EQ(ErrorBoxText("\xce\xc4"), "\xce\xc4."); // "文" in GB2312
    EXPECT_EQ(ErrorBoxText(""), "");
}
