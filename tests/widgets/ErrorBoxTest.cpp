/*
 * Tests the error box. It checks ErrorBoxMessage's rule for appending a full stop and
 * MakeErrorBox's caption, icon, plain-text format and single OK button. Through TDialogs::Error it
 * also checks the width left for the caption and that the OK button has no picture. initTestCase
 * sets the application title, which each box is expected to show as its caption.
 * TButtonPicturesStyle swaps the application style for its lifetime, so one test can run under a
 * style that puts pictures on dialog buttons.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QObject>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorBox.h"

namespace {

// While it lives, the application's style gives the standard buttons of dialogs pictures.
class TButtonPicturesStyle {
public:
    // Keeps the current style's name so the destructor can restore it by name; QApplication takes
    // ownership of the new proxy style.
    TButtonPicturesStyle() : FPrevious(QApplication::style()->name()) {
        QApplication::setStyle(new TStyle);
    }
    // Restores the previous style when the guard leaves scope, also when a QCOMPARE returns early
    // from the test.
    ~TButtonPicturesStyle() { QApplication::setStyle(FPrevious); }
    // Copying is deleted so that only one guard restores the style.
    TButtonPicturesStyle(const TButtonPicturesStyle&) = delete;
    TButtonPicturesStyle& operator=(const TButtonPicturesStyle&) = delete;

private:
    class TStyle : public QProxyStyle {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returned) const override {
            // Answers 1 only for the hint asking whether dialog button boxes show icons and defers
            // every other hint to the base style.
            return hint == SH_DialogButtonBox_ButtonsHaveIcons
                       ? 1
                       : QProxyStyle::styleHint(hint, option, widget, returned);
        }
    };
    QString FPrevious;
};

} // namespace

class TErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    // The title set here is the caption every later box in this class is checked against.
    void initTestCase() {
        TApplicationObject application;
        application.SetTitle(QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
    }

    // Rows per the row names: a stop is added after a last character above the full stop, such as
    // a letter, a slash or a Chinese character. A stop, comma, hyphen or blank at the end is left
    // as it is, and an empty message stays empty.
    void FullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open file /a/b"
                                << "Cannot open file /a/b.";
        QTest::newRow("slash is above the stop") << "Cannot open file /a/"
                                                 << "Cannot open file /a/.";
        QTest::newRow("Chinese") << "无法打开"
                                 << "无法打开.";
        QTest::newRow("full stop") << "Stream write error."
                                   << "Stream write error.";
        QTest::newRow("comma is below") << "a,"
                                        << "a,";
        QTest::newRow("hyphen is below") << "a-"
                                         << "a-";
        QTest::newRow("blank is below") << "a "
                                        << "a ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void FullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxMessage(message), shown);
    }

    // The markup characters appear verbatim in the text with the stop added, because the box is
    // set to plain text.
    void BoxHasTitleErrorIconAndOneOkButton() {
        const auto box = MakeErrorBox(nullptr, QStringLiteral("Cannot open file <b>x</b>"));
        QCOMPARE(box->windowTitle(), QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), QStringLiteral("Cannot open file <b>x</b>."));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().constFirst()->text(), QStringLiteral("确定"));
    }

    // However short the message, the box leaves its title bar room for the whole caption
    // (in bold, as title bars draw it) beside the window's icon and three buttons of 16
    // pixels at least; its OK button shows no picture, also where the style gives standard
    // buttons pictures (as on an X desktop).
    void TheBoxFitsItsCaptionAndItsOkButtonHasNoPicture_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("chooser") << "Unable to create directory";
        QTest::newRow("save") << "Cannot create file /tmp/a.txt";
        QTest::newRow("short") << "x";
    }
    // The caption is measured in the application font made bold. The box must be at least that
    // wide plus 4 × 16 pixels, room for the icon and three buttons. For example, a caption of 200
    // pixels needs a box 264 wide, even for the message x.
    void TheBoxFitsItsCaptionAndItsOkButtonHasNoPicture() {
        QFETCH(QString, message);
        const TButtonPicturesStyle pictures;
        int width = 0;
        bool okWithoutPicture = false;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            width = box.width();
            // Read while the box is open under the style that gives pictures to standard buttons.
            okWithoutPicture = box.button(QMessageBox::Ok)->icon().isNull();
            box.button(QMessageBox::Ok)->click();
        });
        TDialogs dialogs;
        dialogs.Error(nullptr, message);
        QVERIFY(okWithoutPicture);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int captionWidth =
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
        QVERIFY2(
            width >= captionWidth + 4 * 16,
            qPrintable(QStringLiteral("%1 wide for a caption of %2").arg(width).arg(captionWidth)));
    }

    // Through the real TDialogs::Error, the box shown must carry the application title and the
    // message with its stop added.
    void RealErrorDialogShowsTheRuleAndCloses() {
        QString caption;
        QString text;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        TDialogs dialogs;
        dialogs.Error(nullptr, QStringLiteral("Unable to write to /x/zeroraz.ini"));
        QCOMPARE(caption, QStringLiteral("『Zeroraz网页批量修改器』V2.0"));
        QCOMPARE(text, QStringLiteral("Unable to write to /x/zeroraz.ini."));
    }
};

ZR_REGISTER_QTEST(TErrorBoxTest);
#include "ErrorBoxTest.moc"
