/*
 * Checks that InstallQtTranslations loads Qt's Simplified Chinese texts, by looking for CJK
 * ideographs in each action of a line edit's standard context menu and in a QFileDialog string.
 */
#include <memory>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "tests/common/QtTestMain.h"
#include "widgets/QtTranslations.h"

namespace {

// True if any character lies in U+4E00 to U+9FFF, the CJK Unified Ideographs block; empty text
// gives false.
bool HasChinese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

} // namespace

class TQtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // The edit fields' context menu and the dialogs' buttons come in Simplified Chinese.
    void QtsOwnTextsAreChinese() {
        QVERIFY2(InstallQtTranslations(),
                 "qtbase_zh_CN is missing (qt6-translations-l10n; scripts/install-deps.sh)");
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        // An empty menu would let the loop below pass without checking anything.
        QVERIFY(!menu->actions().isEmpty());
        // Separators carry no text, so they are exempt.
        for (const QAction* action : menu->actions()) {
            QVERIFY2(action->isSeparator() || HasChinese(action->text()),
                     qPrintable(action->text()));
        }
        QVERIFY(HasChinese(QCoreApplication::translate("QFileDialog", "Look in:")));
    }
};

ZR_REGISTER_QTEST(TQtTranslationsTest);
#include "QtTranslationsTest.moc"
