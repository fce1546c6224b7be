/*
 * Tests the INI-style settings calls against a file named zeroraz.ini in the configuration
 * directory that a TConfigHome provides. Read and Write wrap GetPrivateProfileStringA and
 * WritePrivateProfileStringA with that file name. EntriesOf lists a directory, so a test can check
 * that no temporary file was left beside the settings. The cases cover how values are found
 * (section and key matched ignoring case and surrounding blanks, the first match winning, matched
 * quotes stripped), byte-exact rewrites that keep the file's line ends, refusal of an oversized
 * file, and when a read sees a file that has changed since it was last read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/ProfileService.h"
#include "tests/common/ConfigHome.h"

namespace fs = std::filesystem;

namespace {

const char* const kFile = "zeroraz.ini";

std::string Read(const char* section, const char* key, const char* defaultValue,
                 std::size_t bufferSize = 2048) {
    // One byte more than the size passed, filled with 'X', so the check below can tell whether the
    // call put its terminating NUL right after the copied characters and wrote nothing past
    // bufferSize.
    std::vector<char> buffer(bufferSize + 1, 'X');
    const std::size_t copied =
        GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), bufferSize, kFile);
    // The returned count leaves out the terminator: with bufferSize 4 and a longer value, copied
    // is 3 and buffer[3] must be NUL.
    EXPECT_EQ(buffer[copied], '\0');
    return std::string(buffer.data(), copied);
}

bool Write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, kFile);
}

// Names are sorted so that comparing against an expected vector does not depend on the order the
// directory is listed in.
std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ProfileService, ReadsTheStoredValueOrTheDefault) {
    struct TCase {
        const char* Content; // nullptr: no file at all
        const char* Expected;
    };
    const std::string big(3000, 'v');
    const std::string bigFile = "[config]\r\nname1=" + big + "\r\n";
    // Each case gets its own home. "dflt" comes back when the file, section or key is absent or
    // the key is commented out with ';', while an empty stored value gives "" instead. Duplicate
    // keys resolve to the first key in the first matching section, and a leading UTF-8 byte-order
    // mark is skipped.
    const TCase cases[] = {
        {nullptr, "dflt"},
        {"", "dflt"},
        {"[other]\r\nname1=x\r\n", "dflt"},
        {"[config]\r\nname2=x\r\n", "dflt"},
        {"[config]\r\n[other]\r\nname1=x\r\n", "dflt"},
        {"[config]\r\n;name1=x\r\n", "dflt"},
        {"[config]\r\nname1=\r\n", ""},
        {"[config]\r\nname1=stored\r\n", "stored"},
        {"[config]\nname1=lf\n", "lf"},
        {"[config]\r\nname1=last", "last"},
        {"[config]\r\nname1= \t a b \t \r\n", "a b"},
        {"[config]\r\nname1=\"double\"\r\n", "double"},
        {"[config]\r\nname1='single'\r\n", "single"},
        {"[config]\r\nname1=  \" kept blanks \"  \r\n", " kept blanks "},
        {"[config]\r\nname1=\"\"twice\"\"\r\n", "\"twice\""},
        {"[config]\r\nname1=\"mixed'\r\n", "\"mixed'"},
        {"[config]\r\nname1=\"\r\n", "\""},
        {"[config]\r\nname1=a=b\r\n", "a=b"},
        {"  [ CONFIG ]  \r\n  NAME1  =case\r\n", "case"},
        {"[config]\r\nname1=first\r\nname1=second\r\n[config]\r\nname1=third\r\n", "first"},
        {"\xEF\xBB\xBF[config]\r\nname1=marked\r\n", "marked"},
        {"[other]\r\nk=v\r\n\r\n[config]\r\nother=1\r\n\r\nname1=found\r\n", "found"},
    };
    for (const TCase& c : cases) {
        TConfigHome home;
        if (c.Content != nullptr) {
            home.Write(kFile, c.Content);
        }
        EXPECT_EQ(Read("config", "name1", "dflt"), c.Expected)
            << (c.Content != nullptr ? c.Content : "(no file)");
    }

    TConfigHome home;
    home.Write(kFile, bigFile);
    // The 3000-character value is cut to what fits the 2048-byte buffer less its terminator, 2047
    // characters; a default is cut the same way, so "default" with size 4 gives "def".
    EXPECT_EQ(Read("config", "name1", ""), big.substr(0, 2047));
    EXPECT_EQ(Read("config", "name1", "", 4), "vvv");
    EXPECT_EQ(Read("config", "missing", "default", 4), "def");
    // A null default reads as the empty string.
    EXPECT_EQ(Read("config", "missing", nullptr), "");
}

TEST(ProfileService, AWriteChangesOneLineAndKeepsEveryOtherByte) {
    TConfigHome home;
    const std::string before = "; a comment\r\n"
                               "[other]\r\n"
                               "name1=not ours\r\n"
                               "\r\n"
                               "[Config]\r\n"
                               "Name1 = old\r\n"
                               "junk line\n"
                               "name9=  x  \r\n"
                               "\r\n"
                               "[last]\r\n"
                               "k=\"v\"";
    const std::string path = home.Write(kFile, before);

    ASSERT_TRUE(Write("config", "name1", "new"));
    std::string expected = before;
    // Only the text after '=' is replaced: the key's spelling and the blank before '=' stay, so
    // the 11 bytes "Name1 = old" become "Name1 =new".
    expected.replace(expected.find("Name1 = old"), 11, "Name1 =new");
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_TRUE(Write("config", "name2", ""));
    // A new key goes after the section's last line, the name9 line, ahead of the blank line before
    // [last].
    expected.insert(expected.find("\r\n\r\n[last]") + 2, "name2=\r\n");
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_TRUE(Write("new", "key", " spaced "));
    // A missing section is appended after a blank line; its value is stored with its blanks but
    // read back trimmed.
    expected += "\r\n[new]\r\nkey= spaced \r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    EXPECT_EQ(Read("config", "name2", "dflt"), "");
    EXPECT_EQ(Read("new", "key", ""), "spaced");
    EXPECT_EQ(Read("last", "k", ""), "v");
    EXPECT_EQ(EntriesOf(home.Config()), std::vector<std::string>{kFile});
}

TEST(ProfileService, AWriteKeepsTheLineEndsTheFileUses) {
    struct TCase {
        const char* Before;
        const char* After;
    };
    // With no file or an empty one, CRLF is used; a file written with LF gets LF, and an
    // unterminated last line is ended before the new key is added. The last case shows that a
    // replaced line keeps its own CRLF.
    const TCase cases[] = {
        {nullptr, "[config]\r\nname1=v\r\n"},
        {"", "[config]\r\nname1=v\r\n"},
        {"[config]\nname4=a\n", "[config]\nname4=a\nname1=v\n"},
        {"[config]\nname4=a", "[config]\nname4=a\nname1=v\n"},
        {"[config]\r\nname4=a", "[config]\r\nname4=a\r\nname1=v\r\n"},
        {"[other]\nk=v\n", "[other]\nk=v\n[config]\nname1=v\n"},
        {"[config]\nname1=old\r\nname4=a\n", "[config]\nname1=v\r\nname4=a\n"},
    };
    for (const TCase& c : cases) {
        TConfigHome home;
        if (c.Before != nullptr) {
            home.Write(kFile, c.Before);
        }
        ASSERT_TRUE(Write("config", "name1", "v"));
        EXPECT_EQ(ReadBytes(home.File(kFile)), c.After)
            << (c.Before != nullptr ? c.Before : "(no file)");
    }
}

TEST(ProfileService, TheFlushCallAndUnusableNamesAreHarmless) {
    TConfigHome home;
    // All-null arguments act as a flush: it succeeds without creating the configuration directory.
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile));
    EXPECT_FALSE(fs::exists(home.Config()));
    // An empty file name refuses the write, and a read of it returns the default "d", one
    // character.
    EXPECT_FALSE(WritePrivateProfileStringA("config", "name1", "v", ""));
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileStringA("config", "name1", "d", buffer, sizeof buffer, ""), 1u);
    // A zero-size buffer copies nothing.
    EXPECT_EQ(GetPrivateProfileStringA("config", "name1", "d", buffer, 0, kFile), 0u);
}

// A real full filesystem: a small tmpfs in a private mount namespace, where permitted.
TEST(ProfileService, AFileLargerThanAnySettingsFileCountsAsMissing) {
    TConfigHome home;
    // 2 << 20 gives 2 MiB of ';' comment bytes after a valid entry: the stored value is still not
    // seen, and the write is refused with the file left byte for byte as it was.
    const std::string huge = "[config]\r\nname1=stored\r\n" + std::string(2 << 20, ';') + "\r\n";
    const std::string path = home.Write(kFile, huge);
    EXPECT_EQ(Read("config", "name1", "dflt"), "dflt");
    EXPECT_FALSE(Write("config", "name1", "new"));
    EXPECT_EQ(ReadBytes(path), huge);
}

// The text is read once and kept; a flush, and any change to the file, make the next read
// read it again.
TEST(ProfileService, ReadsSeeTheFileAsItIsAfterAFlushOrAChange) {
    TConfigHome home;
    const std::string path = home.Write(kFile, "[config]\r\nname1=one\r\n");
    EXPECT_EQ(Read("config", "name1", ""), "one");
    // A change of size is noticed without a flush; the same-sized rewrite below is seen only once
    // a flush follows it.
    home.Write(kFile, "[config]\r\nname1=second\r\n"); // another size
    EXPECT_EQ(Read("config", "name1", ""), "second");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile));
    home.Write(kFile, "[config]\r\nname1=thirds\r\n"); // the same size
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile));
    EXPECT_EQ(Read("config", "name1", ""), "thirds");
    // A write through this API also makes the next read see the new value.
    EXPECT_TRUE(Write("config", "name1", "fourth"));
    EXPECT_EQ(Read("config", "name1", ""), "fourth");
}
