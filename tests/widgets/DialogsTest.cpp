/*
 * Tests the dialog seam in two forms. TScriptedDialogs hands out queued answers in order and
 * records confirm texts, opened URLs and every call it had no answer for. TDialogs opens real
 * modal windows. The real-dialog tests queue a callback with WhenModal before the blocking call,
 * so the callback runs inside the dialog's own event loop, inspects or clicks it, and the dialog
 * is closed afterwards. Data-driven rows name the dialog as a string, and the test branches on it.
 * CloseConfirms is checked with no box open and with one open, on both the real and the scripted
 * seam.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "platform/Exceptions.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/PathText.h"
#include "tests/common/QtTestMain.h"
#include "tests/common/TempDir.h"
#include "tests/widgets/ModalDriver.h"
#include "tests/common/ScriptedDialogs.h"
#include "widgets/ConfirmBox.h"
#include "widgets/SaveDlg.h"

namespace {
// Collects the combo's item texts in index order, so a whole list of file types can be compared in
// one QCOMPARE; an empty combo gives an empty list.
QStringList ComboTexts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) {
        texts << combo.itemText(i);
    }
    return texts;
}
} // namespace

class TDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Each Next call queues one answer and each dialog call takes the oldest one. The six answers
    // here are therefore spent by six calls in the same order. Afterwards the queue must be empty
    // and nothing may have been counted as unexpected.
    void ScriptedAnswersInOrderAndRecords() {
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Closed);
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        dialogs.NextDirectory("/srv/www");
        dialogs.NextDirectoryCancel();
        dialogs.NextDirectoryFailure();
        dialogs.NextSaveFileName("/tmp/list.txt");
        QVERIFY(dialogs.HasPendingAnswers());

        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("one")), TConfirmAnswer::Closed);
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("two")), TConfirmAnswer::Yes);
        std::string directory = "unchanged";
        QVERIFY(dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("/srv/www"));
        // The queued cancel makes SelectDirectory return false without writing to directory, which
        // still holds the path the first answer put there.
        QVERIFY(!dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("/srv/www"));
        // The queued failure throws instead of returning; FailureMessage runs the call and yields
        // the caught Exception's message for comparison.
        QCOMPARE(FailureMessage<Exception>([&] { dialogs.SelectDirectory(nullptr, directory); }),
                 std::string("Unable to create directory"));
        QCOMPARE(dialogs.SaveFileName(nullptr), std::string("/tmp/list.txt"));
        // OpenUrl takes no queued answer; the scripted seam only records the URL, which OpenedUrls
        // returns below.
        dialogs.OpenUrl(QUrl(QStringLiteral("mailto:a@b.c")));

        QVERIFY(!dialogs.HasPendingAnswers());
        // Confirm texts are recorded whatever the answer, the Closed one included.
        QCOMPARE(dialogs.ConfirmTexts(), (QStringList{"one", "two"}));
        QCOMPARE(dialogs.OpenedUrls(), QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.c"))});
        QVERIFY(dialogs.Unexpected().isEmpty());
    }

    // With nothing queued, each call still returns a cancel-like result: No, false with the string
    // untouched, or an empty name. Each call is also logged in Unexpected by its name, with the
    // question text added for Confirm, so a test can see prompts it did not plan for.
    void ScriptedWithoutAnswerCancelsAndReports() {
        TScriptedDialogs dialogs;
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("确认退出?")), TConfirmAnswer::No);
        std::string directory = "kept";
        QVERIFY(!dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("kept"));
        QVERIFY(dialogs.SaveFileName(nullptr).empty());
        QCOMPARE(dialogs.Unexpected(),
                 (QStringList{"Confirm: 确认退出?", "SelectDirectory", "SaveFileName"}));
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{"确认退出?"});
    }

    // Each real dialog blocks the window that opens it and nothing else: the tray icon's
    // window (a stand-in top-level button here) still takes clicks while it is open.
    void EveryDialogLeavesTheTrayUsable_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("exit question") << "Confirm";
        QTest::newRow("directory chooser") << "SelectDirectory";
        QTest::newRow("error box") << "Error";
        QTest::newRow("save dialog") << "SaveFileName";
    }
    // The callback is queued before the dialog call and runs inside the modal loop. It records
    // whether the modal's parent is main, then clicks both windows through the window system, so
    // modality alone decides which click lands.
    void EveryDialogLeavesTheTrayUsable() {
        QFETCH(QString, dialog);
        QWidget main;
        main.setGeometry(10, 10, 300, 200);
        auto* mainButton = new QPushButton(QStringLiteral("main"), &main);
        main.show();
        QPushButton tray(QStringLiteral("tray"));
        tray.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&tray));
        int mainClicks = 0;
        int trayClicks = 0;
        connect(mainButton, &QPushButton::clicked, [&] { ++mainClicks; });
        connect(&tray, &QPushButton::clicked, [&] { ++trayClicks; });
        bool opened = false;
        WhenModal<QDialog>([&](QDialog& modal) {
            opened = modal.parentWidget() == &main;
            ClickThroughWindow(mainButton);
            ClickThroughWindow(&tray);
        });

        // The same TDialogs object opens whichever dialog the row names; the final else covers the
        // SaveFileName row.
        TDialogs dialogs;
        std::string directory;
        if (dialog == "Confirm") {
            dialogs.Confirm(&main, QStringLiteral("确认?"));
        } else if (dialog == "SelectDirectory") {
            dialogs.SelectDirectory(&main, directory);
        } else if (dialog == "Error") {
            dialogs.Error(&main, QStringLiteral("Cannot open file x"));
        } else {
            dialogs.SaveFileName(&main);
        }
        // mainClicks stays 0 because the modal dialog blocks its parent window, while the tray
        // button, a separate top-level window, gets exactly one click.
        QVERIFY(opened);
        QCOMPARE(mainClicks, 0);
        QCOMPARE(trayClicks, 1);
    }

    // A box asked for a window behind an open modal window that stays on top (the exit
    // question asked from the tray menu while the about window is open) belongs to that
    // modal window: it opens in front of it, stays on top with it, and is the one that
    // answers; the modal window takes no click meanwhile and is left open.
    void ABoxForAWindowBehindAModalWindowOpensInFrontOfIt_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("exit question") << "Confirm";
        QTest::newRow("error box") << "Error";
    }
    // Two WhenModal callbacks are nested. The outer one runs inside about.exec() and opens the box
    // from there. The inner one is queued just before that call, so it runs inside the box's loop,
    // inspects the box, tries the about button and presses Escape.
    void ABoxForAWindowBehindAModalWindowOpensInFrontOfIt() {
        QFETCH(QString, dialog);
        QWidget main;
        main.setGeometry(10, 10, 300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog about(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
        about.setWindowModality(Qt::WindowModal);
        auto* aboutButton = new QPushButton(QStringLiteral("确 定"), &about);
        int aboutClicks = 0;
        connect(aboutButton, &QPushButton::clicked, [&] { ++aboutClicks; });

        TDialogs dialogs;
        QWidget* owner = nullptr;
        bool onTop = false;
        bool boxIsTheModalWindow = false;
        bool aboutLeftOpen = false;
        TConfirmAnswer answer = TConfirmAnswer::Yes;
        WhenModal<QDialog>([&](QDialog& shown) {
            WhenModal<QDialog>([&](QDialog& box) {
                owner = box.parentWidget();
                onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                boxIsTheModalWindow = QApplication::activeModalWidget() == &box;
                ClickThroughWindow(aboutButton);
                // Escape dismisses the box; for Confirm the answer must then come out as No,
                // checked at the end.
                QTest::keyClick(&box, Qt::Key_Escape);
            });
            if (dialog == "Confirm") {
                answer = dialogs.Confirm(&main, QStringLiteral("确认退出Zeroraz网页批量修改器吗?"));
            } else {
                dialogs.Error(&main, QStringLiteral("Cannot open file x"));
            }
            // Read after the box has returned: the about window must still be shown and be the
            // active modal widget again. accept then ends about.exec().
            aboutLeftOpen = shown.isVisible() && QApplication::activeModalWidget() == &shown;
            shown.accept();
        });
        about.exec();

        // The box was asked for main, yet its parent is the about window, the modal window in
        // front of main.
        QCOMPARE(owner, &about);
        QVERIFY(onTop);
        QVERIFY(boxIsTheModalWindow);
        QCOMPARE(aboutClicks, 0);
        QVERIFY(aboutLeftOpen);
        if (dialog == "Confirm") {
            QCOMPARE(answer, TConfirmAnswer::No);
        }
    }

    // Drives TSaveDlg through TDialogs::SaveFileName three times: a name typed and saved, a
    // reject, and a save over an existing file that the real confirmation box answers with No.
    void SaveDialogOffersTextFiles() {
        TTempDir temp;
        // target names results in the temp directory with no extension, so the default extension
        // has to be appended.
        const QString target = QPath(temp / "results");
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("搜索结果保存为"));
            // A save dialog: its button saves.
            QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("SaveButton"))->text(),
                     QStringLiteral("保存[&S]"));
            QCOMPARE(ComboTexts(*dialog.findChild<QComboBox*>(QStringLiteral("FileTypeList"))),
                     (QStringList{"Text files(*.txt)", "All files(*.*)"}));
            // Resizable, without a read-only check box.
            QVERIFY(dialog.isSizeGripEnabled());
            // Different minimum and maximum sizes mean the dialog is not fixed in size.
            QVERIFY(dialog.minimumSize() != dialog.maximumSize());
            QVERIFY(dialog.findChildren<QCheckBox*>().isEmpty());
            dialog.findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))->setText(target);
            dialog.findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
        });
        TDialogs dialogs;
        // The default extension "txt" is added.
        QCOMPARE(dialogs.SaveFileName(nullptr), PathBytes(target) + ".txt");

        // Rejecting the dialog makes SaveFileName return an empty string.
        WhenModal<TSaveDlg>([](TSaveDlg& dialog) { dialog.reject(); });
        QVERIFY(dialogs.SaveFileName(nullptr).empty());

        // Before an existing file is replaced, the real confirmation box asks; "否[&N]" keeps
        // the dialog open.
        temp.Write("results.txt", "old");
        QString question;
        bool stayedOpen = false;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            // Queued inside the save dialog's callback before the click, so it runs in the loop of
            // the confirmation box that the click opens.
            WhenModal<TConfirmBox>([&](TConfirmBox& box) {
                question = box.findChild<QLabel*>(QStringLiteral("Message"))->text();
                box.findChild<QPushButton*>(QStringLiteral("No"))->click();
            });
            dialog.findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))->setText(target);
            dialog.findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
            // Read once the box has returned No: the dialog must still be visible. reject then
            // ends it, so SaveFileName returns empty.
            stayedOpen = dialog.isVisible();
            dialog.reject();
        });
        QVERIFY(dialogs.SaveFileName(nullptr).empty());
        // The question names the full path with txt added, so the extension is applied before the
        // existence check.
        QCOMPARE(question, target + QStringLiteral(".txt 已存在。\n要替换它吗?"));
        QVERIFY(stayedOpen);
    }

    // A signal ending the program closes the confirmation box that is open: it answers as its
    // close box does.
    void CloseConfirmsClosesTheOpenBox() {
        TDialogs dialogs;
        dialogs.CloseConfirms(); // none open: nothing to do
        bool closed = false;
        WhenModal<TConfirmBox>([&](TConfirmBox& box) {
            // Called from inside the box's loop, CloseConfirms must hide the box. Confirm then
            // returns Closed rather than the answer of any button.
            dialogs.CloseConfirms();
            closed = !box.isVisible();
        });
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("确认?")), TConfirmAnswer::Closed);
        QVERIFY(closed);
    }

    void ScriptedConfirmClosedWhileOpen() {
        TScriptedDialogs dialogs;
        // The second argument is run by the scripted seam during that Confirm call; calling
        // CloseConfirms there turns the first call's queued No into Closed.
        dialogs.NextConfirm(TConfirmAnswer::No, [&] { dialogs.CloseConfirms(); });
        dialogs.NextConfirm(TConfirmAnswer::No, [] {});
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("one")), TConfirmAnswer::Closed);
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("two")), TConfirmAnswer::No);
        dialogs.CloseConfirms(); // none open: not counted
        // Only the close made while a confirm was in progress counts, giving 1.
        QCOMPARE(dialogs.ClosedConfirms(), 1);
    }
};

ZR_REGISTER_QTEST(TDialogsTest);
#include "DialogsTest.moc"
