/*
 * Lays out the main window at 567 x 409 with the application font start-up sets, and checks its
 * status bar. The first three panels sit side by side at fixed widths of 39, 60 and 180 pixels,
 * and the last one takes whatever width is left. The contact text must fit the last panel, which
 * is checked only when the font face it needs is installed. init and cleanup swap the application
 * font around each test, so that no other test sees it.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "tests/app/qt/FormFixture.h"
#include "tests/common/QtTestMain.h"
#include "widgets/SongFont.h"
#include "widgets/StatusBar.h"

// The main window at its design size, with the application font that start-up sets.
class TMainWindowLayoutTest : public QObject {
    Q_OBJECT

    QFont FFormerFont;

private slots:
    void init() {
        FFormerFont = QApplication::font();
        QApplication::setFont(SongFont());
    }
    void cleanup() { QApplication::setFont(FFormerFont); }

    void TheStatusBarPanelsLieEdgeToEdge() {
        TFormFixture f;
        f.Window->resize(567, 409);
        f.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
        const TStatusBar* bar = f.Window->ui->StatusBar1;
        // The bar is 19 pixels high and lies along the bottom of the window: 409 - 19 = 390.
        QCOMPARE(bar->geometry(), QRect(0, 409 - 19, 567, 19));
        const QRect expected[] = {
            {0, 0, 39, 19}, {39, 0, 60, 19}, {99, 0, 180, 19}, {279, 0, 567 - 279, 19}};
        QCOMPARE(bar->PanelCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(bar->Panel(i)->geometry(), expected[i]);
        }
        f.Window->resize(700, 409);
        // Widening the window by 133 pixels only stretches the last panel; the first three keep
        // their places.
        QCOMPARE(bar->Panel(3)->geometry(), QRect(279, 0, 700 - 279, 19));
    }

    // With the Song face the program asks for, the whole contact line fits its panel.
    void TheContactLineShowsWhole() {
        if (QFontInfo(SongFont()).family() != QStringLiteral("AR PL UMing CN")) {
            QSKIP("AR PL UMing CN is not installed (scripts/install-deps.sh installs it)");
        }
        TFormFixture f;
        f.Window->resize(567, 409);
        f.Window->show();
        const QLabel* contact = f.Window->ui->StatusBar1->Panel(3);
        QCOMPARE(contact->text(), QStringLiteral("QQ号码:10000000 MSN号码:zr@msn.example"));
        // The text's width must stay under the panel's inner width less its indent, so that none
        // of it is cut off.
        QVERIFY(QFontMetrics(contact->font()).horizontalAdvance(contact->text()) <
                contact->contentsRect().width() - contact->indent());
    }
};

ZR_REGISTER_QTEST(TMainWindowLayoutTest);
#include "MainWindowLayoutTest.moc"
