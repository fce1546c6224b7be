#include <QFileDialog>
#include <QObject>
#include <QTest>
#include <QUrl>

#include "platform/Exceptions.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/PathText.h"
#include "tests/common/QtTestMain.h"
#include "tests/common/TempDir.h"
#include "tests/widgets/ModalDriver.h"
#include "tests/common/ScriptedDialogs.h"

class TDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void ScriptedAnswersInOrderAndRecords() {
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Closed);
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        dialogs.NextDirectory("/srv/www");
        dialogs.NextDirectoryCancel();
        dialogs.NextDirectoryFailure();
        dialogs.NextSaveFileName("/tmp/list.txt");
        QVERIFY(dialogs.HasPendingAnswers());

        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("one")), TConfirmAnswer::Closed);
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("two")), TConfirmAnswer::Yes);
        std::string directory = "unchanged";
        QVERIFY(dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("/srv/www"));
        QVERIFY(!dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("/srv/www"));
        QCOMPARE(FailureMessage<Exception>([&] { dialogs.SelectDirectory(nullptr, directory); }),
                 std::string("Unable to create directory"));
        QCOMPARE(dialogs.SaveFileName(nullptr), std::string("/tmp/list.txt"));
        dialogs.OpenUrl(QUrl(QStringLiteral("mailto:a@b.c")));

        QVERIFY(!dialogs.HasPendingAnswers());
        QCOMPARE(dialogs.ConfirmTexts(), (QStringList{"one", "two"}));
        QCOMPARE(dialogs.OpenedUrls(), QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.c"))});
        QVERIFY(dialogs.Unexpected().isEmpty());
    }

    void ScriptedWithoutAnswerCancelsAndReports() {
        TScriptedDialogs dialogs;
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("确认退出?")), TConfirmAnswer::No);
        std::string directory = "kept";
        QVERIFY(!dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(directory, std::string("kept"));
        QVERIFY(dialogs.SaveFileName(nullptr).empty());
        QCOMPARE(dialogs.Unexpected(),
                 (QStringList{"Confirm: 确认退出?", "SelectDirectory", "SaveFileName"}));
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{"确认退出?"});
    }

    void SaveDialogOffersTextFiles() {
        TTempDir temp;
        const QString target = QPath(temp / "results");
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("搜索结果保存为"));
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog.nameFilters(), (QStringList{"Text files(*.txt)", "All files(*.*)"}));
            QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
            QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
            dialog.selectFile(target);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog hides accept()
        });
        TDialogs dialogs;
        QCOMPARE(dialogs.SaveFileName(nullptr), PathBytes(target) + ".txt");

        WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
        QVERIFY(dialogs.SaveFileName(nullptr).empty());
    }
};

ZR_REGISTER_QTEST(TDialogsTest);
#include "DialogsTest.moc"
