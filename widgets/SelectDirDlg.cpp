/*
 * Implements the directory chooser: a fixed 424 x 255 window with a name field, a directory tree,
 * a display-only file list and a mount list, placed by absolute geometry. Picking a mount shows it
 * in the tree and selects its top item. Each change of the tree's current item writes that
 * directory into the name field and lists its files. OK resolves the typed text against the tree's
 * directory and asks before accepting a path that is not an existing directory. Execute then
 * creates that directory with its parents and hands it back.
 */
#include "widgets/SelectDirDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "widgets/Dialogs.h"
#include "widgets/DirTree.h"
#include "widgets/DriveList.h"
#include "widgets/FileList.h"
#include "widgets/Guard.h"
#include "widgets/PathEdit.h"
#include "widgets/ScreenCentre.h"

namespace {
QLabel* NewLabel(const QString& text, QWidget* buddy, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setGeometry(geometry);
    return label;
}
} // namespace

TSelectDirDlg::TSelectDirDlg(TDialogs& dialogs, QWidget* parent)
    : TSelectDirDlg(dialogs, TCodePage::FromLocale(), parent) {}

TSelectDirDlg::TSelectDirDlg(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FDialogs(dialogs), FDirEdit(new TPathEdit(codePage, this)),
      FDirList(new TDirTree(dialogs, codePage, this)), FFileList(new TFileList(codePage, this)),
      FDriveList(new TDriveList(codePage, this)),
      FOKButton(new QPushButton(QStringLiteral("确定"), this)),
      FCancelButton(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("SelectDirDlg"));
    setWindowTitle(QStringLiteral("选择目录"));
    setFixedSize(424, 255);
    // Modal to the window that opened it only, so the tray icon still answers.
    setWindowModality(Qt::WindowModal);

    FDirEdit->setObjectName(QStringLiteral("DirEdit"));
    FDirList->setObjectName(QStringLiteral("DirList"));
    FFileList->setObjectName(QStringLiteral("FileList"));
    FDriveList->setObjectName(QStringLiteral("DriveList"));
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));

    NewLabel(QStringLiteral("目录名[&N]:"), FDirEdit, {8, 6, 408, 16}, this)
        ->setObjectName(QStringLiteral("DirNameLabel"));
    FDirEdit->setGeometry(8, 22, 408, 22);
    NewLabel(QStringLiteral("目录[&D]:"), FDirList, {8, 50, 200, 16}, this)
        ->setObjectName(QStringLiteral("DirLabel"));
    FDirList->setGeometry(8, 66, 200, 140);
    NewLabel(QStringLiteral("文件[&F]: (*.*)"), FFileList, {216, 50, 200, 16}, this)
        ->setObjectName(QStringLiteral("FileLabel"));
    FFileList->setGeometry(216, 66, 200, 140);
    NewLabel(QStringLiteral("磁盘驱动器[D&]:"), FDriveList, {8, 210, 200, 16}, this)
        ->setObjectName(QStringLiteral("DriveLabel"));
    FDriveList->setGeometry(8, 226, 200, 24);
    FOKButton->setGeometry(260, 225, 75, 25);
    FCancelButton->setGeometry(341, 225, 75, 25);

    // Files are shown for reference only; clicking one does not change the chosen directory.
    FFileList->setSelectionMode(QAbstractItemView::NoSelection);
    FOKButton->setDefault(true);

    connect(FOKButton, &QPushButton::clicked, this, &TSelectDirDlg::OKButtonClick);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FDriveList, &QComboBox::activated, this, &TSelectDirDlg::DriveListChange);
    connect(FDirList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { DirListCurrentChange(current); });

    SetDirectory({});
}

bool TSelectDirDlg::Execute(std::string& directory) {
    SetDirectory(directory);
    CentreOnScreen(*this);
    if (exec() != Accepted) {
        return false;
    }
    // Both a confirmed empty text (FChosen empty) and a failed creation end in this exception,
    // thrown from Execute after the dialog has closed. An existing directory is not created again.
    if (FChosen.empty() || (!IsDirectory(FChosen) && !MakeDirectories(FChosen))) {
        throw Exception("Unable to create directory");
    }
    directory = FChosen;
    return true;
}

void TSelectDirDlg::SetDirectory(const std::string& directory) {
    // A relative or empty path is resolved against the process's current directory.
    const std::string wanted = CleanPath(::CurrentDirectory(), directory);
    FDriveList->SelectRoot(FDirList->ShowDirectory(wanted));
    // The text is written after the tree has moved, because a change of the tree's current item
    // rewrites the name field through DirListCurrentChange. An existing directory keeps the text
    // the tree put there.
    if (!IsDirectory(wanted)) {
        FDirEdit->SetBytes(wanted);
    }
}

std::string TSelectDirDlg::CurrentDirectory() const {
    const std::string directory = FDirList->CurrentDirectory();
    return !directory.empty() ? directory : ::CurrentDirectory();
}

void TSelectDirDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Typing a path replaces the name shown, as in the platform's dialogs.
        FDirEdit->setFocus();
        FDirEdit->selectAll();
    }
    QDialog::showEvent(event);
}

void TSelectDirDlg::OKButtonClick() {
    Guarded(FDialogs, this, [this] {
        const std::string text = FDirEdit->Bytes();
        // Empty text is not resolved, so it reaches the question below as a missing directory.
        const std::string path = text.empty() ? std::string() : CleanPath(CurrentDirectory(), text);
        if (path.empty() || !IsDirectory(path)) {
            // The same question covers an empty text, a missing directory and a path that exists
            // but is not a directory; only Yes goes on.
            if (FDialogs.Confirm(this, QStringLiteral("指定的目录不存在. 创建吗?")) !=
                TConfirmAnswer::Yes) {
                return;
            }
        }
        FChosen = path;
        accept();
    });
}

void TSelectDirDlg::DriveListChange(int index) {
    Guarded(FDialogs, this, [&] {
        FDirList->ShowMount(FDriveList->Root(index));
        // Selecting the top item changes the tree's current item, which fills the name field and
        // the file list for the new mount.
        FDirList->setCurrentItem(FDirList->topLevelItem(0));
    });
}

void TSelectDirDlg::DirListCurrentChange(QTreeWidgetItem* current) {
    Guarded(FDialogs, this, [&] {
        // With no current item in the tree, the field and the list are left as they are.
        if (current == nullptr) {
            return;
        }
        const std::string path = TDirTree::ItemDirectory(current);
        // The field and the list both follow the tree, so any text typed earlier is replaced on
        // each move.
        FDirEdit->SetBytes(path);
        FFileList->ShowFiles(path);
    });
}
