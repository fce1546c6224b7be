/*
 * Tests TPathEdit, a line edit that holds a path as bytes in a code page. SetBytes shows the bytes
 * as text, with ? for what the page cannot show, and Bytes gives back bytes for the current text.
 * The data rows set bytes, replace the text and check that the unchanged leading part keeps its
 * original bytes while only the rest is converted. A second test shows the same through typed
 * keys.
 */
#include <string>

#include <QByteArray>
#include <QObject>
#include <QTest>

#include "tests/common/CodePages.h"
#include "tests/common/QtTestMain.h"
#include "widgets/PathEdit.h"

namespace {
// Any name but GB2312 selects UTF-8.
const TCodePage& Page(const QString& name) {
    return name == QStringLiteral("GB2312") ? Gb2312() : Utf8();
}

// Encodes literal UTF-8 text as GB2312 bytes for expected values.
QByteArray Gb(const char* utf8) {
    return QByteArray::fromStdString(Gb2312().FromUtf8(utf8));
}
} // namespace

class TPathEditTest : public QObject {
    Q_OBJECT

private slots:
    // The bytes shown keep what is left of them as shown; only the rest of the text is
    // converted, so "?" standing for a name the code page cannot show still means that name.
    void TheTextKeepsTheBytesItWasShownAs_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unchanged")
            << "GB2312" << ("/w/" + Gb("中文")) << "/w/中文" << ("/w/" + Gb("中文"));
        // Each of the two unreadable bytes shows as one ?; the text typed after them is added
        // while the original bytes stay.
        QTest::newRow("typed after a name shown with ?")
            << "UTF-8" << QByteArray("/w/bad\xff\xfe") << "/w/bad??" "/new"
            << QByteArray("/w/bad\xff\xfe/new");
        QTest::newRow("Chinese typed after ?")
            << "GB2312" << QByteArray("/w/a\xff") << "/w/a?/新建" << ("/w/a\xff/" + Gb("新建"));
        // Replacing the second ? with x keeps the first unreadable byte and drops the second.
        QTest::newRow("edited inside a name")
            << "UTF-8" << QByteArray("/w/bad\xff\xfe") << "/w/bad?x" << QByteArray("/w/bad\xffx");
        // Only the first character is kept, so its two GB2312 bytes stay and x follows them.
        QTest::newRow("half a double-byte name kept")
            << "GB2312" << Gb("中文") << "中x" << (Gb("中") + "x");
        QTest::newRow("shortened")
            << "UTF-8" << QByteArray("/w/bad\xff") << "/w/ba" << QByteArray("/w/ba");
        // The text differs from what was shown from the second character on, so only the leading
        // slash keeps its bytes and this ? becomes a literal ? byte.
        QTest::newRow("replaced: a typed ? is a ?")
            << "UTF-8" << QByteArray("/w/bad\xff") << "/x/bad?" << QByteArray("/x/bad?");
        QTest::newRow("nothing shown before")
            << "GB2312" << QByteArray() << "/w/中文" << ("/w/" + Gb("中文"));
    }
    void TheTextKeepsTheBytesItWasShownAs() {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, shown);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        TPathEdit edit(Page(codePage));
        edit.SetBytes(shown.toStdString());
        // Before any edit, SetBytes must round-trip exactly.
        QCOMPARE(QByteArray::fromStdString(edit.Bytes()), shown);
        edit.setText(text);
        QCOMPARE(QByteArray::fromStdString(edit.Bytes()), bytes);
    }

    void TypingGoesThroughTheField() {
        TPathEdit edit(Utf8());
        edit.SetBytes("/w/bad\xff");
        edit.setFocus();
        // Moves the cursor to the end so that keyClicks appends.
        edit.end(false);
        QTest::keyClicks(&edit, QStringLiteral("/x"));
        QCOMPARE(edit.text(), QStringLiteral("/w/bad?/x"));
        QCOMPARE(edit.Bytes(), std::string("/w/bad\xff/x"));
    }
};

ZR_REGISTER_QTEST(TPathEditTest);
#include "PathEditTest.moc"
