/*
 * Checks TConfirmBox, a window that asks a yes/no question: its look, the answer each key, click
 * or close gives, the reset on each showing, and its modal use through TDialogs::Confirm. Child
 * widgets are found by the object names "Message", "Image", "Yes" and "No", so the tests depend on
 * those names. Through WhenModal, a callback receives the box once it is shown modally and answers
 * it, while Confirm waits and then returns that answer.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/ConfirmBox.h"
#include "widgets/Dialogs.h"

// Registers TConfirmAnswer so it can be a QTest data column.
Q_DECLARE_METATYPE(TConfirmAnswer)

namespace {
const QString kQuestion = QStringLiteral("确认退出Zeroraz网页批量修改器吗?");

// Finds a button by its object name; findChild gives nullptr if there is none.
QPushButton* Button(const TConfirmBox& box, const char* name) {
    return box.findChild<QPushButton*>(QString::fromLatin1(name));
}
} // namespace

class TConfirmBoxTest : public QObject {
    Q_OBJECT

private slots:
    void LooksLikeTheConfirmationBox() {
        TConfirmBox box(kQuestion);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("确认"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Message"))->text(), kQuestion);
        QVERIFY(!box.findChild<QLabel*>(QStringLiteral("Image"))->pixmap().isNull());
        QCOMPARE(Button(box, "Yes")->text(), QStringLiteral("是[&Y]"));
        QCOMPARE(Button(box, "No")->text(), QStringLiteral("否[&N]"));
        // Yes is the default button, which is why Return and Enter answer Yes.
        QVERIFY(Button(box, "Yes")->isDefault());
        QCOMPARE(box.findChildren<QPushButton*>().size(), 2);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The frame's centre may be at most 2 pixels (Manhattan distance) from the screen's
        // centre, which allows for rounding.
        QVERIFY2((box.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
                 "the box is not centred on the screen");
    }

    void AnswersByKeyButtonAndCloseBox_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<TConfirmAnswer>("answer");
        QTest::newRow("Return") << "Return" << TConfirmAnswer::Yes;
        QTest::newRow("Enter") << "Enter" << TConfirmAnswer::Yes;
        QTest::newRow("Escape") << "Escape" << TConfirmAnswer::No;
        QTest::newRow("Tab to No, Return") << "Tab Return" << TConfirmAnswer::No;
        QTest::newRow("click Yes") << "Yes" << TConfirmAnswer::Yes;
        QTest::newRow("click No") << "No" << TConfirmAnswer::No;
        QTest::newRow("close box") << "close" << TConfirmAnswer::Closed;
        // The buttons' letters, with Alt and without.
        QTest::newRow("Y") << "Y" << TConfirmAnswer::Yes;
        QTest::newRow("N") << "N" << TConfirmAnswer::No;
        QTest::newRow("Alt+Y") << "Alt+Y" << TConfirmAnswer::Yes;
        QTest::newRow("Alt+N") << "Alt+N" << TConfirmAnswer::No;
        // Tab moves the focus to No, so "Tab Return" answers No. "Tab Y" still answers Yes,
        // because the letter picks its button whatever has the focus.
        QTest::newRow("Tab to No, Y") << "Tab Y" << TConfirmAnswer::Yes;
    }
    void AnswersByKeyButtonAndCloseBox() {
        QFETCH(QString, action);
        QFETCH(TConfirmAnswer, answer);
        TConfirmBox box(kQuestion);
        box.show();
        // Activating the box lets the key clicks reach it as the user's keys would.
        QApplication::setActiveWindow(&box);
        // The steps are separated by spaces. Each key goes to the focused widget, or to the box if
        // nothing has focus. A step that names no key or close is taken as a button's object name
        // and clicked.
        for (const QString& step : action.split(u' ')) {
            QWidget* focus = box.focusWidget() != nullptr ? box.focusWidget() : &box;
            if (step == "Return") {
                QTest::keyClick(focus, Qt::Key_Return);
            } else if (step == "Enter") {
                QTest::keyClick(focus, Qt::Key_Enter);
            } else if (step == "Escape") {
                QTest::keyClick(focus, Qt::Key_Escape);
            } else if (step == "Y" || step == "N") {
                QTest::keyClick(focus, step == "Y" ? Qt::Key_Y : Qt::Key_N);
            } else if (step.startsWith("Alt+")) {
                QTest::keyClick(focus, step.endsWith(u'Y') ? Qt::Key_Y : Qt::Key_N,
                                Qt::AltModifier);
            } else if (step == "Tab") {
                QTest::keyClick(focus, Qt::Key_Tab);
            } else if (step == "close") {
                box.close();
            } else {
                QTest::mouseClick(Button(box, step.toLatin1().constData()), Qt::LeftButton);
            }
        }
        // A mnemonic clicks its button a moment later, as a click shows a press.
        QTRY_VERIFY(!box.isVisible());
        // Once the box is hidden, Answer() tells how it was dismissed. Closing gives Closed, which
        // is not the same as No.
        QCOMPARE(box.Answer(), answer);
    }

    void EveryShowingStartsUnanswered() {
        TConfirmBox box(kQuestion);
        box.show();
        Button(box, "No")->click();
        QCOMPARE(box.Answer(), TConfirmAnswer::No);
        box.show();
        box.close();
        // The second showing is closed without an answer and gives Closed, not the No from before,
        // so each show clears the earlier answer.
        QCOMPARE(box.Answer(), TConfirmAnswer::Closed);
    }

    void ConfirmOfTheRealDialogsIsModal() {
        QString shownText;
        // Escape on the modal box answers No, which Confirm returns after it has shown the
        // question text.
        WhenModal<TConfirmBox>([&](TConfirmBox& box) {
            shownText = box.findChild<QLabel*>(QStringLiteral("Message"))->text();
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        TDialogs dialogs;
        QCOMPARE(dialogs.Confirm(nullptr, kQuestion), TConfirmAnswer::No);
        QCOMPARE(shownText, kQuestion);

        // Closing the box instead makes Confirm return Closed.
        WhenModal<TConfirmBox>([](TConfirmBox& box) { box.close(); });
        QCOMPARE(dialogs.Confirm(nullptr, kQuestion), TConfirmAnswer::Closed);
    }
};

ZR_REGISTER_QTEST(TConfirmBoxTest);
#include "ConfirmBoxTest.moc"
