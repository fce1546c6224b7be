/*
 * Tests the directory chooser TSelectDirDlg with Qt Test, against a small temporary tree that init
 * builds before each test and cleanup drops after it. Some tests call SetDirectory and inspect the
 * dialog's widgets, looked up by object name. Others register a callback with WhenModal that acts
 * on the dialog while Execute has it open, then call Execute and check the returned flag and the
 * byte path it leaves behind. Confirmation prompts go to a TScriptedDialogs object: NextConfirm
 * queues its next answer and ConfirmTexts reports every question asked. The code page tests pass a
 * code page to the constructor and compare raw byte paths rather than text.
 */
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTreeWidget>

#include "platform/Exceptions.h"
#include "tests/common/CodePages.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/QtTestMain.h"
#include "tests/common/TempDir.h"
#include "tests/widgets/ModalDriver.h"
#include "tests/common/PathText.h"
#include "tests/common/ScriptedDialogs.h"
#include "widgets/SelectDirDlg.h"

// Registers TConfirmAnswer as a Qt metatype so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TConfirmAnswer)

namespace {
// The one question the chooser is expected to ask before it makes a missing directory; tests
// compare ConfirmTexts against a list holding just this text.
const QString kCreateQuestion = QStringLiteral("指定的目录不存在. 创建吗?");

// The directory as the chooser shows it: symbolic links on the way resolved.
QString Canonical(const std::string& path) {
    // canonicalFilePath resolves symbolic links and "." or ".." parts, and gives an empty string
    // for a path that does not exist, so only use it on existing paths.
    return QFileInfo(QPath(path)).canonicalFilePath();
}

// The directory the chooser's tree has selected, as text.
QString Current(const TSelectDirDlg& dialog) {
    return QPath(dialog.CurrentDirectory());
}

bool IsDir(const QString& path) {
    return QFileInfo(path).isDir();
}

// Finds a descendant widget of type T by object name, searching the whole subtree. If none is
// found, qFail marks the test failed with the name as its message, and the null pointer is still
// returned.
template <class T> T* Child(const QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        QTest::qFail(name, __FILE__, __LINE__);
    }
    return child;
}

void Type(TSelectDirDlg& dialog, const QString& text) {
    Child<QLineEdit>(dialog, "DirEdit")->setText(text);
}

void ClickOK(TSelectDirDlg& dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

void ClickCancel(TSelectDirDlg& dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
}

QStringList Files(const TSelectDirDlg& dialog) {
    QStringList names;
    const auto* list = Child<QListWidget>(dialog, "FileList");
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->item(i)->text());
    }
    return names;
}

// Searches only the direct children of item, matching the text in column 0, and returns nullptr
// when none matches.
QTreeWidgetItem* ChildItem(QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}
} // namespace

// A small tree: alpha with two files and a directory below, beta empty, a plain file.
class TSelectDirDlgTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TTempDir> FTemp;
    // The canonical temporary root, used as the prefix of every expected path so it matches the
    // resolved paths the chooser shows.
    QString FRoot;

private slots:
    // Runs before every test function and every data row, so each one starts from a fresh
    // alpha/{a.txt, b.html, inner}, beta and plain.txt.
    void init() {
        FTemp = std::make_unique<TTempDir>();
        FTemp->Write("alpha/b.html", "<p>");
        FTemp->Write("alpha/a.txt", "x");
        std::filesystem::create_directories(*FTemp / "alpha/inner");
        std::filesystem::create_directories(*FTemp / "beta");
        FTemp->Write("plain.txt", "x");
        FRoot = Canonical(FTemp->Path());
    }
    // Releases the tree owner after each test, so no state carries over into the next init.
    void cleanup() { FTemp.reset(); }

    void LooksLikeTheChooser() {
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选择目录"));
        QCOMPARE(dialog.size(), QSize(424, 255));
        QCOMPARE(Child<QLabel>(dialog, "DirNameLabel")->text(), QStringLiteral("目录名[&N]:"));
        QCOMPARE(Child<QLabel>(dialog, "DirLabel")->text(), QStringLiteral("目录[&D]:"));
        QCOMPARE(Child<QLabel>(dialog, "FileLabel")->text(), QStringLiteral("文件[&F]: (*.*)"));
        QCOMPARE(Child<QLabel>(dialog, "DriveLabel")->text(), QStringLiteral("磁盘驱动器[D&]:"));
        QCOMPARE(Child<QLabel>(dialog, "DirNameLabel")->buddy(),
                 Child<QLineEdit>(dialog, "DirEdit"));
        QVERIFY(!Child<QLineEdit>(dialog, "DirEdit")->isReadOnly());
        // Only OK and Cancel: no network button, no help button; OK is the default.
        QCOMPARE(dialog.findChildren<QPushButton*>().size(), 2);
        QCOMPARE(Child<QPushButton>(dialog, "OKButton")->text(), QStringLiteral("确定"));
        QCOMPARE(Child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("取消"));
        QVERIFY(Child<QPushButton>(dialog, "OKButton")->isDefault());
        QVERIFY(Child<QPushButton>(dialog, "CancelButton")->geometry().right() >
                Child<QPushButton>(dialog, "OKButton")->geometry().right());
        // The filesystem root must appear among the drive entries; ChoosingAFilesystemMovesTheTree
        // relies on finding it.
        QVERIFY(Child<QComboBox>(dialog, "DriveList")->findText(QStringLiteral("/")) >= 0);
    }

    void OpensOnTheGivenDirectory() {
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        dialog.SetDirectory(*FTemp / "alpha");
        QCOMPARE(Current(dialog), FRoot + "/alpha");
        QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), FRoot + "/alpha");
        QCOMPARE(Files(dialog), (QStringList{"a.txt", "b.html"}));
        // QStorageInfo::rootPath is the mount point of the filesystem holding the temporary tree,
        // so the drive list selects the filesystem of the opened directory.
        QCOMPARE(Child<QComboBox>(dialog, "DriveList")->currentText(),
                 QStorageInfo(FRoot).rootPath());
    }

    // A hidden directory on the way is not listed but still opens; a missing one shows its
    // nearest parent, with the text as given in the name field.
    void OpensOnHiddenAndMissingDirectories_data() {
        // Paths use "@" for the temporary root, replaced in the test function because FRoot is
        // only known after init.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("name");
        // The hidden directory exists (the test creates it first), so all three columns match even
        // though the tree does not list it.
        QTest::newRow("hidden") << "@/.hidden/sub"
                                << "@/.hidden/sub"
                                << "@/.hidden/sub";
        // Neither gone nor deeper exists, so the tree falls back to alpha, the nearest existing
        // ancestor, while the name field keeps the full typed text.
        QTest::newRow("missing") << "@/alpha/gone/deeper"
                                 << "@/alpha"
                                 << "@/alpha/gone/deeper";
    }
    void OpensOnHiddenAndMissingDirectories() {
        QFETCH(QString, given);
        QFETCH(QString, current);
        QFETCH(QString, name);
        std::filesystem::create_directories(*FTemp / ".hidden/sub");
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        // QString::replace changes the fetched copy in place, which is why the expected columns
        // are rewritten the same way before they are compared.
        dialog.SetDirectory(PathBytes(given.replace(u'@', FRoot)));
        QCOMPARE(Current(dialog), current.replace(u'@', FRoot));
        QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), name.replace(u'@', FRoot));
    }

    void OpensOnTheCurrentDirectoryWhenEmpty() {
        const QString before = QDir::currentPath();
        // Checked before anything is changed, so a failure here returns early with the working
        // directory untouched.
        QVERIFY(QDir::setCurrent(FRoot + "/beta"));
        QString opened;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            opened = Current(dialog);
            ClickCancel(dialog);
        });
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        std::string directory;
        // An empty directory string makes the chooser open on the process's current directory,
        // which is beta here.
        const bool chosen = dialog.Execute(directory);
        // The old working directory is restored before any check, so a failing QVERIFY cannot
        // leave later tests running in beta.
        QDir::setCurrent(before);
        QVERIFY(!chosen);
        QCOMPARE(opened, FRoot + "/beta");
        QVERIFY(directory.empty());
    }

    void TreeShowsTheChosenDirectory() {
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        // The dialog must be shown so the tree has real geometry for visualItemRect and the mouse
        // click.
        dialog.show();
        dialog.SetDirectory(PathBytes(FRoot));
        auto* tree = Child<QTreeWidget>(dialog, "DirList");
        // After SetDirectory on the root, the current tree item is the root itself. Its children
        // include alpha but not plain.txt, because the tree lists directories only.
        QTreeWidgetItem* alpha = ChildItem(tree->currentItem(), QStringLiteral("alpha"));
        QVERIFY(alpha != nullptr);
        QVERIFY(ChildItem(tree->currentItem(), QStringLiteral("plain.txt")) == nullptr);
        tree->scrollToItem(alpha);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(alpha).center());
        QCOMPARE(Current(dialog), FRoot + "/alpha");
        QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), FRoot + "/alpha");
        QCOMPARE(Files(dialog), (QStringList{"a.txt", "b.html"}));
        // Directories below are listed when their parent opens.
        tree->expandItem(alpha);
        QVERIFY(ChildItem(alpha, QStringLiteral("inner")) != nullptr);
    }

    void ChoosingAFilesystemMovesTheTree() {
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        dialog.SetDirectory(PathBytes(FRoot));
        auto* drives = Child<QComboBox>(dialog, "DriveList");
        const int root = drives->findText(QStringLiteral("/"));
        drives->setCurrentIndex(root);
        // setCurrentIndex does not emit activated, since Qt sends that signal only for a user's
        // choice. The test emits it by hand to simulate picking the entry.
        emit drives->activated(root);
        auto* tree = Child<QTreeWidget>(dialog, "DirList");
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("/"));
        QCOMPARE(dialog.CurrentDirectory(), std::string("/"));
        QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), QStringLiteral("/"));
    }

    void MissingDirectoryIsCreatedAfterYes() {
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            // The trailing slash and the two missing levels check that the result has no trailing
            // slash and that every level is created.
            Type(dialog, FRoot + "/new/deeper/");
            ClickOK(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot);
        QVERIFY(dialog.Execute(directory));
        QCOMPARE(QPath(directory), FRoot + "/new/deeper");
        QVERIFY(IsDir(QPath(directory)));
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{kCreateQuestion});
        QVERIFY(dialogs.Unexpected().isEmpty());
    }

    void MissingDirectoryKeepsTheChooserOpenUnlessYes_data() {
        QTest::addColumn<TConfirmAnswer>("answer");
        QTest::newRow("No") << TConfirmAnswer::No;
        QTest::newRow("box closed") << TConfirmAnswer::Closed;
    }
    // Both a No answer and a closed box must keep the dialog open after OK. The callback then
    // presses Cancel, so Execute returns false, the passed path stays FRoot and nothing is
    // created.
    void MissingDirectoryKeepsTheChooserOpenUnlessYes() {
        QFETCH(TConfirmAnswer, answer);
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(answer);
        bool stayedOpen = false;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            Type(dialog, FRoot + "/new");
            ClickOK(dialog);
            stayedOpen = dialog.isVisible();
            ClickCancel(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot);
        QVERIFY(!dialog.Execute(directory));
        QVERIFY(stayedOpen);
        QCOMPARE(QPath(directory), FRoot);
        QVERIFY(!IsDir(FRoot + "/new"));
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{kCreateQuestion});
    }

    void CancelChangesNothing() {
        TScriptedDialogs dialogs;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            // The typed path exists, so cancelling must still leave directory at FRoot and ask no
            // question.
            Type(dialog, FRoot + "/beta");
            ClickCancel(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot);
        QVERIFY(!dialog.Execute(directory));
        QCOMPARE(QPath(directory), FRoot);
        QVERIFY(dialogs.ConfirmTexts().isEmpty());
    }

    // Existing directories are taken without a question, in their clean form.
    void ExistingDirectoryIsTakenAsItIs_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        // Each typed path exists, so OK accepts it at once. Worked case: "@/alpha/../beta/."
        // leaves the alpha level, enters beta and drops the final ".", giving @/beta. A doubled
        // root "//" collapses to "/".
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("doubled root") << "//"
                                      << "/";
        QTest::newRow("trailing slash") << "@/alpha/"
                                        << "@/alpha";
        QTest::newRow("dots") << "@/alpha/../beta/."
                              << "@/beta";
        // A relative name is resolved against the directory the tree has open, which is FRoot
        // because Execute starts from it.
        QTest::newRow("relative to the tree") << "alpha/inner"
                                              << "@/alpha/inner";
    }
    void ExistingDirectoryIsTakenAsItIs() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        TScriptedDialogs dialogs;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            Type(dialog, QString(typed).replace(u'@', FRoot));
            ClickOK(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot);
        QVERIFY(dialog.Execute(directory));
        QCOMPARE(QPath(directory), chosen.replace(u'@', FRoot));
        QVERIFY(dialogs.ConfirmTexts().isEmpty());
    }

    void RelativeMissingDirectoryIsCreatedBelowTheTree() {
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            Type(dialog, QStringLiteral("fresh"));
            ClickOK(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        // Execute starts on beta, so the relative name "fresh" becomes beta/fresh once the user
        // answers Yes.
        std::string directory = PathBytes(FRoot + "/beta");
        QVERIFY(dialog.Execute(directory));
        QCOMPARE(QPath(directory), FRoot + "/beta/fresh");
        QVERIFY(IsDir(QPath(directory)));
    }

    // An empty name, or a directory that cannot be made, fails once the user has agreed.
    void CreationFailureThrows_data() {
        QTest::addColumn<QString>("typed");
        // All three rows reach the create step after Yes and cannot succeed: the empty text, a
        // path below the regular file plain.txt, and that file's own path.
        QTest::newRow("empty text") << "";
        QTest::newRow("below a file") << "@/plain.txt/sub";
        QTest::newRow("a file") << "@/plain.txt";
    }
    void CreationFailureThrows() {
        QFETCH(QString, typed);
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            Type(dialog, QString(typed).replace(u'@', FRoot));
            ClickOK(dialog);
        });
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot);
        // Execute must throw Exception with exactly this message. directory must keep its old
        // value, and plain.txt must stay a regular file, not be replaced.
        QCOMPARE(FailureMessage<Exception>([&] { dialog.Execute(directory); }),
                 std::string("Unable to create directory"));
        QCOMPARE(QPath(directory), FRoot);
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{kCreateQuestion});
        QVERIFY(QFileInfo(FRoot + "/plain.txt").isFile());
    }

    // Names in the code page (here GB2312) are listed from the disk, shown as their
    // characters and chosen as their bytes; a typed name goes into the code page.
    void NamesAreTheCodePagesBytes() {
        // FromUtf8 yields the GB2312 bytes of the name, which become the raw bytes of the on-disk
        // names.
        const std::string chinese = Gb2312().FromUtf8("中文目录");
        const std::string page = Gb2312().FromUtf8("页面.html");
        const std::string root = PathBytes(FRoot);
        FTemp->Write(chinese + "/" + page, "<p>");
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        QStringList files;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            auto* tree = Child<QTreeWidget>(dialog, "DirList");
            QTreeWidgetItem* item = ChildItem(tree->currentItem(), QStringLiteral("中文目录"));
            QVERIFY(item != nullptr);
            tree->setCurrentItem(item);
            QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), FRoot + "/中文目录");
            files = Files(dialog);
            Type(dialog, FRoot + "/中文目录/新建");
            ClickOK(dialog);
        });
        // The dialog is given the GB2312 code page, so bytes read from disk are decoded through it
        // for display, and typed text is encoded back through it.
        TSelectDirDlg dialog(dialogs, Gb2312());
        std::string directory = root;
        QVERIFY(dialog.Execute(directory));
        QCOMPARE(files, QStringList{QStringLiteral("页面.html")});
        // The result is raw bytes: GB2312 for both the existing directory and the newly typed
        // name, never the UTF-8 of what was shown.
        QCOMPARE(directory, root + "/" + chinese + "/" + Gb2312().FromUtf8("新建"));
        QVERIFY(std::filesystem::is_directory(directory));
    }

    // A name the code page cannot show (bytes that are not UTF-8 here) appears with "?" and
    // still leads to its directory, whether taken from the tree or opened on.
    void ANameTheCodePageCannotShowStillWorks() {
        const std::string odd = "bad\xff\xfe";
        const std::string root = PathBytes(FRoot);
        FTemp->Write(odd + "/inner/x.html", "x");
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            auto* tree = Child<QTreeWidget>(dialog, "DirList");
            QTreeWidgetItem* item = ChildItem(tree->currentItem(), QStringLiteral("bad??"));
            QVERIFY(item != nullptr);
            tree->setCurrentItem(item);
            QCOMPARE(Child<QLineEdit>(dialog, "DirEdit")->text(), FRoot + "/bad??");
            ClickOK(dialog);
        });
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs, Utf8());
        std::string directory = root;
        QVERIFY(dialog.Execute(directory));
        // The chosen path keeps the directory's original bytes, not the "?" characters that were
        // displayed.
        QCOMPARE(directory, root + "/" + odd);

        // The same raw bytes also work as input: SetDirectory opens the odd directory's
        // subdirectory and lists its file.
        dialog.SetDirectory(root + "/" + odd + "/inner");
        QCOMPARE(dialog.CurrentDirectory(), root + "/" + odd + "/inner");
        QCOMPARE(Files(dialog), QStringList{QStringLiteral("x.html")});
    }

    // A path shown with "?" and then lengthened by hand keeps the bytes of the name it shows:
    // the new directory is made below that directory, not below one named "?".
    void AHandEditedPathKeepsTheNameItShows_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("odd");
        QTest::newRow("UTF-8") << "UTF-8" << QByteArray("bad\xff\xfe");
        QTest::newRow("GB2312") << "GB2312"
                                << QByteArray::fromStdString(Gb2312().FromUtf8("中文") + "\xff");
    }
    void AHandEditedPathKeepsTheNameItShows() {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, odd);
        // Chooses the code page from the row name; any name other than GB2312 means UTF-8.
        const TCodePage& page = codePage == QStringLiteral("GB2312") ? Gb2312() : Utf8();
        const std::string root = PathBytes(FRoot);
        std::filesystem::create_directories(root + "/" + odd.toStdString());
        TScriptedDialogs dialogs;
        dialogs.NextConfirm(TConfirmAnswer::Yes);
        QString shown;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            auto* edit = Child<QLineEdit>(dialog, "DirEdit");
            shown = edit->text();
            // Moves the cursor to the end without selecting, so the typed "/new" is appended
            // rather than replacing the selected path.
            edit->end(false);
            QTest::keyClicks(edit, QStringLiteral("/new"));
            ClickOK(dialog);
        });
        TSelectDirDlg dialog(dialogs, page);
        // Execute opens on the odd directory itself, so the name field starts with its path ending
        // in "?".
        std::string directory = root + "/" + odd.toStdString();
        QVERIFY(dialog.Execute(directory));
        QVERIFY(shown.endsWith(u'?'));
        QCOMPARE(directory, root + "/" + odd.toStdString() + "/new");
        QVERIFY(std::filesystem::is_directory(directory));
        // No entry under the root may contain "?", which shows the new directory went below the
        // real odd directory rather than into a newly made one with a literal "?" in its name.
        QCOMPARE(QDir(FRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QStringLiteral("?")),
                 QStringList());
        QCOMPARE(dialogs.ConfirmTexts(), QStringList{kCreateQuestion});
    }

    // On opening, the name field must have focus and hold the whole starting path selected, so
    // typing replaces it.
    void OpensWithTheNameSelected() {
        QString selected;
        QString shown;
        bool focused = false;
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            auto* edit = Child<QLineEdit>(dialog, "DirEdit");
            selected = edit->selectedText();
            shown = edit->text();
            focused = dialog.focusWidget() == edit;
            ClickCancel(dialog);
        });
        TScriptedDialogs dialogs;
        TSelectDirDlg dialog(dialogs);
        std::string directory = PathBytes(FRoot + "/alpha");
        QVERIFY(!dialog.Execute(directory));
        QCOMPARE(shown, FRoot + "/alpha");
        QCOMPARE(selected, shown);
        QVERIFY(focused);
    }

    // Goes through the non-scripted TDialogs::SelectDirectory. Return in the name field triggers
    // the default OK button, and because beta exists no confirmation is needed.
    void RealDialogsSelectDirectory() {
        WhenModal<TSelectDirDlg>([&](TSelectDirDlg& dialog) {
            Type(dialog, FRoot + "/beta");
            QTest::keyClick(Child<QLineEdit>(dialog, "DirEdit"), Qt::Key_Return);
        });
        TDialogs dialogs;
        std::string directory;
        QVERIFY(dialogs.SelectDirectory(nullptr, directory));
        QCOMPARE(QPath(directory), FRoot + "/beta");
    }
};

ZR_REGISTER_QTEST(TSelectDirDlgTest);
#include "SelectDirDlgTest.moc"
