#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "about/Unit4.h"
#include "tests/app/Form1Fixture.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The about window's skin: closes at once, counting its showings.
class TCountingAboutSkin : public TForm2Skin {
public:
    void ShowModalWindow(bool) override { ++Showings; }
    void CloseModalWindow() override {}
    void BringToFront() override {}
    int Showings = 0;
};

// Makes the start directory and five directories below it, each with a page to rewrite.
void MakeFiveDirectories(const TTestTree& dir) {
    for (int i = 0; i < 5; ++i) {
        dir.Write("site/d" + std::to_string(i) + "/a.html", "$#$");
    }
}

} // namespace

using TBatchHandlersTest = TForm1Test;

TEST_F(TBatchHandlersTest, ABatchRewritesListsAndCounts) {
    SetRule(1, "foo");
    SetRule(2, "bar");
    SetRule(4, "bar");
    SetRule(5, "baz");
    const std::string tree = Dir / "site";
    Dir.Write("site/a.html", "foo\nFOO foo\n");
    Dir.Write("site/b.html", "nothing\n");
    Dir.Write("site/c.txt", "foo\n");
    Dir.Write("site/sub/d.html.bak", "x foo");

    RunBatch(tree);

    EXPECT_EQ(ReadBytes(tree + "/a.html"), "baz\r\nbaz baz\r\n");
    EXPECT_EQ(ReadBytes(tree + "/b.html"), "nothing\n");
    EXPECT_EQ(ReadBytes(tree + "/c.txt"), "foo\n");
    EXPECT_EQ(ReadBytes(tree + "/sub/d.html.bak"), "x baz\r\n");
    EXPECT_EQ(Sorted(Skin.Rows),
              Sorted({WalkPath(tree, "a.html"), WalkPath(tree, "sub/d.html.bak")}));
    EXPECT_EQ(Form->ResultPaths(), Skin.Rows);
    EXPECT_EQ(ChangedCount, 2);
    EXPECT_EQ(Skin.Panels[1], "2");
    EXPECT_EQ(Skin.Panels[2], "");
    EXPECT_EQ(Skin.RowsScrolledTo, 2u); // the last row is in sight once the batch is done
    EXPECT_EQ(CurrentFileName.rfind(tree, 0), 0u);
    EXPECT_FALSE(Form->BatchRunning());
    EXPECT_TRUE(Skin.Errors.empty());
    EXPECT_TRUE(Skin.Unexpected.empty());
}

TEST_F(TBatchHandlersTest, TheProgressLineKeepsTheLastTextOfTheWalk) {
    const std::string empty = Dir / "empty";
    std::filesystem::create_directories(empty);
    RunBatch(empty);
    EXPECT_EQ(Skin.Progress, "找到下级目录: " + empty);
    EXPECT_EQ(Skin.Panels[1], "0");
    EXPECT_TRUE(Skin.Rows.empty());

    // A file that matches a filter is shown, whether or not it is written back; one that
    // matches none leaves the line as it was.
    Dir.Write("files/only.html", "no rule text here");
    Dir.Write("files/other.txt", "$#$");
    RunBatch(Dir / "files");
    EXPECT_EQ(Skin.Progress, "当前搜索文件: " + WalkPath(Dir / "files", "only.html"));
}

TEST_F(TBatchHandlersTest, TwoBatchesInARowStartAfresh_ACancelKeepsTheLast) {
    Dir.Write("one/a.html", "$#$");
    Dir.Write("one/b.html", "$#$");
    Dir.Write("two/c.html", "$#$");
    RunBatch(Dir / "one");
    EXPECT_EQ(Skin.Rows.size(), 2u);
    Skin.Panels[2] = "left by someone";
    RunBatch(Dir / "two");
    EXPECT_EQ(Skin.Rows, std::vector<std::string>{WalkPath(Dir / "two", "c.html")});
    EXPECT_EQ(Skin.Panels[1], "1");
    EXPECT_EQ(Skin.Panels[2], "");

    const std::string progress = Skin.Progress;
    Skin.NextDirectoryCancel();
    Press(&TForm1::SpeedButton3Click);
    EXPECT_EQ(Skin.Rows, std::vector<std::string>{WalkPath(Dir / "two", "c.html")});
    EXPECT_EQ(Form->ResultPaths(), Skin.Rows);
    EXPECT_EQ(Skin.Panels[1], "1");
    EXPECT_EQ(Skin.Progress, progress);
    EXPECT_EQ(ChangedCount, 1);
}

// While the walk runs, the window shows a new batch: the rows and the count of the one before
// are gone, the second panel is cleared and the progress line follows the walk.
TEST_F(TBatchHandlersTest, ABatchStartsFromAClearedWindow) {
    Dir.Write("one/a.html", "$#$");
    Dir.Write("two/sub/b.html", "$#$");
    RunBatch(Dir / "one");
    Skin.Panels[2] = "left by someone";
    bool seen = false;
    Skin.WhileMessagesRun = [this, &seen](int) {
        if (seen) {
            return; // the first time messages run in this batch, at its start directory
        }
        seen = true;
        EXPECT_TRUE(Form->BatchRunning());
        EXPECT_TRUE(Skin.Rows.empty());
        EXPECT_TRUE(Form->ResultPaths().empty());
        EXPECT_EQ(ChangedCount, 0);
        EXPECT_EQ(Skin.Panels[1], "0");
        EXPECT_EQ(Skin.Panels[2], "");
        EXPECT_EQ(Skin.Progress, "找到下级目录: " + (Dir / "two"));
    };
    RunBatch(Dir / "two");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Form->BatchRunning());
    EXPECT_EQ(Skin.Rows, std::vector<std::string>{WalkPath(Dir / "two", "sub/b.html")});
    EXPECT_EQ(Skin.Panels[1], "1");
}

TEST_F(TBatchHandlersTest, AnUnreadableFileEndsTheBatchWithOneErrorBox) {
    const std::string tree = Dir / "site";
    Dir.Write("site/a.html", "$#$");
    std::error_code error;
    std::filesystem::create_symlink(Dir / "nowhere", tree + "/broken.html", error);
    if (error) {
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    RunBatch(tree);
    EXPECT_EQ(Skin.Errors,
              std::vector<std::string>{"Cannot open file " + WalkPath(tree, "broken.html") + "."});
    // Whatever the batch did before the unreadable file stays done and shown.
    EXPECT_EQ(static_cast<int>(Skin.Rows.size()), ChangedCount);
    EXPECT_EQ(Skin.Panels[1], std::to_string(ChangedCount));
    EXPECT_FALSE(Form->BatchRunning());
}

TEST_F(TBatchHandlersTest, AReadOnlyFileIsPassedOverAndTheBatchGoesOn) {
    const std::string tree = Dir / "site";
    const std::string readOnly = Dir.Write("site/ro.html", "$#$\n");
    Dir.Write("site/rw1.html", "$#$\n");
    Dir.Write("site/rw2.html", "$#$\n");
    using std::filesystem::perms;
    std::filesystem::permissions(readOnly,
                                 perms::owner_read | perms::group_read | perms::others_read);
    RunBatch(tree);
    EXPECT_EQ(ReadBytes(readOnly), "$#$\n");
    EXPECT_EQ(Sorted(Skin.Rows), Sorted({WalkPath(tree, "rw1.html"), WalkPath(tree, "rw2.html")}));
    EXPECT_EQ(Skin.Panels[1], "2");
    EXPECT_TRUE(Skin.Errors.empty());
}

TEST_F(TBatchHandlersTest, TheChoosersFailureIsShownAndNothingIsReset) {
    Dir.Write("site/a.html", "$#$");
    RunBatch(Dir / "site");
    const std::string progress = Skin.Progress;
    Skin.NextDirectoryFailure();
    Press(&TForm1::SpeedButton3Click);
    EXPECT_EQ(Skin.Errors, std::vector<std::string>{"Unable to create directory."});
    EXPECT_EQ(Skin.Rows.size(), 1u);
    EXPECT_EQ(Skin.Panels[1], "1");
    EXPECT_EQ(Skin.Progress, progress);
}

// The fields are read afresh for every file: a rule changed while the walk lets messages run
// applies from the next file on.
TEST_F(TBatchHandlersTest, TheRulesAreReadAfreshForEveryFile) {
    Dir.Write("site/a/x.html", "aaa bbb");
    Dir.Write("site/b/y.html", "aaa bbb");
    Skin.WhileMessagesRun = [this](int) {
        SetRule(1, BaseName(Skin.Progress) == "b" ? "bbb" : "aaa");
    };
    RunBatch(Dir / "site");
    EXPECT_EQ(ReadBytes(Dir / "site/a/x.html"), " bbb\r\n");
    EXPECT_EQ(ReadBytes(Dir / "site/b/y.html"), "aaa \r\n");
}

TEST_F(TBatchHandlersTest, ASecondPressDuringABatchIsIgnored) {
    Dir.Write("site/sub/a.html", "$#$");
    Skin.WhileMessagesRun = [this](int) { Press(&TForm1::SpeedButton3Click); };
    RunBatch(Dir / "site");
    EXPECT_GE(Skin.MessageRuns, 2);
    EXPECT_TRUE(Skin.Unexpected.empty()); // the chooser was not asked again
    EXPECT_EQ(Skin.Rows, std::vector<std::string>{WalkPath(Dir / "site", "sub/a.html")});
    EXPECT_EQ(Skin.Panels[1], "1");
    EXPECT_TRUE(Skin.Errors.empty());
}

// "是[&Y]" during a batch stops the walk at the next directory; the window closes once the
// walk has unwound, and the rules are saved when it is destroyed. "否[&N]" changes nothing.
TEST_F(TBatchHandlersTest, AnExitConfirmedDuringABatchStopsTheWalk) {
    MakeFiveDirectories(Dir);
    SetRule(2, "kept at the exit");
    Skin.NextAnswer(TQuestionAnswer::Yes);
    Skin.WhileMessagesRun = [this](int run) {
        if (run == 1) {
            Press(&TForm1::N23Click);
            EXPECT_FALSE(Skin.Closed); // not while the walk runs
        }
    };
    RunBatch(Dir / "site");
    EXPECT_TRUE(Skin.Closed);
    EXPECT_EQ(ChangedCount, 0); // stopped at the first directory below the start
    EXPECT_EQ(Skin.MessageRuns, 1);
    EXPECT_EQ(Skin.Questions.size(), 1u);
    EXPECT_TRUE(Skin.Errors.empty());
    Destroy();
    EXPECT_NE(ReadBytes(SettingsFile()).find("name2=kept at the exit"), std::string::npos);
}

TEST_F(TBatchHandlersTest, AnExitRefusedDuringABatchLetsItGoOn) {
    MakeFiveDirectories(Dir);
    Skin.NextAnswer(TQuestionAnswer::No);
    Skin.WhileMessagesRun = [this](int run) {
        if (run == 1) {
            Skin.CloseBox();
        }
    };
    RunBatch(Dir / "site");
    EXPECT_FALSE(Skin.Closed);
    EXPECT_EQ(ChangedCount, 5);
    EXPECT_EQ(Skin.Questions.size(), 1u);
}

// SIGINT, SIGTERM and SIGHUP during a batch: the walk stops at the next directory, and the
// window closes without the question.
TEST_F(TBatchHandlersTest, AnInterruptionDuringABatchStopsTheWalkAndCloses) {
    MakeFiveDirectories(Dir);
    Skin.WhileMessagesRun = [this](int run) {
        if (run == 1) {
            Form->InterruptionReceived();
        }
    };
    RunBatch(Dir / "site");
    EXPECT_TRUE(Skin.Closed);
    EXPECT_EQ(ChangedCount, 0);
    EXPECT_TRUE(Skin.Questions.empty());
    EXPECT_TRUE(Skin.Errors.empty());
}

// The about window may open during a batch; the walk waits until it closes, then goes on.
TEST_F(TBatchHandlersTest, TheAboutWindowOpensDuringABatch) {
    TCountingAboutSkin aboutSkin;
    TForm2 about(aboutSkin);
    Form->SetAboutWindow(&about);
    MakeFiveDirectories(Dir);
    Skin.WhileMessagesRun = [this](int run) {
        if (run == 2) {
            Press(&TForm1::N15Click);
        }
    };
    RunBatch(Dir / "site");
    EXPECT_EQ(aboutSkin.Showings, 1);
    EXPECT_EQ(ChangedCount, 5);
}

TEST_F(TBatchHandlersTest, TheSaveButtonWritesOneRowPerLine) {
    Dir.Write("site/a.html", "$#$");
    Dir.Write("site/b.html", "$#$");
    RunBatch(Dir / "site");
    const std::string saved = Dir / "rows.txt";
    Skin.NextSaveFileName(saved);
    Press(&TForm1::SpeedButton5Click);
    EXPECT_EQ(ReadBytes(saved), Skin.Rows[0] + "\n" + Skin.Rows[1] + "\n");

    Skin.NextSaveFileName(""); // cancelled
    Press(&TForm1::SpeedButton5Click);
    EXPECT_TRUE(Skin.Errors.empty());

    // A file that cannot be made is reported in the error box, and the program goes on.
    const std::string nowhere = Dir / "missing/rows.txt";
    Skin.NextSaveFileName(nowhere);
    Press(&TForm1::SpeedButton5Click);
    ASSERT_EQ(Skin.Errors.size(), 1u);
    EXPECT_EQ(Skin.Errors[0].rfind("Cannot create file " + nowhere, 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A pass over a file outside a batch (the hidden button clicked) does nothing.
TEST_F(TBatchHandlersTest, TheHiddenButtonOutsideABatchDoesNothing) {
    CurrentFileName = Dir.Write("a.html", "$#$");
    Form->ClickButton1();
    EXPECT_EQ(ReadBytes(CurrentFileName), "$#$");
    EXPECT_TRUE(Skin.Rows.empty());
    EXPECT_TRUE(Skin.Errors.empty());
}
