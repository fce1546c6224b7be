#include <filesystem>
#include <string>

#include <QObject>
#include <QTest>
#include <QUrl>

#include "tests/common/EnvironmentValue.h"
#include "tests/common/QtTestMain.h"
#include "tests/common/TempDir.h"
#include "widgets/UrlOpener.h"

namespace {

// Says what an opener without a browser says, on both outputs, then records its argument and
// where its input and outputs lead, in the file ZR_TEST_RECORD names.
constexpr char kOpener[] = R"(#!/bin/sh
echo "xdg-open: no method available for opening $1"
echo "xdg-open: no method available for opening $1" >&2
fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
printf '%s\n%s\n' "$1" "$fds" >"$ZR_TEST_RECORD.part"
mv "$ZR_TEST_RECORD.part" "$ZR_TEST_RECORD"
)";

} // namespace

// The desktop's opener is a stand-in xdg-open on PATH that writes into its output, as an
// opener finding no browser does, and records what it was given and where its output went.
class TUrlOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void TheOpenerGetsTheAddressWithItsOutputOnTheNullDevice_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("web") << "http://soft.zeroraz.example/";
        QTest::newRow("mail") << "mailto:maker@zeroraz.example";
    }
    void TheOpenerGetsTheAddressWithItsOutputOnTheNullDevice() {
        QFETCH(QString, url);
        TTempDir temp;
        const std::string record = temp / "record";
        const std::string opener = temp.Write("bin/xdg-open", kOpener);
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        const TEnvironmentValue path("PATH");
        path.Set((temp.Path() + "/bin:/usr/bin:/bin").c_str());
        const TEnvironmentValue recordPath("ZR_TEST_RECORD");
        recordPath.Set(record.c_str());

        OpenUrlQuietly(QUrl(url));

        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(record), 10000);
        QCOMPARE(QString::fromStdString(ReadBytes(record)),
                 url + QStringLiteral("\n/dev/null\n/dev/null\n/dev/null\n"));
    }
};

ZR_REGISTER_QTEST(TUrlOpenerTest);
#include "UrlOpenerTest.moc"
