/*
 * Qt tests for TApplicationObject: its title, its tooltip colour, and how it tracks minimising and
 * restoring the main window. TFixture binds a widget as the main window, with an OnMinimize
 * handler that counts its calls and hides the window. The tests show that a minimise sets
 * IsMinimized at once but raises OnMinimize only when the event loop runs, once per minimise, and
 * not at all if the minimise is undone first. Restore followed by show brings back the former
 * normal or maximised state, and a modal dialog minimises and returns together with the main
 * window.
 */
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QGuiApplication>
#include <QObject>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include "tests/common/QtTestMain.h"
#include "widgets/Application.h"

// Registers Qt::WindowStates so that it can be a QTest data column.
Q_DECLARE_METATYPE(Qt::WindowStates)

namespace {
// The main window of the tests, with the hide-to-tray handler bound as the program binds it.
struct TFixture {
    QWidget Main;
    TApplicationObject Application;
    // Counts OnMinimize calls, so the tests can show a minimise raises the handler exactly once.
    int MinimiseEvents = 0;

    TFixture() {
        Main.resize(300, 200);
        Application.SetMainWindow(&Main);
        // The handler hides Main, so after the loop runs it the window is no longer visible.
        Application.OnMinimize = [this] {
            ++MinimiseEvents;
            Main.hide();
        };
    }
};

// Finds the tooltip Qt is showing by its class name QTipLabel, or returns nullptr if none is
// visible.
QWidget* ToolTipLabel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}
} // namespace

class TApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void TitleIsNotAppendedToWindowCaptions() {
        const QString displayName = QGuiApplication::applicationDisplayName();
        TApplicationObject application;
        application.SetTitle(QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
        QCOMPARE(application.Title(), ApplicationTitle());
        // The display name is unchanged, so the title that ApplicationTitle() and Title() return
        // is not appended to window captions.
        QCOMPARE(QGuiApplication::applicationDisplayName(), displayName);
    }

    void HintColourIsTheTooltipBackground() {
        TApplicationObject application;
        application.SetHintColour(QColor(0, 255, 0));
        QCOMPARE(application.HintColour(), QColor(0, 255, 0));
        QWidget window;
        window.show();
        QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), QStringLiteral("提示"), &window);
        QWidget* label = ToolTipLabel();
        QVERIFY(label != nullptr);
        // The colour must appear as the background of the tooltip actually shown, not only in
        // HintColour().
        QCOMPARE(label->palette().color(label->backgroundRole()), QColor(0, 255, 0));
        QToolTip::hideText();
    }

    void MinimisingRaisesOnMinimizeFromTheLoop() {
        TFixture fixture;
        fixture.Main.show();
        fixture.Main.showMinimized();
        QVERIFY(fixture.Application.IsMinimized());
        // Right after the minimise, IsMinimized is already true but the handler has not run.
        QCOMPARE(fixture.MinimiseEvents, 0);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.MinimiseEvents, 1);
        QVERIFY(!fixture.Main.isVisible());
        // A second pass of the loop must not raise the handler again.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.MinimiseEvents, 1);
    }

    void MinimizeActsLikeTheTitleBarButton() {
        TFixture fixture;
        fixture.Main.show();
        // Minimize() leaves the same state as the title-bar button: minimised at once, handler
        // raised from the loop.
        fixture.Application.Minimize();
        QVERIFY(fixture.Application.IsMinimized());
        QCoreApplication::processEvents();
        QCOMPARE(fixture.MinimiseEvents, 1);
    }

    void RestoreBringsBackTheFormerState_data() {
        QTest::addColumn<Qt::WindowStates>("former");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
    }
    void RestoreBringsBackTheFormerState() {
        QFETCH(Qt::WindowStates, former);
        TFixture fixture;
        // The state is set before the first show, so the window is normal or maximised when it is
        // minimised.
        fixture.Main.setWindowState(former);
        fixture.Main.show();
        fixture.Main.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(!fixture.Main.isVisible());

        // The show action: restore, then show.
        fixture.Application.Restore();
        QVERIFY(!fixture.Application.IsMinimized());
        fixture.Main.show();
        QVERIFY(fixture.Main.isVisible());
        // WindowActive is masked off because activation depends on the window system; the rest
        // must equal the former state.
        QCOMPARE(fixture.Main.windowState() & ~Qt::WindowActive, former);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.MinimiseEvents, 1);
    }

    void RestoreDoesNothingWhenNotMinimised() {
        TFixture fixture;
        fixture.Main.showMaximized();
        fixture.Application.Restore();
        // Restore on a window that is not minimised leaves it maximised.
        QCOMPARE(fixture.Main.windowState() & ~Qt::WindowActive,
                 Qt::WindowStates(Qt::WindowMaximized));
        QVERIFY(!fixture.Application.IsMinimized());
    }

    // Without a notification area the window stays minimised on the taskbar; the user brings
    // it back from there.
    void UnminimisedByTheUserIsNoLongerMinimised() {
        TFixture fixture;
        // This handler only counts, so the window is not hidden.
        fixture.Application.OnMinimize = [&] { ++fixture.MinimiseEvents; };
        fixture.Main.show();
        fixture.Main.showMinimized();
        fixture.Main.showNormal();
        QVERIFY(!fixture.Application.IsMinimized());
        // A minimise that was undone before the loop ran raises nothing.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.MinimiseEvents, 0);
    }

    // Without a notification area the application minimises onto the taskbar with the modal
    // window; activating the main window from there brings the modal window back too.
    void ActivatingTheMainWindowBringsAMinimisedModalWindowBack() {
        TFixture fixture;
        fixture.Application.OnMinimize = [&] { ++fixture.MinimiseEvents; };
        fixture.Main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.Main));
        QDialog modal(&fixture.Main);
        modal.setWindowModality(Qt::WindowModal);
        bool mainMinimised = false;
        bool restored = false;
        // exec() runs its own event loop, so the steps run from a zero-delay timer inside it. Each
        // qWaitFor keeps events flowing for up to 2000 ms.
        QTimer::singleShot(0, &modal, [&] {
            modal.showMinimized();
            // Minimising the modal dialog must minimise the main window too.
            mainMinimised = QTest::qWaitFor([&] { return fixture.Main.isMinimized(); }, 2000);
            fixture.Main.showNormal();
            QApplication::setActiveWindow(&fixture.Main);
            restored =
                QTest::qWaitFor([&] { return !modal.isMinimized(); }, 2000) && modal.isVisible();
            // Rejecting the dialog ends exec(), so the checks after it can run.
            modal.done(QDialog::Rejected);
        });
        modal.exec();
        QVERIFY(mainMinimised);
        QVERIFY(restored);
        QVERIFY(modal.isHidden());
    }

    // The window manager minimises a modal window: the application minimises with it (and
    // hides to the tray), and comes back with it.
    void AMinimisedModalWindowMinimisesTheApplication() {
        TFixture fixture;
        fixture.Main.show();
        QDialog modal(&fixture.Main);
        modal.setWindowModality(Qt::WindowModal);
        bool mainHidden = false;
        bool restored = false;
        QTimer::singleShot(0, &modal, [&] {
            modal.showMinimized();
            // The fixture's hiding handler stays bound, so minimising the dialog must raise it
            // once and hide Main.
            mainHidden = QTest::qWaitFor([&] { return fixture.MinimiseEvents == 1; }, 2000) &&
                         !fixture.Main.isVisible();
            // The show action.
            fixture.Application.Restore();
            fixture.Main.show();
            restored =
                QTest::qWaitFor([&] { return !modal.isMinimized(); }, 2000) && modal.isVisible();
            modal.done(QDialog::Rejected);
        });
        modal.exec();
        QVERIFY(mainHidden);
        QVERIFY(fixture.Application.IsMinimized() == false);
        QVERIFY(restored);
    }

    void FailingOnMinimizeStaysInside() {
        TFixture fixture;
        // The handler throws an int. processEvents must return normally, and the window stays
        // marked minimised.
        fixture.Application.OnMinimize = [] { throw 1; };
        fixture.Main.show();
        fixture.Main.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(fixture.Application.IsMinimized());
    }
};

ZR_REGISTER_QTEST(TApplicationTest);
#include "ApplicationTest.moc"
