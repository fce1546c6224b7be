#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QObject>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "widgets/BoldFont.h"
#include "widgets/LinkFont.h"

namespace {

// The weight of the face the font is drawn with: the style the font system picked, not the
// weight asked for (which a face without a bold "has" only as the renderer's emboldening).
int DrawnWeight(const QFont& font) {
    const QFontInfo info(font);
    return QFontDatabase::weight(info.family(), info.styleName());
}

} // namespace

class TBoldFontTest : public QObject {
    Q_OBJECT

private slots:
    // Faces without a bold of their own, as Chinese desktops substitute them for Latin ones:
    // another face with a bold draws the text; size and underline stay.
    void AFaceWithoutBoldGivesWayToOneWithBold_data() {
        // The family's names: the font system lists a face under its Chinese name in a
        // Chinese locale.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("WenQuanYi Micro Hei") << QStringList{"WenQuanYi Micro Hei", "文泉驿微米黑"};
        QTest::newRow("AR PL UMing CN") << QStringList{"AR PL UMing CN", "文鼎PL细上海宋Uni"};
    }
    void AFaceWithoutBoldGivesWayToOneWithBold() {
        QFETCH(QStringList, names);
        QString family;
        for (const QString& name : names) {
            if (family.isEmpty() && QFontDatabase::hasFamily(name)) {
                family = name;
            }
        }
        if (family.isEmpty()) {
            QSKIP("the face is not installed (scripts/install-deps.sh --tests installs it)");
        }
        QVERIFY(!HasBoldFace(family));
        QFont font(family);
        font.setPointSize(8);
        font.setUnderline(true);
        const QFont bold = BoldFont(font);
        QVERIFY2(DrawnWeight(bold) >= QFont::Bold, qPrintable(QFontInfo(bold).family()));
        QVERIFY(bold.bold());
        QVERIFY(bold.underline());
        QCOMPARE(bold.pointSize(), 8);
    }

    void AFaceWithABoldIsKept() {
        const QString family = QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family();
        QVERIFY(HasBoldFace(family));
        QFont font(family);
        QCOMPARE(QFontInfo(BoldFont(font)).family(), family);
    }

    // The links' font, as this desktop's font system substitutes "MS Sans Serif" (ctest runs
    // this also under zh_CN.GB2312): bold, underlined, 8 points, drawn with a bold face.
    void TheLinkFontIsDrawnBold() {
        const QFont font = LinkFont();
        QVERIFY(font.underline());
        QCOMPARE(font.pointSize(), 8);
        QVERIFY2(DrawnWeight(font) >= QFont::Bold,
                 qPrintable(QFontInfo(font).family() + u' ' + QFontInfo(font).styleName()));
    }
};

ZR_REGISTER_QTEST(TBoldFontTest);
#include "BoldFontTest.moc"
