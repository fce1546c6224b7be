#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "platform/CodePage.h"
#include "tests/common/CodePages.h"
#include "platform/Exceptions.h"
#include "platform/FileHandle.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace {

TBatchRules Rules(std::string search, std::string replacement, std::string filter = ".html") {
    TBatchRules rules;
    rules.Pairs[0] = {std::move(search), std::move(replacement)};
    rules.Filters[0] = std::move(filter);
    return rules;
}

} // namespace

// One file through the whole step: what it reports, and what is on disk afterwards.
TEST(BatchStepLinux, AFileThatCannotBeReadEndsTheBatch) {
    TTempDir dir;
    const std::string link = dir / "broken.html";
    std::filesystem::create_symlink(dir / "nowhere", link);
    TStringList lines;
    EXPECT_EQ(FailureMessage<EFOpenError>(
                  [&] { TBatchStep(Utf8()).Handle(lines, {link}, Rules("$#$", "")); }),
              "Cannot open file " + link);
    // A file that takes no part is never opened, readable or not.
    EXPECT_EQ(TBatchStep(Utf8()).Handle(lines, {link}, Rules("$#$", "", ".txt")).Outcome,
              TFileOutcome::NotMatched);
}
