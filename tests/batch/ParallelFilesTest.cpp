// The files of a batch read, passed and written on several threads: how much they hold at once.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>

#include "batch/ParallelFiles.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/FileHandle.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Files(const std::string& tree) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(tree))) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), FsPath(tree)).string()] =
                ReadBytes(PathText(entry.path()));
        }
    }
    return files;
}

// Page i's name, appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about
// `"p" + std::to_string(i) + ".html"`.
std::string PageName(std::size_t i) {
    std::string name = "p";
    name += std::to_string(i);
    name += ".html";
    return name;
}

} // namespace

// Pages of every size read ahead on several threads: what is held at once never passes the
// limit by more than one page, and every page is written as on one thread.
TEST(ParallelFiles, ReadAheadHoldsNoMoreThanItsLimitAndOnePage) {
    TTempDir dir;
    constexpr std::uint64_t kLimit = 1 << 20;
    constexpr std::size_t kLargest = 3 << 20;
    const std::size_t sizes[] = {300 << 10, 900 << 10, kLargest,  200 << 10, 700 << 10,
                                 kLargest,  500 << 10, 100 << 10, 800 << 10, 2 << 20};
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = "site/p" + std::to_string(i) + ".html";
        const std::string line = "foo " + std::string(98, 'x') + "\n";
        std::string page;
        while (page.size() + line.size() <= sizes[i]) {
            page += line;
        }
        dir.Write(name, page);
        std::string written;
        for (std::size_t at = 0; at < page.size(); at += line.size()) {
            written += "bar " + std::string(98, 'x') + "\r\n";
        }
        expected[PageName(i)] = written;
    }
    TBatchRules rules;
    rules.Pairs[0] = {"foo", "bar"};
    TBatchStep step(TCodePage::FromLocale());
    step.BeginBatch();
    std::atomic<int> written = 0;
    TParallelFiles files(
        step, rules, 4, {256, kLimit, 2}, true,
        [&](TParallelFiles::TPrepared& file) {
            file.Commit = file.Report.Outcome == TFileOutcome::Written && step.Claim(file.Stamp);
            return !file.Unreadable && !file.OutOfMemory;
        },
        [&](TParallelFiles::TPrepared& file) {
            written += file.Report.Outcome == TFileOutcome::Written;
        },
        [] { return 0; });
    const auto directory = std::make_shared<const TFileHandle>(OpenDirectory(dir / "site"));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = PageName(i);
        files.Add({dir / ("site/" + name), directory, name, TEntryKind::Regular});
    }
    files.Finish();
    step.EndBatch();
    EXPECT_EQ(written.load(), static_cast<int>(std::size(sizes)));
    EXPECT_EQ(Files(dir / "site"), expected);
    EXPECT_LE(files.PeakBytes(), kLimit + kLargest);
    EXPECT_GT(files.PeakBytes(), 0u);
}
