/*
 * Runs single files through TBatchStep and checks the report's outcome and reason together with
 * the bytes left on disk. The table covers a write-back with CR LF line ends, a file the filter
 * leaves out, a file without the search text, a read-only file, a file holding a NUL byte, dry
 * runs, and a GB2312 search that matches bytes but no whole character. Two more tests follow. One
 * checks that a failed write-back is reported with its message and leaves the file as it was. The
 * other checks that Load reads a file through an open directory handle and the entry's name, not
 * through the reported path.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "batch/BatchStep.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "tests/common/CodePages.h"
#include "platform/Exceptions.h"
#include "platform/FileHandle.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace {

// One search and replacement pair and one filter; every other pair and filter stays as TBatchRules
// starts it.
TBatchRules Rules(std::string search, std::string replacement, std::string filter = ".html") {
    TBatchRules rules;
    rules.Pairs[0] = {std::move(search), std::move(replacement)};
    rules.Filters[0] = std::move(filter);
    return rules;
}

} // namespace

// One file through the whole step: what it reports, and what is on disk afterwards.
TEST(BatchStep, EachOutcomeAndWhatIsLeftOnDisk) {
    // Each case gives a file, its bytes and mode, the rules, the dry-run flag and the code page,
    // and then the report and the bytes expected afterwards.
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        mode_t mode;
        TBatchRules rules;
        bool dryRun;
        const TCodePage& page;
        TFileOutcome outcome;
        TPassOverReason reason;
        std::string after;
    } cases[] = {
        {"a search text: written back with CR LF", "a.html", "x$#$y\nkeep", 0644, Rules("$#$", ""),
         false, Utf8(), TFileOutcome::Written, TPassOverReason::None, "xy\r\nkeep\r\n"},
        {"no filter in the path: not read", "a.txt", "$#$", 0644, Rules("$#$", ""), false, Utf8(),
         TFileOutcome::NotMatched, TPassOverReason::None, "$#$"},
        {"no search text: untouched", "a.html", "plain\n", 0644, Rules("$#$", ""), false, Utf8(),
         TFileOutcome::Unchanged, TPassOverReason::None, "plain\n"},
        {"read-only: passed over", "a.html", "$#$\n", 0444, Rules("$#$", ""), false, Utf8(),
         TFileOutcome::PassedOver, TPassOverReason::ReadOnly, "$#$\n"},
        {"a NUL byte: never written back", "a.html", std::string("a$#$\n\0binary", 12), 0644,
         Rules("$#$", ""), false, Utf8(), TFileOutcome::PassedOver, TPassOverReason::HeldNul,
         std::string("a$#$\n\0binary", 12)},
        {"dry run: would be written, nothing is", "a.html", "x$#$\n", 0644, Rules("$#$", ""), true,
         Utf8(), TFileOutcome::Written, TPassOverReason::None, "x$#$\n"},
        {"dry run of a read-only file", "a.html", "$#$\n", 0444, Rules("$#$", ""), true, Utf8(),
         TFileOutcome::PassedOver, TPassOverReason::ReadOnly, "$#$\n"},
        {"dry run without a search text", "a.html", "plain\n", 0644, Rules("$#$", ""), true, Utf8(),
         TFileOutcome::Unchanged, TPassOverReason::None, "plain\n"},
        // 中中 is D6 D0 D6 D0: "\xD0\xD6" passes the byte test but replaces nothing.
        {"a test that passes across a character boundary", "a.html", "\xD6\xD0\xD6\xD0\n", 0644,
         Rules("\xD0\xD6", "X"), false, Gb2312(), TFileOutcome::Written, TPassOverReason::None,
         "\xD6\xD0\xD6\xD0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        // Each case gets its own directory, so no file from one case is seen by the next.
        const std::string path = dir.Write(c.file, c.bytes);
        ::chmod(path.c_str(), c.mode);
        TStringList lines;
        // The step is built per case so that it takes the case's code page and dry-run flag.
        const TFileReport report = TBatchStep(c.page, c.dryRun).Handle(lines, {path}, c.rules);
        EXPECT_EQ(report.Outcome, c.outcome);
        EXPECT_EQ(report.Reason, c.reason);
        // In a case that is written and not dry, the bytes on disk change: "x$#$y\nkeep" becomes
        // "xy\r\nkeep\r\n", and in the GB2312 case only the line end changes. In every other case
        // the bytes stay as written.
        EXPECT_EQ(ReadBytes(path), c.after);
    }
}

TEST(BatchStep, AFailedWriteBackIsReportedAndLeavesTheFileAsItWas) {
    TTempDir dir;
    const std::string path = dir.Write("a.html", "$#$\n");
    TWriteFaults faults;
    // Only the open step of the write fails, with EIO; returning 0 lets every other step go on.
    faults.Fail = [](TWriteStep step) { return step == TWriteStep::Open ? EIO : 0; };
    // The faults hold while scoped lives, so they end with this test.
    const TScopedWriteFaults scoped(faults);
    TStringList lines;
    const TFileReport report = TBatchStep(Utf8()).Handle(lines, {path}, Rules("$#$", ""));
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::Failed);
    // The failure comes back as a pass-over with its message in the report rather than as an
    // exception.
    EXPECT_EQ(report.Message, "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), "$#$\n");
}

// The scanner hands over the open directory and the entry's name; the file is read through
// them, and the path only names it.
TEST(BatchStep, AFileIsLoadedThroughItsOpenDirectory) {
    TTempDir dir;
    dir.Write("site/a.html", "one $#$\n");
    // A handle to site; Load then finds a.html inside it by name.
    const TFileHandle site = OpenDirectory(dir / "site");
    ASSERT_TRUE(site.Valid());
    TStringList lines;
    const std::string shown = "/the/path/as/reported/a.html";
    const std::string name = "a.html";
    // The shown path does not exist, so the line can only come through the handle and the name.
    TBatchStep::Load(lines, {shown, &site, &name});
    EXPECT_EQ(lines.GetLine(0), "one $#$");
}
