/*
 * Tests Guarded, which runs a body, shows any exception as an error through the dialog seam and
 * returns whether the body ran to its end. The data rows pair a body with the error texts expected
 * in TScriptedDialogs::Errors and with that return value. TFailingDialogs makes the error box
 * itself throw, to check that Guarded still lets nothing out.
 */
#include <functional>
#include <new>
#include <stdexcept>

#include <QObject>
#include <QTest>

#include "platform/Exceptions.h"
#include "tests/common/QtTestMain.h"
#include "widgets/Guard.h"
#include "tests/common/ScriptedDialogs.h"

// Registers std::function<void()> so it can be a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// A dialog seam whose error box itself fails, as it might with memory exhausted.
class TFailingDialogs : public TScriptedDialogs {
public:
    // Every error display throws bad_alloc, so a second failure arrives while Guarded is already
    // handling the first.
    void Error(QWidget*, const QString&) override { throw std::bad_alloc(); }
};
} // namespace

class TGuardTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsEveryFailure_data() {
        QTest::addColumn<std::function<void()>>("body");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("ranToEnd");
        QTest::newRow("no failure") << std::function<void()>([] {}) << QStringList{} << true;
        // EAbort ends the body early without any error box.
        QTest::newRow("abort is silent")
            << std::function<void()>([] { throw EAbort(); }) << QStringList{} << false;
        QTest::newRow("exception")
            << std::function<void()>([] { throw EFOpenError("/tmp/网页/a.html"); })
            << QStringList{"Cannot open file /tmp/网页/a.html."} << false;
        // The path byte the code page cannot read comes out as ? in the message shown.
        QTest::newRow("bytes the code page cannot read")
            << std::function<void()>([] { throw EFOpenError("/tmp/\xff"); })
            << QStringList{"Cannot open file /tmp/?."} << false;
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                       << QStringList{"Out of memory."} << false;
        QTest::newRow("standard exception")
            << std::function<void()>([] { throw std::runtime_error("disk gone"); })
            << QStringList{"disk gone."} << false;
        // A thrown value of no exception type still yields a generic message.
        QTest::newRow("anything else") << std::function<void()>([] { throw 42; })
                                       << QStringList{"Unexpected failure."} << false;
    }
    void ShowsEveryFailure() {
        QFETCH(std::function<void()>, body);
        QFETCH(QStringList, errors);
        QFETCH(bool, ranToEnd);
        TScriptedDialogs dialogs;
        QCOMPARE(Guarded(dialogs, nullptr, body), ranToEnd);
        QCOMPARE(dialogs.Errors(), errors);
    }

    void LetsNothingEscapeEvenWhenTheBoxFails() {
        TFailingDialogs dialogs;
        bool escaped = false;
        try {
            // If Guarded throws, the catch below records it; if it returns true, this check fails.
            QVERIFY(!Guarded(dialogs, nullptr, [] { throw Exception("first"); }));
        } catch (...) {
            escaped = true;
        }
        QVERIFY(!escaped);
    }
};

ZR_REGISTER_QTEST(TGuardTest);
#include "GuardTest.moc"
