/*
 * Qt Test cases for the main window's tray behaviour, its exit question, the end of the session,
 * the links and the about window. Every slot builds its own TFormFixture, so settings go to a
 * fresh configuration directory and every dialog is answered from the script the test sets up.
 * ExpectShownState and ExpectTrayState check visibility together with the two tray items, of which
 * exactly one is enabled in either state.
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>

#include "settings/Settings.h"
#include "tests/app/FormFixture.h"
#include "tests/common/QtTestMain.h"
#include "widgets/TaskbarIcon.h"

class TTrayTest : public QObject {
    Q_OBJECT

    static void ExpectShownState(const TForm1& form) {
        // A failing QVERIFY in a helper returns from the helper only; the failure is still
        // recorded, and the calling slot goes on.
        QVERIFY(form.isVisible());
        QVERIFY(!form.N17->isEnabled());
        QVERIFY(form.N18->isEnabled());
    }
    static void ExpectTrayState(const TForm1& form) {
        QVERIFY(!form.isVisible());
        QVERIFY(form.N17->isEnabled());
        QVERIFY(!form.N18->isEnabled());
    }

private slots:
    void TheMenuAsDesigned() {
        TFormFixture f;
        QStringList captions;
        for (QAction* action : f.Form->PopupMenu1->actions()) {
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // Separators are written as "-", so the comparison also checks where the separator stands.
        QCOMPARE(captions,
                 QStringList({"显示主程序(&S)", "最小化显示(&M)", "与我们联系(&L)",
                              "访问Ziridez主页(&V)", "关于本软件(&A)", "-", "退 出(&Exit)"}));
        // The icon's menu is the very menu object the window holds, not a copy with the same
        // captions.
        QCOMPARE(f.Form->antTaskbarIcon1->PopupMenu(), f.Form->PopupMenu1);
        QCOMPARE(f.Form->antTaskbarIcon1->Hint(), QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
    }

    void HideToTheTrayAndComeBack() {
        TFormFixture f;
        f.Form->show();
        ExpectShownState(*f.Form);
        f.Form->N18->trigger();
        ExpectTrayState(*f.Form);
        // Trigger is the single click on the icon, the same as choosing N17.
        f.Form->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        ExpectShownState(*f.Form);
        // A click on the icon while the window is shown changes nothing.
        f.Form->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        ExpectShownState(*f.Form);
        // Hiding with N18 and showing with N17 gives the same state as the icon's click.
        f.Form->N18->trigger();
        f.Form->N17->trigger();
        ExpectShownState(*f.Form);
    }

    void AMaximisedWindowComesBackMaximised() {
        TFormFixture f;
        // The window is hidden while maximised; N17 has to bring it back in that state, not at
        // normal size.
        f.Form->showMaximized();
        f.Form->N18->trigger();
        ExpectTrayState(*f.Form);
        f.Form->N17->trigger();
        QVERIFY(f.Form->isMaximized());
    }

    void MinimisingHidesToTheTray() {
        TFormFixture f;
        f.Form->show();
        f.Application.Minimize();
        // QTRY_VERIFY keeps processing events until the condition holds, so a hide that arrives
        // through queued events after Minimize returns is still seen.
        QTRY_VERIFY(!f.Form->isVisible());
        ExpectTrayState(*f.Form);
        f.Form->antTaskbarIcon1->Activate(QSystemTrayIcon::Trigger);
        QVERIFY(f.Form->isVisible());
        // Showing from the tray also ends the minimised state.
        QVERIFY(!f.Form->isMinimized());
    }

    void WithoutANotificationAreaTheWindowNeverHides() {
        TFormFixture f;
        // The check runs when N18 is triggered, so replacing it after construction is enough to
        // make hiding impossible.
        f.Form->TrayAvailable = [] { return false; };
        f.Form->show();
        f.Form->N18->trigger();
        ExpectShownState(*f.Form);
    }

    void TheExitQuestion() {
        struct Case {
            TConfirmAnswer answer;
            bool closes;
        } cases[] = {{TConfirmAnswer::No, false},
                     {TConfirmAnswer::Yes, true},
                     {TConfirmAnswer::Closed, true}};
        for (const Case& c : cases) {
            // A fresh fixture for each case keeps scripted answers and recorded question texts
            // from carrying over.
            TFormFixture f;
            f.Form->show();
            f.Dialogs.NextConfirm(c.answer);
            f.Form->ui->SpeedButton1->click();
            QCOMPARE(f.Dialogs.ConfirmTexts(),
                     QStringList({QStringLiteral("确认退出Zeroraz网页批量修改器吗?")}));
            QCOMPARE(f.Form->isVisible(), !c.closes);
        }
    }

    void NoKeepsAWindowInTheTrayHidden() {
        TFormFixture f;
        f.Form->show();
        f.Form->N18->trigger();
        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        // Answering "no" to the exit question from the tray leaves the window hidden in the tray,
        // not shown again.
        f.Form->N23->trigger();
        ExpectTrayState(*f.Form);
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 1);
    }

    // Logging out: asked once, and only with the session manager's leave; "是[&Y]" saves the
    // rules at once, and the close that ends the session asks nothing more.
    void TheEndOfTheSession_data() {
        QTest::addColumn<bool>("mayAsk");
        // The answer is kept as an int and cast back to TConfirmAnswer in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("questions");
        QTest::newRow("yes") << true << int(TConfirmAnswer::Yes) << true << 1;
        QTest::newRow("no") << true << int(TConfirmAnswer::No) << false << 1;
        QTest::newRow("closed") << true << int(TConfirmAnswer::Closed) << true << 1;
        // Without leave to ask, no answer is scripted; the session ends with no question and the
        // rules are still saved.
        QTest::newRow("no leave to ask") << false << int(TConfirmAnswer::No) << true << 0;
    }
    void TheEndOfTheSession() {
        QFETCH(bool, mayAsk);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QFETCH(int, questions);
        TFormFixture f;
        f.Form->show();
        // This text is looked for in the settings file to tell whether the rules were saved.
        f.SetRule(1, "kept at log-out");
        if (mayAsk) {
            f.Dialogs.NextConfirm(static_cast<TConfirmAnswer>(answer));
        }
        QCOMPARE(f.Form->SessionEnds(mayAsk), ends);
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), questions);
        // The fixture points XDG_CONFIG_HOME at Dir/config, so the settings file lies directly
        // below it.
        const std::string ini = f.Dir / ("config/" + IniFileName);
        QCOMPARE(QString::fromStdString(ReadBytes(ini)).contains("kept at log-out"), ends);
        if (!ends) {
            return;
        }
        // The session manager asks the program to quit: no second question.
        QVERIFY(f.Form->SessionEnds(true));
        f.Form->close();
        QVERIFY(!f.Form->isVisible());
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), questions);
        QVERIFY(f.Dialogs.Unexpected().isEmpty());
    }

    // The log-out is cancelled after "是[&Y]" (another program refused, or the user backed
    // out): once the user is back at the program, or closes it from the window system, the
    // exit question is asked again; so is it at the next log-out.
    void ACancelledLogOutAsksAgain_data() {
        QTest::addColumn<QString>("close");
        QTest::newRow("退出 pressed") << "button";
        QTest::newRow("tray menu after a key") << "menu";
        QTest::newRow("close box") << "close box";
    }
    void ACancelledLogOutAsksAgain() {
        QFETCH(QString, close);
        TFormFixture f;
        f.Form->show();
        f.Dialogs.NextConfirm(TConfirmAnswer::Yes);
        // "Yes" lets the session end; the program then goes on running, which is what a cancelled
        // log-out looks like to it.
        QVERIFY(f.Form->SessionEnds(true));

        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        if (close == "button") {
            // QTest::mouseClick sends real mouse events to the button, as user input would.
            QTest::mouseClick(f.Form->ui->SpeedButton1, Qt::LeftButton);
        } else if (close == "menu") {
            // A key press in Edit1 marks the user as back at the program before the tray menu's
            // item is chosen.
            QTest::keyClick(f.Form->ui->Edit1, Qt::Key_A);
            f.Form->N23->trigger();
        } else {
            // The window system's close: what the close box and Alt+F4 send.
            QCloseEvent closeBox;
            // Marks the event as coming from the window system, like the close box or Alt+F4.
            QSpontaneKeyEvent::setSpontaneous(&closeBox);
            QApplication::instance()->notify(f.Form.get(), &closeBox); // sendEvent clears it
            // The close is refused because the second question is answered "no".
            QVERIFY(!closeBox.isAccepted());
        }
        QVERIFY(f.Form->isVisible());
        // The earlier "yes" did not cover this close: a second question was asked.
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 2);

        QTest::keyClick(f.Form->ui->Edit1, Qt::Key_B);
        f.Dialogs.NextConfirm(TConfirmAnswer::No);
        // After the user is back, the next log-out asks again; answered "no", it refuses to end
        // the session.
        QVERIFY(!f.Form->SessionEnds(true));
        QCOMPARE(f.Dialogs.ConfirmTexts().size(), 3);
        QVERIFY(f.Dialogs.Unexpected().isEmpty());
    }

    void TheLinksOpenTheMakersPages() {
        TFormFixture f;
        f.Form->ui->SpeedButton2->click();
        f.Form->N19->trigger();
        // Both clicks open one address each, in order: the home page over http, then the mail
        // address.
        QCOMPARE(f.Dialogs.OpenedUrls().size(), 2);
        QCOMPARE(f.Dialogs.OpenedUrls()[0].scheme(), QStringLiteral("http"));
        QCOMPARE(f.Dialogs.OpenedUrls()[1].scheme(), QStringLiteral("mailto"));
    }

    void TheAboutWindowOpensFromTheToolbarAndTheMenu() {
        TFormFixture f;
        int shown = 0;
        // The about window is replaced by a counter, so only the two routes to it are tested here.
        f.Form->ShowAboutWindow = [&shown] { ++shown; };
        f.Form->ui->SpeedButton9->click();
        f.Form->N21->trigger();
        QCOMPARE(shown, 2);
    }
};

// Registers the class with the shared test runner; the .moc include supplies the Q_OBJECT code for
// a class defined in a .cpp file.
ZR_REGISTER_QTEST(TTrayTest);
#include "TrayTest.moc"
