/*
 * Tests TSaveDlg, the save dialog that works on path bytes in a code page. init gives each test a
 * fresh temp directory and stores its canonical path as bytes in FRoot; cleanup removes it. Most
 * tests queue a WhenModal callback that types a name and clicks Save through the helpers, then
 * call Execute on a configured dialog and compare FileName with expected bytes. TScriptedDialogs
 * answers the replace question and records its text. Layout is compared against TSelectDirDlg, and
 * the last test goes through TDialogs to check where the dialog opens.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "tests/common/CodePages.h"
#include "tests/common/PathText.h"
#include "tests/common/QtTestMain.h"
#include "tests/common/ScriptedDialogs.h"
#include "tests/common/TempDir.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/SaveDlg.h"
#include "widgets/SelectDirDlg.h"

// Registers TConfirmAnswer so it can be a QTest data column.
Q_DECLARE_METATYPE(TConfirmAnswer)

namespace {
// Finds the named child of type T and records a test failure that carries the name when there is
// none.
template <class T> T* Child(const QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        QTest::qFail(name, __FILE__, __LINE__);
    }
    return child;
}

// Sets the file name field directly, without key events.
void Type(TSaveDlg& dialog, const QString& text) {
    Child<QLineEdit>(dialog, "FileNameEdit")->setText(text);
}

// Clicks Save with a mouse event, so the button's own click handling runs.
void ClickSave(TSaveDlg& dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
}

// Item texts of the file list in display order.
QStringList Files(const TSaveDlg& dialog) {
    QStringList names;
    const auto* list = Child<QListWidget>(dialog, "FileList");
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->item(i)->text());
    }
    return names;
}

// Returns the direct child of item whose first column equals text, or null; deeper levels are not
// searched.
QTreeWidgetItem* ChildItem(QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

// The filter alternates display text and pattern, separated by |, giving two file types; txt is
// the extension added to names without one.
void Configure(TSaveDlg& dialog) {
    dialog.SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    dialog.SetDefaultExt("txt");
}

// Returns GB2312 bytes for literal UTF-8 text, to build names on disk.
std::string Gb(const char* utf8) {
    return Gb2312().FromUtf8(utf8);
}
} // namespace

// The save dialog works on the bytes of paths: here mostly GB2312 names, as a Chinese desktop
// has them, in a tree the dialog lists itself.
class TSaveDlgTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempDir> FTemp;
    // Canonical temp directory as bytes; every expected path is built on it.
    std::string FRoot;

private slots:
    void init() {
        FTemp = std::make_unique<TTempDir>();
        FRoot = PathBytes(QFileInfo(QPath(FTemp->Path())).canonicalFilePath());
    }
    void cleanup() { FTemp.reset(); }

    // The buttons as the directory chooser has them: of its buttons' size, as far apart and
    // as far from the right edge; in a row of their own, clear of the lists above them, also
    // in a dialog made larger.
    void TheButtonsAreLaidOutAsTheChoosers_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as it opens") << QSize();
        QTest::newRow("larger") << QSize(700, 500);
    }
    // Both dialogs are shown at once, and each measure is compared with the chooser's: equal
    // button sizes, an equal gap between the buttons and an equal right margin. The buttons must
    // also share one row, sit more than 6 pixels below the lists and end inside the dialog. The
    // invalid QSize row keeps the opening size.
    void TheButtonsAreLaidOutAsTheChoosers() {
        QFETCH(QSize, size);
        TScriptedDialogs dialogs;
        TSelectDirDlg chooser(dialogs);
        TSaveDlg dialog(dialogs);
        Configure(dialog);
        if (size.isValid()) {
            dialog.resize(size);
        }
        chooser.show();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect chooserOk = Child<QPushButton>(chooser, "OKButton")->geometry();
        const QRect chooserCancel = Child<QPushButton>(chooser, "CancelButton")->geometry();
        const QRect save = Child<QPushButton>(dialog, "SaveButton")->geometry();
        const QRect cancel = Child<QPushButton>(dialog, "CancelButton")->geometry();

        QCOMPARE(save.size(), chooserOk.size());
        QCOMPARE(cancel.size(), chooserCancel.size());
        QCOMPARE(cancel.left() - save.right(), chooserCancel.left() - chooserOk.right());
        QCOMPARE(dialog.width() - cancel.right(), chooser.width() - chooserCancel.right());
        QCOMPARE(save.top(), cancel.top());
        for (const char* above : {"FileTypeList", "DriveList"}) {
            const QRect list = Child<QWidget>(dialog, above)->geometry();
            QVERIFY2(save.top() - list.bottom() > 6, above);
        }
        QVERIFY(cancel.bottom() < dialog.height() - 1);
    }

    // A name without an extension gets "txt"; a path typed is taken below the directory shown.
    void TheNameTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        // Each @ is replaced by the root path in both columns before use.
        QTest::newRow("bare name") << "rows"
                                   << "@/rows.txt";
        QTest::newRow("with an extension") << "rows.log"
                                           << "@/rows.log";
        QTest::newRow("a dot in a directory only") << "sub.d/rows"
                                                   << "@/sub.d/rows.txt";
        // The typed absolute path is normalized, so other/.. cancels out.
        QTest::newRow("absolute") << "@/other/../rows.txt"
                                  << "@/rows.txt";
        QTest::newRow("Chinese") << "结果"
                                 << "@/结果.txt";
    }
    void TheNameTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        const QString root = QPath(FRoot);
        TScriptedDialogs dialogs;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            // replace edits the local copy from QFETCH, and the typed text then holds the root
            // path.
            Type(dialog, typed.replace(u'@', root));
            ClickSave(dialog);
        });
        TSaveDlg dialog(dialogs);
        Configure(dialog);
        QVERIFY(dialog.Execute(FRoot));
        QCOMPARE(QPath(dialog.FileName()), chosen.replace(u'@', root));
        // No file existed, so no replace question was asked.
        QVERIFY(dialogs.ConfirmTexts().isEmpty());
    }

    // The dialog opens on a directory named in GB2312 and lists its GB2312 names as their
    // characters, the files of the type chosen; a name typed there is saved in it, as bytes.
    void GB2312NamesAreListedAndKept() {
        // Builds a GB2312-named directory holding one text file, one html file and one
        // subdirectory.
        const std::string site = FRoot + "/" + Gb("网站");
        FTemp->Write(Gb("网站") + "/" + Gb("列表.txt"), "x");
        FTemp->Write(Gb("网站") + "/" + Gb("页面.html"), "x");
        std::filesystem::create_directories(site + "/" + Gb("中文目录"));
        TScriptedDialogs dialogs;
        QStringList textFiles;
        QStringList allFiles;
        bool listed = false;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            auto* tree = Child<QTreeWidget>(dialog, "DirList");
            QCOMPARE(tree->currentItem()->text(0), QStringLiteral("网站"));
            listed = ChildItem(tree->currentItem(), QStringLiteral("中文目录")) != nullptr;
            textFiles = Files(dialog);
            // Index 1 is All files, so the list then also shows the html file.
            Child<QComboBox>(dialog, "FileTypeList")->setCurrentIndex(1);
            allFiles = Files(dialog);
            Type(dialog, QStringLiteral("结果"));
            ClickSave(dialog);
        });
        TSaveDlg dialog(dialogs, Gb2312());
        Configure(dialog);
        QVERIFY(dialog.Execute(site));
        QVERIFY(listed);
        QCOMPARE(textFiles, QStringList{QStringLiteral("列表.txt")});
        QCOMPARE(allFiles, (QStringList{QStringLiteral("列表.txt"), QStringLiteral("页面.html")}));
        // The name typed as characters comes back as GB2312 bytes with txt added.
        QCOMPARE(dialog.FileName(), site + "/" + Gb("结果.txt"));
    }

    // The question before replacing is asked about the bytes that will be written: a GB2312
    // name that exists is found; "是[&Y]" takes it, anything else keeps the dialog open.
    void AnExistingFileIsReplacedOnlyAfterYes_data() {
        QTest::addColumn<TConfirmAnswer>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("yes") << TConfirmAnswer::Yes << true;
        QTest::newRow("no") << TConfirmAnswer::No << false;
        QTest::newRow("box closed") << TConfirmAnswer::Closed << false;
    }
    // The file exists under its GB2312 name. The dialog must find it through the bytes it would
    // write, ask exactly once, and return true only on Yes. The content stays old in every row,
    // because Execute writes nothing.
    void AnExistingFileIsReplacedOnlyAfterYes() {
        QFETCH(TConfirmAnswer, answer);
        QFETCH(bool, taken);
        FTemp->Write(Gb("结果.txt"), "old");
        const std::string existing = FRoot + "/" + Gb("结果.txt");
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(answer);
        bool stayedOpen = false;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            Type(dialog, QStringLiteral("结果"));
            ClickSave(dialog);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                dialog.reject();
            }
        });
        TSaveDlg dialog(dialogs, Gb2312());
        Configure(dialog);
        QCOMPARE(dialog.Execute(FRoot), taken);
        QCOMPARE(stayedOpen, !taken);
        // The question shows the root converted to text, followed by the name with txt added.
        QCOMPARE(dialogs.ConfirmTexts(),
                 QStringList{QString::fromStdString(Gb2312().ToUtf8(FRoot)) +
                             QStringLiteral("/结果.txt 已存在。\n要替换它吗?")});
        if (taken) {
            QCOMPARE(dialog.FileName(), existing);
        }
        QCOMPARE(ReadBytes(existing), std::string("old"));
    }

    // A name the code page cannot show appears with "?" and still leads to its file and
    // directory: picked from the lists, it is the name on disk.
    void NamesShownWithQuestionMarksStillWork() {
        // A directory name with two unreadable bytes and a file name with one; with the UTF-8 page
        // each such byte shows as one ?.
        const std::string odd = "bad\xff\xfe";
        FTemp->Write(odd + "/rows\xff.txt", "old");
        const std::string file = FRoot + "/" + odd + "/rows\xff.txt";
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        QString name;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            auto* tree = Child<QTreeWidget>(dialog, "DirList");
            QTreeWidgetItem* item = ChildItem(tree->currentItem(), QStringLiteral("bad??"));
            QVERIFY(item != nullptr);
            tree->setCurrentItem(item);
            auto* files = Child<QListWidget>(dialog, "FileList");
            QCOMPARE(files->count(), 1);
            // Clicking the single item puts its shown name into the field; saving must still map
            // it back to the bytes on disk.
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                              files->visualItemRect(files->item(0)).center());
            name = Child<QLineEdit>(dialog, "FileNameEdit")->text();
            ClickSave(dialog);
        });
        TSaveDlg dialog(dialogs, Utf8());
        Configure(dialog);
        QVERIFY(dialog.Execute(FRoot));
        QCOMPARE(name, QStringLiteral("rows?.txt"));
        QCOMPARE(dialog.FileName(), file);
        // The file exists, so the queued Yes is spent on exactly one question.
        QCOMPARE(dialogs.ConfirmTexts().size(), 1);
    }

    // A directory named opens in the dialog, which stays open with an empty name.
    void ADirectoryNamedIsOpened() {
        // Return with a directory's name opens that directory instead of saving and empties the
        // field. The dialog stays open, so the name typed next is saved there.
        std::filesystem::create_directories(FRoot + "/" + Gb("中文目录") + "/inner");
        TScriptedDialogs dialogs;
        std::string opened;
        QString name;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            Type(dialog, QStringLiteral("中文目录"));
            QTest::keyClick(Child<QLineEdit>(dialog, "FileNameEdit"), Qt::Key_Return);
            opened = dialog.CurrentDirectory();
            name = Child<QLineEdit>(dialog, "FileNameEdit")->text();
            Type(dialog, QStringLiteral("rows"));
            ClickSave(dialog);
        });
        TSaveDlg dialog(dialogs, Gb2312());
        Configure(dialog);
        QVERIFY(dialog.Execute(FRoot));
        QCOMPARE(opened, FRoot + "/" + Gb("中文目录"));
        QVERIFY(name.isEmpty());
        QCOMPARE(dialog.FileName(), FRoot + "/" + Gb("中文目录") + "/rows.txt");
    }

    // The window's save dialog opens on the current directory, whatever its name's bytes, and
    // the next time on the directory of the file last chosen.
    void TheWindowsSaveDialogStartsWhereTheProgramIs() {
        // The current directory is set to a GB2312-named directory, and TDialogs opens its first
        // save dialog there. After a save, the second dialog opens in the chosen file's directory
        // even though the current directory has meanwhile moved to FRoot.
        const std::string site = FRoot + "/" + Gb("网站");
        std::filesystem::create_directories(site + "/" + Gb("结果"));
        // Kept so the process's directory can be restored; the restore comes before the checks, so
        // a failing QCOMPARE cannot leave it changed.
        const QString before = QDir::currentPath();
        QVERIFY(std::filesystem::exists(site));
        std::filesystem::current_path(site);
        std::string firstOpened;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            firstOpened = dialog.CurrentDirectory();
            Type(dialog, QStringLiteral("rows"));
            // Return in the name field saves as the Save button does, with txt added.
            QTest::keyClick(Child<QLineEdit>(dialog, "FileNameEdit"), Qt::Key_Return);
        });
        TDialogs dialogs;
        const std::string first = dialogs.SaveFileName(nullptr);
        std::filesystem::current_path(FRoot);
        std::string secondOpened;
        WhenModal<TSaveDlg>([&](TSaveDlg& dialog) {
            secondOpened = dialog.CurrentDirectory();
            dialog.reject();
        });
        const std::string second = dialogs.SaveFileName(nullptr);
        QDir::setCurrent(before);
        QCOMPARE(firstOpened, site);
        QCOMPARE(first, site + "/rows.txt");
        QCOMPARE(secondOpened, site);
        QVERIFY(second.empty());
    }
};

ZR_REGISTER_QTEST(TSaveDlgTest);
#include "SaveDlgTest.moc"
