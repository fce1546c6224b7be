#include "widgets/SelectDirDlg.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "widgets/CodePageText.h"
#include "widgets/Dialogs.h"
#include "widgets/Guard.h"
#include "widgets/MountPoints.h"
#include "widgets/ScreenCentre.h"

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

std::string ItemPath(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toByteArray().toStdString();
}

// The nearest directory at or above path (clean, absolute) that exists.
std::string ExistingDirectory(std::string path) {
    while (!IsDirectory(path) && path != "/") {
        path = ParentDirectory(path);
    }
    return path;
}

// The names of the directories from root down to path, which lies at or below root.
std::vector<std::string> NamesBelow(const std::string& root, const std::string& path) {
    std::vector<std::string> names;
    const std::string prefix = DirectoryPrefix(root);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
        return names;
    }
    for (std::size_t begin = prefix.size(); begin < path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        names.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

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
      FDialogs(dialogs), FCodePage(codePage), FDirEdit(new QLineEdit(this)),
      FDirList(new QTreeWidget(this)), FFileList(new QListWidget(this)),
      FDriveList(new QComboBox(this)), FOKButton(new QPushButton(QStringLiteral("确定"), this)),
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

    FDirList->setHeaderHidden(true);
    FDirList->setColumnCount(1);
    FFileList->setSelectionMode(QAbstractItemView::NoSelection);
    for (const std::string& root : MountPoints()) {
        FDriveList->addItem(FromCodePage(root, FCodePage), Bytes(root));
    }
    FOKButton->setDefault(true);

    connect(FOKButton, &QPushButton::clicked, this, &TSelectDirDlg::OKButtonClick);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FDriveList, &QComboBox::activated, this, &TSelectDirDlg::DriveListChange);
    connect(FDirList, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        Guarded(FDialogs, this, [&] { FillChildren(item); });
    });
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
    if (FChosen.empty() || (!IsDirectory(FChosen) && !MakeDirectories(FChosen))) {
        throw Exception("Unable to create directory");
    }
    directory = FChosen;
    return true;
}

void TSelectDirDlg::SetDirectory(const std::string& directory) {
    const std::string wanted = CleanPath(::CurrentDirectory(), directory);
    const std::string existing = ExistingDirectory(wanted);
    // Symbolic links on the way are resolved so that the path descends from its mount point.
    std::string shown = CanonicalPath(existing);
    if (shown.empty()) {
        shown = existing;
    }
    const std::string root = MountPointOf(shown);
    if (FDriveList->findData(Bytes(root)) < 0) {
        FDriveList->addItem(FromCodePage(root, FCodePage), Bytes(root));
    }
    FDriveList->setCurrentIndex(FDriveList->findData(Bytes(root)));
    ShowMount(root);

    QTreeWidgetItem* item = FDirList->topLevelItem(0);
    for (const std::string& name : NamesBelow(root, shown)) {
        FillChildren(item);
        const std::string path = DirectoryPrefix(ItemPath(item)) + name;
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < item->childCount() && child == nullptr; ++i) {
            if (ItemPath(item->child(i)) == path) {
                child = item->child(i);
            }
        }
        if (child == nullptr) {
            // Hidden directories are not listed but may lie on the way.
            child = NewDirItem(name, path);
            item->addChild(child);
        }
        item->setExpanded(true);
        item = child;
    }
    // The directory opens on its own subdirectories.
    FillChildren(item);
    item->setExpanded(true);
    FDirList->setCurrentItem(item);
    FDirList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    if (existing != wanted) {
        SetNameText(wanted);
    }
}

std::string TSelectDirDlg::CurrentDirectory() const {
    const QTreeWidgetItem* item = FDirList->currentItem();
    return item != nullptr ? ItemPath(item) : ::CurrentDirectory();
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
        const std::string text = NameBytes();
        const std::string path = text.empty() ? std::string() : CleanPath(CurrentDirectory(), text);
        if (path.empty() || !IsDirectory(path)) {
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
        ShowMount(FDriveList->itemData(index).toByteArray().toStdString());
        FDirList->setCurrentItem(FDirList->topLevelItem(0));
    });
}

void TSelectDirDlg::DirListCurrentChange(QTreeWidgetItem* current) {
    Guarded(FDialogs, this, [&] {
        if (current == nullptr) {
            return;
        }
        const std::string path = ItemPath(current);
        SetNameText(path);
        FillFileList(path);
    });
}

void TSelectDirDlg::ShowMount(const std::string& root) {
    FDirList->clear();
    QTreeWidgetItem* top = NewDirItem(root, root);
    FDirList->addTopLevelItem(top);
    FillChildren(top);
    top->setExpanded(true);
}

QTreeWidgetItem* TSelectDirDlg::NewDirItem(const std::string& name, const std::string& path) const {
    auto* item = new QTreeWidgetItem(QStringList{FromCodePage(name, FCodePage)});
    item->setData(0, kPathRole, Bytes(path));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TSelectDirDlg::FillChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) {
        return;
    }
    item->setData(0, kFilledRole, true);
    const std::string path = ItemPath(item);
    for (const std::string& name : ListDirectory(path).Directories) {
        item->addChild(NewDirItem(name, DirectoryPrefix(path) + name));
    }
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TSelectDirDlg::FillFileList(const std::string& directory) {
    FFileList->clear();
    for (const std::string& name : ListDirectory(directory).Files) {
        FFileList->addItem(FromCodePage(name, FCodePage));
    }
}

void TSelectDirDlg::SetNameText(const std::string& path) {
    FNameBytes = path;
    FNameShown = FromCodePage(path, FCodePage);
    FDirEdit->setText(FNameShown);
}

std::string TSelectDirDlg::NameBytes() const {
    const QString text = FDirEdit->text();
    return text == FNameShown ? FNameBytes : ToCodePage(text, FCodePage);
}
