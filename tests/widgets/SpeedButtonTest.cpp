#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "tests/widgets/Pixels.h"
#include "widgets/SpeedButton.h"

namespace {

const QColor kNormalPicture(255, 0, 0);
const QColor kDisabledPicture(0, 160, 0);

QPixmap Filled(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

// The box around every pixel that differs from the top-left one (the button's face).
QRect ContentBox(const QImage& image) {
    const QRgb face = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != face) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

// A toolbar button as the main window has them: 73 x 33, a 16 x 16 picture and a caption.
class TSpeedButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> FWindow;
    TSpeedButton* FButton = nullptr;

private slots:
    void init() {
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(200, 60);
        FButton = new TSpeedButton(FWindow.get());
        FButton->setGeometry(8, 8, 73, 33);
        FButton->setIconSize(QSize(16, 16));
        FButton->setText(QStringLiteral("目录"));
        QIcon icon;
        icon.addPixmap(Filled(kNormalPicture), QIcon::Normal);
        icon.addPixmap(Filled(kDisabledPicture), QIcon::Disabled);
        FButton->setIcon(icon);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // The pointer rests beside the button.
        FButton->setAttribute(Qt::WA_UnderMouse, false);
    }
    void cleanup() { FWindow.reset(); }

    // Without the pointer over it the button is flat: only the picture and the caption
    // differ from its face, and together they sit in the middle.
    void PictureAndCaptionSitInTheMiddle() {
        const QImage image = FButton->grab().toImage();
        const QRect content = ContentBox(image);
        QVERIFY(!content.isEmpty());
        const int left = content.left();
        const int right = image.width() - 1 - content.right();
        QVERIFY2(std::abs(left - right) <= 1,
                 qPrintable(QStringLiteral("margins %1 and %2").arg(left).arg(right)));
        QVERIFY(left > 8);
        // The picture comes first, then the caption.
        QCOMPARE(image.pixelColor(left, image.height() / 2), kNormalPicture);
        QVERIFY(content.width() > 16 + TSpeedButton::kSpacing);
    }

    // The frame shows while the pointer is over the button, and only then.
    void TheFrameShowsUnderThePointer() {
        const QImage flat = FButton->grab().toImage();
        FButton->setAttribute(Qt::WA_UnderMouse, true);
        const QImage hovered = FButton->grab().toImage();
        const QPoint edge(0, 16);
        QCOMPARE(flat.pixel(edge), flat.pixel(36, 2));
        QVERIFY(hovered.pixel(edge) != flat.pixel(edge));
        // The picture keeps its place.
        const int left = ContentBox(flat).left();
        QCOMPARE(hovered.pixelColor(left, 16), kNormalPicture);
        QVERIFY(hovered.pixelColor(left - 1, 16) != kNormalPicture);
    }

    void DisabledShowsTheDisabledPicture() {
        FButton->setEnabled(false);
        const QImage image = FButton->grab().toImage();
        QVERIFY(HasPixel(image, kDisabledPicture));
        QVERIFY(!HasPixel(image, kNormalPicture));
    }

    void IsFlatAndTakesNoFocus() {
        QVERIFY(FButton->autoRaise());
        QCOMPARE(FButton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(FButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
};

ZR_REGISTER_QTEST(TSpeedButtonTest);
#include "SpeedButtonTest.moc"
