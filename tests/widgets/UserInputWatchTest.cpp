/*
 * Checks that a TUserInputWatch, once armed with a callback, calls it for the user's next key or
 * mouse press and then disarms itself. Events the program sends with sendEvent are not counted,
 * and presses that come after Disarm are not counted either.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "widgets/UserInputWatch.h"

class TUserInputWatchTest : public QObject {
    Q_OBJECT

private slots:
    // The user's next press is seen once; the program's own events and presses after a
    // disarm are not.
    void TheNextPressOfTheUserOnly() {
        QLineEdit edit;
        TUserInputWatch watch;
        int seen = 0;
        watch.Arm([&seen] { ++seen; });
        QKeyEvent own(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&edit, &own);
        QCOMPARE(seen, 0);
        QVERIFY(watch.Armed());

        QTest::keyClick(&edit, Qt::Key_B);
        // This click follows the press that fired, and the count stays at 1, so a watch that has
        // fired ignores later input until it is armed again.
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(seen, 1);
        QVERIFY(!watch.Armed());

        watch.Arm([&seen] { ++seen; });
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(seen, 2);

        watch.Arm([&seen] { ++seen; });
        watch.Disarm();
        QTest::keyClick(&edit, Qt::Key_C);
        QCOMPARE(seen, 2);
    }
};

ZR_REGISTER_QTEST(TUserInputWatchTest);
#include "UserInputWatchTest.moc"
