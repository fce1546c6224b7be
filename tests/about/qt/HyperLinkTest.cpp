/*
 * Qt tests for TcwHyperLink. Before each test, init builds a shown 300x100 window holding one link
 * whose opener only appends URLs to FOpened, and cleanup destroys that window afterwards. The
 * tests send enter and leave events and mouse presses, then check the text colour: blue at rest,
 * red under the pointer, fuchsia once pressed and left. They also check how often the opener runs,
 * and how painting sizes and colours the widget.
 */
#include <stdexcept>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "about/qt/HyperLink.h"
#include "tests/common/QtTestMain.h"
#include "tests/widgets/Pixels.h"

namespace {

// Each colour is compared exactly against TextColour() and against pixels in grabbed images.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kFuchsia(255, 0, 255);

void SendEnter(QWidget* widget) {
    // The point (2,2) lies inside the link, and sending the event directly needs no real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
}

void SendLeave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace

// One link on a shown window, with an opener that only records what it was asked to open.
class THyperLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(300, 100);
        // The window is the link's parent, so resetting FWindow in cleanup also deletes FLink.
        FLink = new TcwHyperLink(FWindow.get());
        FLink->setGeometry(16, 20, 131, 15);
        FLink->SetCaption(QStringLiteral("www.zeroraz.example/soft"));
        FLink->SetURL(QStringLiteral("http://soft.zeroraz.example/"));
        FLink->SetColor(QColor(240, 240, 240));
        FOpened.clear();
        // The lambda captures this, so it must not outlive the test object.
        FLink->SetOpener([this](const QUrl& url) { FOpened.append(url); });
        FWindow->show();
        // Grabs and pixel checks need a window that is actually exposed.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void cleanup() { FWindow.reset(); }

    void PressOpensOnceAndTurnsFuchsia() {
        QCOMPARE(FLink->TextColour(), kBlue);
        SendEnter(FLink);
        QCOMPARE(FLink->TextColour(), kRed);

        // Opening happens on the press: FOpened already holds the URL before the release, and the
        // release adds nothing.
        QTest::mousePress(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(FOpened, QList<QUrl>{QUrl(QStringLiteral("http://soft.zeroraz.example/"))});
        QCOMPARE(FLink->TextColour(), kRed);
        QTest::mouseRelease(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(FOpened.size(), 1);

        SendLeave(FLink);
        QCOMPARE(FLink->TextColour(), kFuchsia);
        // Under the pointer a pressed link still shows red; fuchsia appears only after leaving.
        SendEnter(FLink);
        QCOMPARE(FLink->TextColour(), kRed);
        SendLeave(FLink);
        QCOMPARE(FLink->TextColour(), kFuchsia);

        QTest::mouseClick(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        // A second click opens again, so each press calls the opener once.
        QCOMPARE(FOpened.size(), 2);
    }

    // The window closes with the pointer on the link, so no leave event comes; the next
    // showing starts in the normal colour.
    void AWindowClosedUnderThePointerShowsTheNormalColourAgain_data() {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("not pressed") << false << kBlue;
        QTest::newRow("pressed") << true << kFuchsia;
    }

    void AWindowClosedUnderThePointerShowsTheNormalColourAgain() {
        QFETCH(bool, pressed);
        QFETCH(QColor, colour);
        SendEnter(FLink);
        if (pressed) {
            QTest::mousePress(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QCOMPARE(FLink->TextColour(), kRed);
        FWindow->close();
        // No leave event is sent between close and show.
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QCOMPARE(FLink->TextColour(), colour);
        // HasPixel checks the painted image, not just the reported colour.
        QVERIFY(HasPixel(FLink->grab().toImage(), colour));
    }

    void OtherButtonsDoNothing_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void OtherButtonsDoNothing() {
        QFETCH(Qt::MouseButton, button);
        // Right and middle clicks open nothing and leave both colours blue.
        QTest::mouseClick(FLink, button, {}, QPoint(5, 5));
        SendLeave(FLink);
        QVERIFY(FOpened.isEmpty());
        QCOMPARE(FLink->NormalColour(), kBlue);
        QCOMPARE(FLink->TextColour(), kBlue);
    }

    void FailingOpenerStillTurnsFuchsia() {
        // Even if the opener throws, the press still turns the link fuchsia after the leave.
        FLink->SetOpener([](const QUrl&) { throw std::runtime_error("no browser"); });
        QTest::mousePress(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        SendLeave(FLink);
        QCOMPARE(FLink->TextColour(), kFuchsia);
    }

    void FirstPaintSizesToCaption() {
        QWidget window;
        auto* link = new TcwHyperLink(&window);
        link->setGeometry(16, 108, 131, 15);
        const QString caption = QStringLiteral("http://a.much.longer.address.zeroraz.example/page");
        link->SetCaption(caption);
        // Setting the caption does not resize the link; only the first paint does.
        QCOMPARE(link->size(), QSize(131, 15));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QFontMetrics metrics(link->font());
        // This guard makes the resize visible: the expected width is the caption's advance plus 6,
        // the height the font height plus 2.
        QVERIFY(metrics.horizontalAdvance(caption) + 6 > 131);
        QCOMPARE(link->size(), QSize(metrics.horizontalAdvance(caption) + 6, metrics.height() + 2));

        // A shorter caption shrinks it again at the next paint.
        link->SetCaption(QStringLiteral("ab"));
        // The repaint is synchronous, so the width for "ab" is already advance("ab") + 6 at the
        // compare.
        link->repaint();
        QCOMPARE(link->width(), metrics.horizontalAdvance(QStringLiteral("ab")) + 6);
    }

    void PaintsBackgroundAndCaptionColours() {
        FLink->repaint();
        QImage image = FLink->grab().toImage();
        // Pixel (0,0) lies outside the text, so it shows the SetColor background.
        QCOMPARE(image.pixelColor(0, 0), QColor(240, 240, 240));
        QVERIFY(HasPixel(image, kBlue));

        QTest::mousePress(FLink, Qt::LeftButton, {}, QPoint(5, 5));
        SendLeave(FLink);
        image = FLink->grab().toImage();
        QVERIFY(HasPixel(image, kFuchsia));
        QVERIFY(!HasPixel(image, kBlue));
    }

private:
    std::unique_ptr<QWidget> FWindow;
    TcwHyperLink* FLink = nullptr;
    QList<QUrl> FOpened;
};

ZR_REGISTER_QTEST(THyperLinkTest);

#include "HyperLinkTest.moc"
