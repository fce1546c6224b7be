/*
 * Checks the program's icons in three ways. The window and tray icon must each offer every size in
 * kProgramIconSizes. Each size of the program icon must be the very picture stored for it. Each
 * toolbar button's icon must hold the normal and disabled halves of its strip at 16 and 32 pixels.
 * Sizes are compared as sorted lists of square widths from SquareSizes, and pixels in one ARGB
 * form so that the stored formats do not matter. Strip pictures go through ShowsStripPicture,
 * which treats the strip's key colour as transparent.
 */
#include <algorithm>

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QToolButton>

#include "app/qt/ProgramIcon.h"
#include "tests/app/qt/FormFixture.h"
#include "tests/common/QtTestMain.h"
#include "widgets/TaskbarIcon.h"

namespace {

// The sizes every program icon must offer, in ascending order, because SquareSizes sorts its
// result before it is compared with this list.
const QList<int> kProgramIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Collects the distinct widths of the square sizes the icon holds in the given mode, sorted.
// Non-square sizes are left out, and a size listed more than once counts once.
QList<int> SquareSizes(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes(mode)) {
        if (size.width() == size.height() && !sizes.contains(size.width())) {
            sizes << size.width();
        }
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Brings both sides of a comparison to one pixel format, so that pictures loaded from XPM or PNG
// compare pixel by pixel.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether shown is the picture at x0 in a toolbar strip: the strip's key colour (its
// bottom-left pixel) transparent, every other pixel as drawn.
bool ShowsStripPicture(const QImage& shownImage, const QImage& stripImage, int x0) {
    const QImage shown = Argb(shownImage);
    const QImage strip = Argb(stripImage);
    // The key colour comes from the bottom-left pixel of the whole strip, so the same colour is
    // used for both pictures in it.
    const QRgb key = strip.pixel(0, strip.height() - 1);
    // Each picture is a square as tall as the strip. For a 32 x 16 strip the shown image must be
    // 16 x 16, and x0 is 0 for the first picture or 16 for the second.
    if (shown.size() != QSize(strip.height(), strip.height())) {
        return false;
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb drawn = strip.pixel(x0 + x, y);
            // Key-coloured pixels must show as fully transparent with zero colour channels too,
            // since QRgb values compare all four channels.
            const QRgb expected = drawn == key ? qRgba(0, 0, 0, 0) : drawn;
            if (shown.pixel(x, y) != expected) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TIconTest : public QObject {
    Q_OBJECT

private slots:
    void TheWindowAndTrayIconsCarryEverySize() {
        TFormFixture f;
        QCOMPARE(SquareSizes(f.Window->windowIcon()), kProgramIconSizes);
        QCOMPARE(SquareSizes(f.Window->antTaskbarIcon1->Icon()), kProgramIconSizes);
    }

    // Each size is its own picture, not another one scaled; 32 x 32 is the 16-colour one.
    void EachSizeIsItsOwnPicture() {
        // Only the 32 x 32 picture comes from the XPM resource; the loop below skips that size and
        // checks every other size against its own PNG.
        const QIcon icon = ProgramIcon();
        QCOMPARE(Argb(icon.pixmap(QSize(32, 32), 1.0).toImage()),
                 Argb(QImage(QStringLiteral(":/icons/program.xpm"))));
        for (int size : kProgramIconSizes) {
            if (size == 32) {
                continue;
            }
            const QImage drawn(QStringLiteral(":/icons/zeroraz-%1.png").arg(size));
            // Checking the PNG's own size first means a wrongly sized resource fails here rather
            // than as a pixel difference further down.
            QCOMPARE(drawn.size(), QSize(size, size));
            // A pixmap holds premultiplied colours; compare in that form.
            QCOMPARE(icon.pixmap(QSize(size, size), 1.0)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    // One row per toolbar button: the object name the window gives it, and the name of the strip
    // it should show.
    void ToolbarPicturesAtOneAndTwoTimesTheSize_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picture");
        QTest::newRow("directory") << "SpeedButton3"
                                   << "directory";
        QTest::newRow("save") << "SpeedButton5"
                              << "save";
        QTest::newRow("about") << "SpeedButton9"
                               << "about";
        QTest::newRow("website") << "SpeedButton2"
                                 << "website";
        QTest::newRow("exit") << "SpeedButton1"
                              << "exit";
    }
    void ToolbarPicturesAtOneAndTwoTimesTheSize() {
        QFETCH(QString, button);
        QFETCH(QString, picture);
        TFormFixture f;
        const QIcon icon = f.Window->findChild<QToolButton*>(button)->icon();
        const QImage strip(QStringLiteral(":/toolbar/%1.xpm").arg(picture));
        const QImage strip2x(QStringLiteral(":/toolbar/%1@2x.xpm").arg(picture));
        QCOMPARE(strip.size(), QSize(32, 16));
        QCOMPARE(strip2x.size(), QSize(64, 32));
        // The disabled mode carries its own pictures at both sizes; below they are checked against
        // the second half of each strip.
        QCOMPARE(SquareSizes(icon, QIcon::Normal), QList<int>({16, 32}));
        QCOMPARE(SquareSizes(icon, QIcon::Disabled), QList<int>({16, 32}));

        const QSize logical(16, 16);
        QVERIFY(ShowsStripPicture(icon.pixmap(logical, 1.0).toImage(), strip, 0));
        QVERIFY(ShowsStripPicture(icon.pixmap(logical, 1.0, QIcon::Disabled).toImage(), strip, 16));
        // At 200 % the 16 x 16 place shows the 32 x 32 pictures as drawn, not stretched ones.
        const QPixmap doubled = icon.pixmap(logical, 2.0);
        // A 16 x 16 pixmap at ratio 2.0 is 32 x 32 device pixels. It is therefore compared with
        // the 64 x 32 strip, whose second picture starts at x 32.
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
        QVERIFY(ShowsStripPicture(doubled.toImage(), strip2x, 0));
        QVERIFY(
            ShowsStripPicture(icon.pixmap(logical, 2.0, QIcon::Disabled).toImage(), strip2x, 32));
    }
};

ZR_REGISTER_QTEST(TIconTest);
#include "IconTest.moc"
