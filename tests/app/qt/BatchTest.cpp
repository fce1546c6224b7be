/*
 * Qt Test cases for the batch started from the Directory button: each builds a file tree under a
 * fresh directory, sets rule fields, answers the directory chooser from the script and runs the
 * batch, then checks the file bytes, the list rows, the count in status panel 1, the progress line
 * and the error boxes. A QTimer::singleShot(0, ...) set up before RunBatch fires while the walk is
 * running, which is how the tests press buttons, close the window or deliver an interruption
 * during a batch. The cases also cover a cancelled chooser, unreadable and read-only files, a
 * journal directory owned by another user, a second press, and saving the list.
 */
#include <filesystem>

#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/Settings.h"
#include "tests/app/qt/FormFixture.h"
#include "tests/common/PathText.h"
#include "tests/common/QtTestMain.h"

namespace {

// Takes a copy and sorts it, so the checks don't rely on the order in which the walk finds files.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TBatchTest : public QObject {
    Q_OBJECT

private slots:
    void BatchRewritesListsAndCounts() {
        TFormFixture f;
        f.SetRule(1, "foo");
        f.SetRule(2, "bar");
        f.SetRule(4, "bar");
        f.SetRule(5, "baz");
        const std::string tree = f.Dir / "site";
        // Only a.html and the .bak file below sub contain the rule text and have a name the batch
        // takes; b.html has no match and c.txt is passed over by its name.
        f.Dir.Write("site/a.html", "foo\nFOO foo\n");
        f.Dir.Write("site/b.html", "nothing\n");
        f.Dir.Write("site/c.txt", "foo\n");
        f.Dir.Write("site/sub/d.html.bak", "x foo");

        f.RunBatch(tree);

        // "foo\nFOO foo\n" becomes "baz\r\nbaz baz\r\n": every "foo", in either case, ends as
        // "baz", and each line end becomes CRLF.
        QCOMPARE(ReadBytes(tree + "/a.html"), std::string("baz\r\nbaz baz\r\n"));
        QCOMPARE(ReadBytes(tree + "/b.html"), std::string("nothing\n"));
        QCOMPARE(ReadBytes(tree + "/c.txt"), std::string("foo\n"));
        // "x foo" had no line end; the rewritten file gains a trailing "\r\n".
        QCOMPARE(ReadBytes(tree + "/sub/d.html.bak"), std::string("x baz\r\n"));
        QCOMPARE(Sorted(f.Rows()),
                 QStringList({QPath(tree + "/a.html"), QPath(tree + "/sub/d.html.bak")}));
        // Status panel 1 and ChangedCount both give the two changed files; the unchanged files get
        // no row.
        QCOMPARE(f.Window->StatusPanelText(1), QStringLiteral("2"));
        QCOMPARE(ChangedCount, 2);
        // The progress line keeps the last text of the walk: a file or a directory.
        QVERIFY(f.Progress().startsWith(QStringLiteral("当前搜索文件: ")) ||
                f.Progress().startsWith(QStringLiteral("找到下级目录: ")));
        QVERIFY(f.Dialogs.Errors().isEmpty());
        QVERIFY(f.Dialogs.Unexpected().isEmpty());
    }

    void TheProgressLineFollowsTheWalk() {
        TFormFixture f;
        const std::string tree = f.Dir / "empty";
        std::filesystem::create_directories(tree);
        f.RunBatch(tree);
        // In an empty tree the only text the walk shows is the start directory itself.
        QCOMPARE(f.Progress(), QStringLiteral("找到下级目录: ") + QPath(tree));
        QCOMPARE(f.Window->StatusPanelText(1), QStringLiteral("0"));
        QCOMPARE(f.Rows(), QStringList());

        f.Dir.Write("files/only.html", "no rule text here");
        f.RunBatch(f.Dir / "files");
        // A file without the rule text is still shown on the progress line as it is searched.
        QCOMPARE(f.Progress(), QStringLiteral("当前搜索文件: ") + QPath(f.Dir / "files/only.html"));
    }

    void TwoBatchesInARowStartAfresh_CancelKeepsTheLast() {
        TFormFixture f;
        // "$#$" is the first field's default text, so these files match without any rule being
        // set.
        f.Dir.Write("one/a.html", "$#$");
        f.Dir.Write("one/b.html", "$#$");
        f.Dir.Write("two/c.html", "$#$");
        f.RunBatch(f.Dir / "one");
        QCOMPARE(f.Rows().size(), 2);
        f.RunBatch(f.Dir / "two");
        // The second batch replaces the first batch's rows instead of adding to them.
        QCOMPARE(f.Rows(), QStringList({QPath(f.Dir / "two/c.html")}));
        QCOMPARE(f.Window->StatusPanelText(1), QStringLiteral("1"));

        const QString progress = f.Progress();
        // A cancelled chooser leaves the rows, the count and the progress line as they were.
        f.Dialogs.NextDirectoryCancel();
        f.Window->ui->SpeedButton3->click();
        QCOMPARE(f.Rows(), QStringList({QPath(f.Dir / "two/c.html")}));
        QCOMPARE(f.Window->StatusPanelText(1), QStringLiteral("1"));
        QCOMPARE(f.Progress(), progress);
    }

    void AnUnreadableFileEndsTheBatchWithOneErrorBox() {
        TFormFixture f;
        const std::string tree = f.Dir / "site";
        f.Dir.Write("site/a.html", "$#$");
        // A dangling link with an .html name cannot be opened; it ends the batch with "Cannot open
        // file " and its path.
        std::filesystem::create_symlink(f.Dir / "nowhere", tree + "/broken.html");
        f.RunBatch(tree);
        QCOMPARE(f.Dialogs.Errors(), QStringList({QStringLiteral("Cannot open file ") +
                                                  QPath(tree + "/broken.html") + "."}));
        // Whatever the batch did before the unreadable file stays done and shown.
        QCOMPARE(f.Rows().size(), ChangedCount);
        QCOMPARE(f.Window->StatusPanelText(1), QString::number(ChangedCount));
        // The batch is over after the failure, so a new one can start.
        QVERIFY(!f.Window->Form.BatchRunning());
    }

    void AReadOnlyFileIsPassedOverAndTheBatchGoesOn() {
        TFormFixture f;
        const std::string tree = f.Dir / "site";
        f.Dir.Write("site/ro.html", "$#$\n");
        f.Dir.Write("site/rw1.html", "$#$\n");
        f.Dir.Write("site/rw2.html", "$#$\n");
        ::chmod((tree + "/ro.html").c_str(), 0444);
        f.RunBatch(tree);
        QCOMPARE(ReadBytes(tree + "/ro.html"), std::string("$#$\n"));
        QCOMPARE(Sorted(f.Rows()),
                 QStringList({QPath(tree + "/rw1.html"), QPath(tree + "/rw2.html")}));
        QVERIFY(f.Dialogs.Errors().isEmpty());
    }

    // A journal directory another user could have prepared keeps the batch from starting: one
    // error box names it, and neither the tree nor the window's results change.
    void AStateDirectoryOfAnotherUserKeepsTheBatchFromStarting() {
        // Only root can give a directory to another user.
        if (::geteuid() != 0) {
            QSKIP("needs root, to give a directory away");
        }
        TFormFixture f;
        f.Dir.Write("site/a.html", "$#$\n");
        f.Dir.Write("earlier/b.html", "$#$\n");
        f.RunBatch(f.Dir / "earlier");
        QCOMPARE(f.Rows().size(), 1);
        std::filesystem::create_directories(f.Dir / "state");
        // Hands the state directory to a different user and group id, so it no longer belongs to
        // the user running the batch.
        QCOMPARE(::chown((f.Dir / "state").c_str(), 65534, 65534), 0);
        f.RunBatch(f.Dir / "site");
        QCOMPARE(f.Dialogs.Errors().size(), 1);
        QVERIFY(f.Dialogs.Errors()[0].startsWith(QStringLiteral("Cannot keep the journal in ") +
                                                 QPath(f.Dir / "state/zeroraz") + ": "));
        QCOMPARE(ReadBytes(f.Dir / "site/a.html"), std::string("$#$\n"));
        // The refused batch changed neither a.html nor the earlier batch's rows.
        QCOMPARE(f.Rows().size(), 1); // the earlier batch's results stand
    }

    void AnEmptyChosenTextShowsTheChoosersError() {
        TFormFixture f;
        f.Dir.Write("site/a.html", "$#$");
        f.RunBatch(f.Dir / "site");
        // The chooser fails instead of answering; its error is shown and the earlier rows stay.
        f.Dialogs.NextDirectoryFailure();
        f.Window->ui->SpeedButton3->click();
        QCOMPARE(f.Dialogs.Errors(), QStringList({QStringLiteral("Unable to create directory.")}));
        QCOMPARE(f.Rows().size(), 1); // nothing was reset
    }

    void ASecondPressDuringABatchIsIgnored() {
        TFormFixture f;
        f.Dir.Write("site/sub/a.html", "$#$");
        // The queued second click lands during the batch; the chooser was scripted once, so an
        // empty Unexpected() shows it was not asked again.
        QTimer::singleShot(0, f.Window->ui->SpeedButton3, &QToolButton::click);
        f.RunBatch(f.Dir / "site");
        QVERIFY(f.Dialogs.Unexpected().isEmpty()); // the chooser was not asked again
        QCOMPARE(f.Rows().size(), 1);
    }

    void AnExitConfirmedDuringABatchStopsTheWalk() {
        TFormFixture f;
        for (int i = 0; i < 5; ++i) {
            f.Dir.Write("site/d" + std::to_string(i) + "/a.html", "$#$");
        }
        f.Window->show();
        f.Dialogs.NextConfirm(TConfirmAnswer::Yes);
        // The close is queued with "yes" scripted, so the confirmed exit comes while the walk is
        // running.
        QTimer::singleShot(0, f.Window.get(), &QWidget::close);
        f.RunBatch(f.Dir / "site");
        QVERIFY(!f.Window->isVisible());
        QCOMPARE(ChangedCount, 0); // stopped at the first directory below the start
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 1);
        QVERIFY(f.Dialogs.Errors().isEmpty());
    }

    // SIGINT, SIGTERM and SIGHUP end the program as a confirmed exit: without the question,
    // and during a batch only once the walk has stopped at the next directory.
    void AnInterruptionIsAConfirmedExit() {
        {
            TFormFixture f;
            f.Window->show();
            // Without a batch, the interruption closes the window at once.
            f.Window->Form.InterruptionReceived();
            QVERIFY(!f.Window->isVisible());
            QVERIFY(f.Dialogs.ConfirmTexts().isEmpty());
        }
        TFormFixture f;
        for (int i = 0; i < 5; ++i) {
            f.Dir.Write("site/d" + std::to_string(i) + "/a.html", "$#$");
        }
        f.Window->show();
        QTimer::singleShot(0, f.Window.get(), [&f] { f.Window->Form.InterruptionReceived(); });
        f.RunBatch(f.Dir / "site");
        QVERIFY(!f.Window->isVisible());
        QCOMPARE(ChangedCount, 0); // stopped at the first directory below the start
        QVERIFY(f.Dialogs.ConfirmTexts().isEmpty());
        QVERIFY(f.Dialogs.Errors().isEmpty());
    }

    // A signal that comes while the exit question is open (the user has not answered yet, and
    // would answer "否[&N]") closes the question and ends the program as a confirmed exit,
    // the rules saved; during a batch, once the walk has stopped.
    void AnInterruptionAnswersTheOpenExitQuestion_data() {
        QTest::addColumn<QString>("asked");
        QTest::newRow("退出") << "exit";
        QTest::newRow("the session's end") << "session";
        QTest::newRow("退出 during a batch") << "batch";
    }
    void AnInterruptionAnswersTheOpenExitQuestion() {
        QFETCH(QString, asked);
        TFormFixture f;
        for (int i = 0; i < 5; ++i) {
            f.Dir.Write("site/d" + std::to_string(i) + "/a.html", "$#$");
        }
        f.Window->show();
        f.SetRule(1, "kept at the signal");
        // The callback runs while the question is open; the interruption closes it, which
        // ClosedConfirms() counts, instead of the scripted "no" being given.
        f.Dialogs.NextConfirm(TConfirmAnswer::No, [&f] { f.Window->Form.InterruptionReceived(); });
        if (asked == "exit") {
            f.Window->ui->SpeedButton1->click();
        } else if (asked == "session") {
            QVERIFY(f.Window->Form.SessionEnds(true));
        } else {
            // The exit question is opened from within the batch, so the walk has to stop before
            // the window closes.
            QTimer::singleShot(0, f.Window.get(), [&f] { f.Window->ui->SpeedButton1->click(); });
            f.RunBatch(f.Dir / "site");
            QCOMPARE(ChangedCount, 0); // stopped at the first directory below the start
        }
        QTRY_VERIFY(!f.Window->isVisible());
        QCOMPARE(f.Dialogs.ClosedConfirms(), 1);
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 1);
        QVERIFY(f.Dialogs.Errors().isEmpty());
        // The settings are written when the window is destroyed; the rule text found there shows
        // the signal's exit saved them.
        f.Destroy();
        QVERIFY(QString::fromStdString(ReadBytes(f.Dir / ("config/" + IniFileName)))
                    .contains("kept at the signal"));
    }

    void TheSaveButtonWritesOneRowPerLine() {
        TFormFixture f;
        f.Dir.Write("site/a.html", "$#$");
        f.RunBatch(f.Dir / "site");
        const std::string saved = f.Dir / "rows.txt";
        f.Dialogs.NextSaveFileName(saved);
        f.Window->ui->SpeedButton5->click();
        // Each row is written as a line ending in "\n"; one changed file gives one line.
        QCOMPARE(ReadBytes(saved), (f.Dir / "site/a.html") + "\n");
    }
};

// Registers the class with the shared test runner; the .moc include supplies its Q_OBJECT code.
ZR_REGISTER_QTEST(TBatchTest);
#include "BatchTest.moc"
