/*
 * Checks how TStringList loads files into lines, saves them back, and fails. A table of file bytes
 * is written to a temporary directory, loaded, then compared line by line, with the NUL flag and
 * with the bytes a save writes. The other tests cover replacing a single line, out-of-range
 * indices raising EStringListError with the index in the message, and open or create failures that
 * raise while leaving the list or file as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Exceptions.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace {

std::vector<std::string> LinesOf(const TStringList& list) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < list.LineCount(); ++i) {
        lines.push_back(list.GetLine(i));
    }
    return lines;
}

} // namespace

// Every row: file bytes, the lines they load as, and the bytes a save writes back.
TEST(StringList, LoadAndSaveFollowTheLineRulesByteForByte) {
    using Lines = std::vector<std::string>;
    // From the rows: CR LF, a lone CR and a lone LF each end one line, and a final line end adds
    // no empty line. "a\r\r\nb" gives a, "", b. Loading stops at the first NUL, so "a\0b\r\nc"
    // keeps only "a". Every saved line ends in CR LF, and an empty list saves as no bytes.
    struct Case {
        std::string file;
        Lines lines;
        std::string saved;
    } cases[] = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"\n", {""}, "\r\n"},
        {"\r", {""}, "\r\n"},
        {std::string("a\0b\r\nc", 6), {"a"}, "a\r\n"},
        {std::string("\0a", 2), {}, ""},
        {"\xEF\xBB\xBFx\t\x01\xFF", {"\xEF\xBB\xBFx\t\x01\xFF"}, "\xEF\xBB\xBFx\t\x01\xFF\r\n"},
    };
    TTempDir dir;
    TStringList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        // Emptied first: on Windows the list holds the file it loaded, and nobody may write it.
        list.ClearLines();
        const std::string path = dir.Write("a.html", c.file);
        list.LoadLines(path);
        EXPECT_EQ(LinesOf(list), c.lines);
        // HeldNul is true exactly when the file had a NUL, even though the lines keep only the
        // text before it.
        EXPECT_EQ(list.HeldNul(), c.file.find('\0') != std::string::npos);
        const std::string out = dir / "out.html";
        list.SaveLines(out);
        EXPECT_EQ(ReadBytes(out), c.saved);
    }
}

TEST(StringList, PutLineReplacesOneLineAndEqualTextChangesNothing) {
    TStringList list;
    list.LoadBytes("a\nb\nc");
    list.PutLine(1, "B");
    const std::string copy = list.GetLine(1);
    list.PutLine(1, "x");
    EXPECT_EQ(copy, "B");
    // Writing a line's own text back changes nothing. The other two lines and the count stay as
    // they were, and the text uses CR LF.
    list.PutLine(2, list.GetLine(2));
    EXPECT_EQ(list.Text(), "a\r\nx\r\nc\r\n");
    EXPECT_EQ(list.LineCount(), 3);
}

TEST(StringList, IndicesOutsideTheListRaise) {
    TStringList list;
    list.LoadBytes("a\nb");
    // Both -1 and 2 (one past the last of two lines) are out of range. The message repeats the
    // index as given.
    for (std::int32_t index : {-1, 2}) {
        EXPECT_EQ(FailureMessage<EStringListError>([&] { list.GetLine(index); }),
                  "List index out of bounds (" + std::to_string(index) + ")");
        EXPECT_THROW(list.PutLine(index, "x"), EStringListError);
    }
}

TEST(StringList, AFileThatCannotBeOpenedLeavesTheListAlone) {
    TTempDir dir;
    TStringList list;
    list.LoadBytes("kept");
    EXPECT_EQ(FailureMessage<EFOpenError>([&] { list.LoadLines(dir / "missing.html"); }),
              "Cannot open file " + (dir / "missing.html"));
    // The failed load raised EFOpenError naming the path, and the line loaded earlier is still
    // there.
    EXPECT_EQ(list.GetLine(0), "kept");
}

TEST(StringList, SavingOverAReadOnlyFileRaisesAndChangesNothing) {
    TTempDir dir;
    const std::string path = dir.Write("a.html", "a\nb\n");
    TStringList list;
    list.LoadLines(path);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(FailureMessage<EFCreateError>([&] { list.SaveLines(path); }),
              "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
}
