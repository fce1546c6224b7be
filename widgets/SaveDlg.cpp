/*
 * Implements the save dialog: a name field, a directory tree, a file list, a type list and a mount
 * list, laid out in a resizable grid. Picking a mount shows it in the tree and selects its top
 * item. A change of tree item or file type refreshes the file list, filtered through the current
 * type's patterns in FPatterns. Clicking a file copies its name into the field, and a double click
 * then runs the save step. That step resolves the typed text, opens a named directory, adds the
 * default extension, asks before replacing an existing file, and only then stores FFileName and
 * accepts.
 */
#include "widgets/SaveDlg.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "widgets/CodePageText.h"
#include "widgets/Dialogs.h"
#include "widgets/DirTree.h"
#include "widgets/DriveList.h"
#include "widgets/FileList.h"
#include "widgets/Guard.h"
#include "widgets/PathEdit.h"
#include "widgets/ScreenCentre.h"

namespace {

// The size and gap match the buttons the directory chooser places by fixed geometry: 75 x 25, with
// 6 pixels between them.
const QSize kButtonSize(75, 25);
constexpr int kButtonGap = 6;

// Folds only A to Z, so bytes outside ASCII, such as parts of multibyte names, are compared
// exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A file pattern as the platform's dialogs read it: "*" any run, "?" one byte, ASCII letters
// in either case; "*.*" is every name, with a dot or without.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Checked at every level of the recursion, so any tail equal to "*.*" also matches everything:
    // "a*.*" takes every name that begins with a or A.
    if (pattern == "*.*") {
        return true;
    }
    // An exhausted pattern matches only an exhausted name.
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern.front() == '*') {
        // A star tries every split, from taking nothing up to taking the whole rest. With "*.txt"
        // and "notes.TXT", skip 5 leaves ".TXT", which matches ".txt" up to case. Letting skip
        // reach name.size() lets a trailing star match an empty rest.
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (MatchesPattern(pattern.substr(1), name.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    // Otherwise one byte is consumed from each side: "?" takes any byte, and any other character
    // must equal it up to ASCII case.
    return !name.empty() &&
           (pattern.front() == '?' || LowerAscii(pattern.front()) == LowerAscii(name.front())) &&
           MatchesPattern(pattern.substr(1), name.substr(1));
}

// Whether something (a file, a directory, a link, even a dangling one) has this name.
bool Exists(const std::string& path) {
    // symlink_status does not follow links, so a dangling link still counts. An error yields a
    // status that exists() reads as absent, so the error is ignored and the answer is false.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string WithDefaultExt(std::string path, const std::string& extension) {
    const std::size_t nameStart = path.rfind('/') + 1; // 0 when there is no "/"
    // Only the last component is searched for a dot, so "/tmp/a.d/notes" with "txt" becomes
    // "/tmp/a.d/notes.txt". Names such as "notes." or ".profile" already have a dot and are kept
    // as they are.
    if (!extension.empty() && path.find('.', nameStart) == std::string::npos) {
        path += '.';
        path += extension;
    }
    return path;
}

// The buddy gives the label's "&" shortcut its target: Alt with that letter focuses the widget.
QLabel* NewLabel(const QString& text, QWidget* buddy, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TSaveDlg::TSaveDlg(TDialogs& dialogs, QWidget* parent)
    : TSaveDlg(dialogs, TCodePage::FromLocale(), parent) {}

TSaveDlg::TSaveDlg(TDialogs& dialogs, const TCodePage& codePage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FDialogs(dialogs), FCodePage(codePage), FFileNameEdit(new TPathEdit(codePage, this)),
      FDirList(new TDirTree(dialogs, codePage, this)), FFileList(new TFileList(codePage, this)),
      FFileTypeList(new QComboBox(this)), FDriveList(new TDriveList(codePage, this)),
      FSaveButton(new QPushButton(QStringLiteral("保存[&S]"), this)),
      FCancelButton(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("SaveDlg"));
    // Modal to the window that opened it only, so the tray icon still answers.
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);

    FFileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FDirList->setObjectName(QStringLiteral("DirList"));
    FFileList->setObjectName(QStringLiteral("FileList"));
    FFileTypeList->setObjectName(QStringLiteral("FileTypeList"));
    FDriveList->setObjectName(QStringLiteral("DriveList"));
    FSaveButton->setObjectName(QStringLiteral("SaveButton"));
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(NewLabel(QStringLiteral("文件名[&N]:"), FFileNameEdit, "FileNameLabel", this),
                    0, 0, 1, 2);
    grid->addWidget(FFileNameEdit, 1, 0, 1, 2);
    grid->addWidget(NewLabel(QStringLiteral("目录[&D]:"), FDirList, "DirLabel", this), 2, 0);
    grid->addWidget(NewLabel(QStringLiteral("文件[&F]:"), FFileList, "FileLabel", this), 2, 1);
    grid->addWidget(FDirList, 3, 0);
    grid->addWidget(FFileList, 3, 1);
    grid->addWidget(NewLabel(QStringLiteral("保存类型[&T]:"), FFileTypeList, "FileTypeLabel", this),
                    4, 0);
    grid->addWidget(NewLabel(QStringLiteral("磁盘驱动器[&V]:"), FDriveList, "DriveLabel", this), 4,
                    1);
    grid->addWidget(FFileTypeList, 5, 0);
    grid->addWidget(FDriveList, 5, 1);
    // The buttons as the directory chooser has them: 75 x 25, 6 pixels apart, at the right
    // edge, here in a row of their own 6 pixels under the lists.
    auto* buttons = new QHBoxLayout;
    // The grid already puts its 2-pixel vertical spacing above this row, so a top margin of 4
    // makes up the 6-pixel gap.
    buttons->setContentsMargins(0, kButtonGap - grid->verticalSpacing(), 0, 0);
    buttons->setSpacing(kButtonGap);
    buttons->addStretch();
    for (QPushButton* button : {FSaveButton, FCancelButton}) {
        button->setFixedSize(kButtonSize);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 6, 0, 1, 2);
    grid->setRowMinimumHeight(2, 22); // room above the lists, as above the name field
    grid->setRowMinimumHeight(4, 22);
    // The two columns share the width evenly, whatever the longest mount point.
    for (QComboBox* combo :
         {static_cast<QComboBox*>(FFileTypeList), static_cast<QComboBox*>(FDriveList)}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
    }
    // Only the lists' row grows when the dialog is made taller; the labels, fields and buttons
    // keep their heights.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(424, 300);

    // As the default button, Save is what Enter in the name field triggers.
    FSaveButton->setDefault(true);
    connect(FSaveButton, &QPushButton::clicked, this, &TSaveDlg::SaveButtonClick);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting the mount's top item changes the tree's current item, which in turn refreshes the
    // file list through the connection below.
    connect(FDriveList, &QComboBox::activated, this, [this](int index) {
        Guarded(FDialogs, this, [&] {
            FDirList->ShowMount(FDriveList->Root(index));
            FDirList->setCurrentItem(FDirList->topLevelItem(0));
        });
    });
    connect(FDirList, &QTreeWidget::currentItemChanged, this,
            [this] { Guarded(FDialogs, this, [this] { ShowFiles(); }); });
    connect(FFileTypeList, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(FDialogs, this, [this] { ShowFiles(); }); });
    // A file picked from the list is the name; a double click saves under it at once.
    connect(FFileList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Guarded(FDialogs, this, [&] { FFileNameEdit->SetBytes(TFileList::ItemName(item)); });
    });
    connect(FFileList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Saving follows only when Guarded answers true for copying the name into the field.
        if (Guarded(FDialogs, this, [&] { FFileNameEdit->SetBytes(TFileList::ItemName(item)); })) {
            SaveButtonClick();
        }
    });

    // An empty directory resolves to the process's current directory, so the dialog starts there.
    SetDirectory({});
}

void TSaveDlg::SetFilter(const QString& filter) {
    // Parts come in pairs, description then patterns: "Text|*.txt;*.log|All|*.*" gives two types.
    // An unpaired last part is dropped by the i + 1 bound.
    const QStringList parts = filter.split(u'|');
    // FPatterns is emptied before the combo is cleared. The index change that clear() may signal
    // (index -1) then reaches Wanted, which filters nothing out.
    FPatterns.clear();
    FFileTypeList->clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::string> patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // Each pattern is trimmed and turned into code-page bytes, since it is compared
            // against names as bytes on disk.
            patterns.push_back(ToCodePage(pattern.trimmed(), FCodePage));
        }
        // The patterns are in place before the list shows the type and the files follow it.
        FPatterns.push_back(std::move(patterns));
        FFileTypeList->addItem(parts[i]);
    }
    // The list is refreshed once more so it follows the new types even when no index change was
    // signalled, as with an empty filter.
    ShowFiles();
}

void TSaveDlg::SetDefaultExt(const std::string& extension) {
    FDefaultExt = extension;
}

bool TSaveDlg::Execute(const std::string& directory) {
    SetDirectory(directory);
    // The name field is emptied on each run, so an earlier choice is not offered again.
    FFileNameEdit->SetBytes({});
    CentreOnScreen(*this);
    // FFileName is written only by an accepted save, so after a cancel it still holds the last
    // chosen file.
    return exec() == Accepted;
}

void TSaveDlg::SetDirectory(const std::string& directory) {
    // A relative or empty directory is resolved against the process's current directory before the
    // tree shows it. The drive list is then set from what ShowDirectory answers.
    FDriveList->SelectRoot(FDirList->ShowDirectory(CleanPath(::CurrentDirectory(), directory)));
}

std::string TSaveDlg::CurrentDirectory() const {
    const std::string directory = FDirList->CurrentDirectory();
    // With no directory selected in the tree, the process's current directory stands in, so typed
    // names and the file list still have a base.
    return !directory.empty() ? directory : ::CurrentDirectory();
}

void TSaveDlg::showEvent(QShowEvent* event) {
    // Only a show that the program asks for, not one the window system sends, moves focus to the
    // name field.
    if (!event->spontaneous()) {
        FFileNameEdit->setFocus();
    }
    QDialog::showEvent(event);
}

void TSaveDlg::SaveButtonClick() {
    Guarded(FDialogs, this, [this] {
        const std::string text = FFileNameEdit->Bytes();
        if (text.empty()) {
            return;
        }
        // The typed text is taken relative to the directory selected in the tree.
        const std::string path = CleanPath(CurrentDirectory(), text);
        // The directory test runs before the extension is added. Typing an existing directory's
        // name therefore opens it even when a default extension is set.
        if (IsDirectory(path)) {
            // A directory named is opened, as in the platform's dialogs.
            SetDirectory(path);
            FFileNameEdit->SetBytes({});
            return;
        }
        const std::string fileName = WithDefaultExt(path, FDefaultExt);
        // Any answer other than Yes leaves the dialog open with the typed name kept.
        if (Exists(fileName) &&
            FDialogs.Confirm(this, FromCodePage(fileName, FCodePage) +
                                       QStringLiteral(" 已存在。\n要替换它吗?")) !=
                TConfirmAnswer::Yes) {
            return;
        }
        // FFileName is stored before accept(), so it is in place when exec() returns in Execute.
        FFileName = fileName;
        accept();
    });
}

void TSaveDlg::ShowFiles() {
    // The file list asks Wanted for each name it lists.
    FFileList->ShowFiles(CurrentDirectory(),
                         [this](const std::string& name) { return Wanted(name); });
}

bool TSaveDlg::Wanted(const std::string& name) const {
    const int type = FFileTypeList->currentIndex();
    // No type chosen (index -1, as before any filter is set) or an index past FPatterns accepts
    // every name.
    if (type < 0 || static_cast<std::size_t>(type) >= FPatterns.size()) {
        return true;
    }
    // A name is wanted when any pattern of the type matches it. A type with no patterns, as from
    // "Text|", shows no files.
    for (const std::string& pattern : FPatterns[static_cast<std::size_t>(type)]) {
        if (MatchesPattern(pattern, name)) {
            return true;
        }
    }
    return false;
}
