/*
 * Drives the main window's tray behaviour through TFormFixture. It covers hiding to the
 * notification area and coming back from the menu or the icon, the exit question from the exit
 * button and the tray menu, and how the end of a session works with that question. In these tests,
 * triggering N18 hides the window and N17 shows it again. ExpectShownState and ExpectTrayState
 * check that only one of the two is enabled at a time. Answers are queued on the scripted dialogs
 * before the action that asks, and each test counts the questions that were actually asked.
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>

#include "about/Unit4.h"
#include "settings/Settings.h"
#include "tests/app/qt/FormFixture.h"
#include "tests/common/QtTestMain.h"
#include "widgets/TaskbarIcon.h"

class TTrayTest : public QObject {
    Q_OBJECT

    static void ExpectShownState(const TForm1Window& form) {
        // Shown state: the window is visible, N17 is disabled and N18 is enabled; the tray state
        // checked below is the mirror image.
        QVERIFY(form.isVisible());
        QVERIFY(!form.N17->isEnabled());
        QVERIFY(form.N18->isEnabled());
    }
    static void ExpectTrayState(const TForm1Window& form) {
        QVERIFY(!form.isVisible());
        QVERIFY(form.N17->isEnabled());
        QVERIFY(!form.N18->isEnabled());
    }

private slots:
    void TheMenuAsDesigned() {
        TFormFixture f;
        QStringList captions;
        for (QAction* action : f.Window->PopupMenu1->actions()) {
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // The captions must match the designed menu exactly, with a separator written as "-".
        QCOMPARE(captions,
                 QStringList({"显示主程序(&S)", "最小化显示(&M)", "与我们联系(&L)",
                              "访问Ziridez主页(&V)", "关于本软件(&A)", "-", "退 出(&Exit)"}));
        QCOMPARE(f.Window->antTaskbarIcon1->PopupMenu(), f.Window->PopupMenu1);
        QCOMPARE(f.Window->antTaskbarIcon1->Hint(),
                 QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
    }

    void HideToTheTrayAndComeBack() {
        TFormFixture f;
        f.Window->show();
        ExpectShownState(*f.Window);
        f.Window->N18->trigger();
        ExpectTrayState(*f.Window);
        // Activate with Trigger stands for a click on the tray icon.
        f.Window->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        ExpectShownState(*f.Window);
        // A click on the icon while the window is shown changes nothing.
        f.Window->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        ExpectShownState(*f.Window);
        f.Window->N18->trigger();
        f.Window->N17->trigger();
        ExpectShownState(*f.Window);
    }

    void AMaximisedWindowComesBackMaximised() {
        TFormFixture f;
        f.Window->showMaximized();
        f.Window->N18->trigger();
        ExpectTrayState(*f.Window);
        f.Window->N17->trigger();
        // Coming back from the tray must restore the maximised state, not a normal-sized window.
        QVERIFY(f.Window->isMaximized());
    }

    void MinimisingHidesToTheTray() {
        TFormFixture f;
        f.Window->show();
        f.Application.Minimize();
        // QTRY_VERIFY polls until the window is hidden or the timeout passes.
        QTRY_VERIFY(!f.Window->isVisible());
        ExpectTrayState(*f.Window);
        f.Window->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        QVERIFY(f.Window->isVisible());
        QVERIFY(!f.Window->isMinimized());
    }

    void WithoutANotificationAreaTheWindowNeverHides() {
        TFormFixture f;
        // Replaces the fixture's answer, so that the window sees no notification area and the hide
        // action must leave it shown.
        f.Window->TrayAvailable = [] { return false; };
        f.Window->show();
        f.Window->N18->trigger();
        ExpectShownState(*f.Window);
    }

    void TheExitQuestion() {
        struct Case {
            TConfirmAnswer answer;
            bool closes;
        } cases[] = {{TConfirmAnswer::No, false},
                     {TConfirmAnswer::Yes, true},
                     {TConfirmAnswer::Closed, true}};
        for (const Case& c : cases) {
            // Each case gets a fresh fixture, so the question list starts empty and exactly one
            // question is expected. A closed question box ends the program just as Yes does.
            TFormFixture f;
            f.Window->show();
            f.Dialogs.NextConfirm(c.answer);
            f.Window->ui->SpeedButton1->click();
            QCOMPARE(f.Dialogs.ConfirmTexts(),
                     QStringList({QStringLiteral("确认退出Zeroraz网页批量修改器吗?")}));
            QCOMPARE(f.Window->isVisible(), !c.closes);
        }
    }

    void NoKeepsAWindowInTheTrayHidden() {
        TFormFixture f;
        f.Window->show();
        f.Window->N18->trigger();
        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        // Answering No from the tray menu must leave the hidden window hidden rather than bringing
        // it back.
        f.Window->N23->trigger();
        ExpectTrayState(*f.Window);
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 1);
    }

    // Logging out: asked once, and only with the session manager's leave; "是[&Y]" saves the
    // rules at once, and the close that ends the session asks nothing more.
    void TheEndOfTheSession_data() {
        // mayAsk says whether the session manager lets the program ask. Without that leave no
        // answer is queued, no question is asked and the session ends.
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("questions");
        QTest::newRow("yes") << true << int(TConfirmAnswer::Yes) << true << 1;
        QTest::newRow("no") << true << int(TConfirmAnswer::No) << false << 1;
        QTest::newRow("closed") << true << int(TConfirmAnswer::Closed) << true << 1;
        QTest::newRow("no leave to ask") << false << int(TConfirmAnswer::No) << true << 0;
    }
    void TheEndOfTheSession() {
        QFETCH(bool, mayAsk);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QFETCH(int, questions);
        TFormFixture f;
        f.Window->show();
        f.SetRule(1, "kept at log-out");
        if (mayAsk) {
            f.Dialogs.NextConfirm(static_cast<TConfirmAnswer>(answer));
        }
        // SessionEnds returns whether the program agrees to end. The rules are saved only when it
        // does, which the file's content shows.
        QCOMPARE(f.Window->Form.SessionEnds(mayAsk), ends);
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), questions);
        const std::string ini = f.Dir / ("config/" + IniFileName);
        QCOMPARE(QString::fromStdString(ReadBytes(ini)).contains("kept at log-out"), ends);
        if (!ends) {
            return;
        }
        // The session manager asks the program to quit: no second question.
        QVERIFY(f.Window->Form.SessionEnds(true));
        f.Window->close();
        QVERIFY(!f.Window->isVisible());
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), questions);
        QVERIFY(f.Dialogs.Unexpected().isEmpty());
    }

    // The log-out is cancelled after "是[&Y]" (another program refused, or the user backed
    // out): once the user is back at the program, or closes it from the window system, the
    // exit question is asked again; so is it at the next log-out.
    void ACancelledLogOutAsksAgain_data() {
        // Three ways of closing after a cancelled log-out, each of which must bring the exit
        // question back.
        QTest::addColumn<QString>("close");
        QTest::newRow("退出 pressed") << "button";
        QTest::newRow("tray menu after a key") << "menu";
        QTest::newRow("close box") << "close box";
    }
    void ACancelledLogOutAsksAgain() {
        QFETCH(QString, close);
        TFormFixture f;
        f.Window->show();
        f.Dialogs.NextConfirm(TConfirmAnswer::Yes);
        // Yes to the log-out question; what follows treats that log-out as cancelled.
        QVERIFY(f.Window->Form.SessionEnds(true));

        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        if (close == "button") {
            QTest::mouseClick(f.Window->ui->SpeedButton1, Qt::LeftButton);
        } else if (close == "menu") {
            // A key press in a field stands for the user being back at the program before the tray
            // menu's exit.
            QTest::keyClick(f.Window->ui->Edit1, Qt::Key_A);
            f.Window->N23->trigger();
        } else {
            // The window system's close: what the close box and Alt+F4 send.
            QCloseEvent closeBox;
            // Marks the event as spontaneous, the way a close from the window system arrives, so
            // the window treats it as the user's close.
            QSpontaneKeyEvent::setSpontaneous(&closeBox);
            QApplication::instance()->notify(f.Window.get(), &closeBox); // sendEvent clears it
            // No to the question leaves the close event not accepted, so the window stays open.
            QVERIFY(!closeBox.isAccepted());
        }
        QVERIFY(f.Window->isVisible());
        // Two questions in all: the log-out's question and this close's question.
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 2);

        QTest::keyClick(f.Window->ui->Edit1, Qt::Key_B);
        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        // After another key press the next log-out asks again, which makes the third question, and
        // No refuses it.
        QVERIFY(!f.Window->Form.SessionEnds(true));
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 3);
        QVERIFY(f.Dialogs.Unexpected().isEmpty());
    }

    void TheLinksOpenTheMakersPages() {
        TFormFixture f;
        f.Window->ui->SpeedButton2->click();
        f.Window->N19->trigger();
        // The scripted dialogs record the URLs instead of opening them: one from the toolbar
        // button, one from the menu.
        QCOMPARE(f.Dialogs.OpenedUrls().size(), 2);
        QCOMPARE(f.Dialogs.OpenedUrls()[0].scheme(), QStringLiteral("http"));
        QCOMPARE(f.Dialogs.OpenedUrls()[1].scheme(), QStringLiteral("mailto"));
    }

    void TheAboutWindowOpensFromTheToolbarAndTheMenu() {
        TFormFixture f;
        // A skin that only counts modal shows, so the about window opens without any real dialog
        // appearing.
        struct TCountingSkin : TForm2Skin {
            void ShowModalWindow(bool) override { ++Shown; }
            void CloseModalWindow() override {}
            void BringToFront() override {}
            int Shown = 0;
        } skin;
        TForm2 about(skin);
        f.Window->Form.SetAboutWindow(&about);
        f.Window->ui->SpeedButton9->click();
        f.Window->N21->trigger();
        // One show from the toolbar button and one from the menu action.
        QCOMPARE(skin.Shown, 2);
    }
};

ZR_REGISTER_QTEST(TTrayTest);
#include "TrayTest.moc"
