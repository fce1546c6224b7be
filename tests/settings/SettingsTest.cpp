/*
 * Tests ReadSettings, WriteSettings, LoadSettings and SaveSettings on an ini file in a temporary
 * config home from TConfigHome. Fields pass through TFakeFields, whose "design N" texts differ
 * from every default, so a test can tell whether a text came from the file, from the defaults or
 * from the untouched fields. Its BeforeGet hook runs as WriteSettings takes each field's text,
 * which lets one test make the file read-only partway through a write. The tests also check that
 * the global IniFile is nullptr after each call.
 */
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "platform/Exceptions.h"
#include "settings/Settings.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/ConfigHome.h"

namespace {

const std::string kFile = "zeroraz.ini";

// Edit1 .. Edit12 in memory, starting with design-time texts, with a hook run before a
// field's text is taken.
class TFakeFields : public TRuleFieldTexts {
public:
    TFakeFields() {
        for (int i = 1; i <= 12; ++i) {
            SetText(i, "design " + std::to_string(i));
        }
    }
    // The hook runs before the stored text is handed back, so it sees the order in which keys are
    // taken.
    std::string GetText(int editNumber) const override {
        if (BeforeGet) {
            BeforeGet(editNumber);
        }
        return TRuleFieldTexts::GetText(editNumber);
    }
    std::function<void(int)> BeforeGet;
};

// Index i holds the default of key name(i+1).
const std::array<std::string, 12> kDefaults = {"$#$", "",    ".html", "$#$",   "",      "$#$",
                                               "",    "$#$", "",      ".html", ".html", ".html"};

// Keys are not written in number order: name1, 4, 6, 8, then 2, 5, 7, 9, then 3, 10, 11, 12, each
// line ending in CR LF.
const std::string kAllDefaults = "[config]\r\n"
                                 "name1=$#$\r\nname4=$#$\r\nname6=$#$\r\nname8=$#$\r\n"
                                 "name2=\r\nname5=\r\nname7=\r\nname9=\r\n"
                                 "name3=.html\r\nname10=.html\r\nname11=.html\r\nname12=.html\r\n";

} // namespace

TEST(Settings, WithoutAFileTheDefaultsShowAndAllTwelveKeysAreWrittenInOrder) {
    TConfigHome home;
    TFakeFields fields;
    ReadSettings(kFile, fields);
    EXPECT_EQ(fields.Texts, kDefaults);
    EXPECT_EQ(IniFile, nullptr);

    WriteSettings(kFile, fields);
    EXPECT_EQ(ReadBytes(home.File(kFile)), kAllDefaults);
    EXPECT_EQ(IniFile, nullptr);
}

// An emptied field stays empty instead of taking its default, spaces around a text are trimmed, a
// 3000-byte text comes back cut to 2047 bytes, and key 6, which ReadSettings filled with its
// default, comes back as "$#$".
TEST(Settings, StoredTextsComeBackAsTheyWereSavedAnEmptiedFieldStaysEmpty) {
    TConfigHome home;
    TFakeFields saved;
    ReadSettings(kFile, saved);
    saved.SetText(1, "");
    saved.SetText(3, "");
    saved.SetText(2, "\xD6\xD0 \"x\" y");
    saved.SetText(4, " padded ");
    saved.SetText(12, std::string(3000, 'f'));
    WriteSettings(kFile, saved);

    TFakeFields loaded;
    ReadSettings(kFile, loaded);
    EXPECT_EQ(loaded.Texts[0], "");
    EXPECT_EQ(loaded.Texts[2], "");
    EXPECT_EQ(loaded.Texts[1], "\xD6\xD0 \"x\" y");
    EXPECT_EQ(loaded.Texts[3], "padded");
    EXPECT_EQ(loaded.Texts[11], std::string(2047, 'f'));
    EXPECT_EQ(loaded.Texts[5], "$#$");
}

TEST(Settings, APartialFileGivesDefaultsForTheRestAndGetsAllTwelveKeys) {
    TConfigHome home;
    home.Write(kFile, "[config]\r\nname4=abc\r\nname10=.htm\r\n");
    TFakeFields fields;
    ReadSettings(kFile, fields);
    std::array<std::string, 12> expected = kDefaults;
    expected[3] = "abc";
    expected[9] = ".htm";
    EXPECT_EQ(fields.Texts, expected);

    WriteSettings(kFile, fields);
    // Keys already in the file keep their place, and the missing ones follow in the usual order.
    EXPECT_EQ(ReadBytes(home.File(kFile)), "[config]\r\nname4=abc\r\nname10=.htm\r\n"
                                           "name1=$#$\r\nname6=$#$\r\nname8=$#$\r\n"
                                           "name2=\r\nname5=\r\nname7=\r\nname9=\r\n"
                                           "name3=.html\r\nname11=.html\r\nname12=.html\r\n");
}

TEST(Settings, ARefusedWriteRaisesAndWritesNoLaterKey) {
    {
        TConfigHome home;
        const std::string path = home.Write(kFile, "[config]\r\nname1=old\r\n");
        ::chmod(path.c_str(), 0444);
        TFakeFields fields;
        EXPECT_EQ(FailureMessage<EIniFileException>([&] { WriteSettings(kFile, fields); }),
                  "Unable to write to zeroraz.ini");
        EXPECT_EQ(ReadBytes(path), "[config]\r\nname1=old\r\n");
        EXPECT_EQ(IniFile, nullptr);
    }
    {
        // The file turns read-only just before the third key, name6, is written.
        TConfigHome home;
        TFakeFields fields;
        // Keys go name1, name4, name6, so making the file read-only before name6's text is taken
        // leaves only the first two in it; with no read first, they hold the design texts.
        fields.BeforeGet = [&](int editNumber) {
            if (editNumber == 6) {
                ::chmod(home.File(kFile).c_str(), 0444);
            }
        };
        EXPECT_THROW(WriteSettings(kFile, fields), EIniFileException);
        EXPECT_EQ(ReadBytes(home.File(kFile)), "[config]\r\nname1=design 1\r\nname4=design 4\r\n");
    }
}

TEST(Settings, LoadAndSaveUseTheFileNamedAfterTheProgram) {
    TConfigHome home;
    // Clearing the global name stops a name set by an earlier test from carrying over.
    IniFileName.clear();
    TFakeFields fields;
    // Without a load there is nothing loaded to keep, and no file is written.
    SaveSettings(fields);
    EXPECT_FALSE(std::filesystem::exists(home.Config()));

    LoadSettings(fields);
    // This test program is settings_tests (or its sanitised twin settings_tests_san).
    EXPECT_TRUE(ExeFileName.starts_with("settings_tests")) << ExeFileName;
#ifdef _WIN32
    // settings_tests.exe: its last three bytes give way to "ini".
    EXPECT_EQ(IniFileName, ExeFileName.substr(0, ExeFileName.size() - 3) + "ini");
#else
    // Elsewhere ".ini" is appended to the whole program name.
    EXPECT_EQ(IniFileName, ExeFileName + ".ini");
#endif
    EXPECT_EQ(fields.Texts, kDefaults);
    SaveSettings(fields);
    EXPECT_EQ(ReadBytes(home.File(IniFileName)), kAllDefaults);
}
