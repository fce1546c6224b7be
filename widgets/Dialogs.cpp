/*
 * Each dialog method builds its dialog on the stack and runs it modally before returning. Confirm
 * keeps every running box in FOpenConfirms, so that CloseConfirms can shut them from outside.
 * SaveFileName remembers the chosen file's directory and opens the next save dialog there.
 */
#include "widgets/Dialogs.h"

#include <QUrl>

#include "platform/PathText.h"
#include "widgets/ConfirmBox.h"
#include "widgets/ErrorBox.h"
#include "widgets/SaveDlg.h"
#include "widgets/SelectDirDlg.h"
#include "widgets/UrlOpener.h"
#include "widgets/WindowFront.h"

TDialogs::~TDialogs() = default;

TConfirmAnswer TDialogs::Confirm(QWidget* parent, const QString& text) {
    TConfirmBox box(text, BoxOwner(parent));
    FOpenConfirms.push_back(&box);
    // The guard's destructor pops the box even if Execute throws, so the list never holds a
    // destroyed box. Nested boxes end before their outer ones, so popping the last entry always
    // removes the right box.
    struct TForget {
        std::vector<TConfirmBox*>& Open;
        ~TForget() { Open.pop_back(); }
    } forget{FOpenConfirms};
    return box.Execute();
}

void TDialogs::CloseConfirms() {
    for (TConfirmBox* box : FOpenConfirms) {
        box->close();
    }
}

void TDialogs::Error(QWidget* parent, const QString& message) {
    ShowErrorBox(BoxOwner(parent), message);
}

bool TDialogs::SelectDirectory(QWidget* parent, std::string& directory) {
    TSelectDirDlg dialog(*this, parent);
    return dialog.Execute(directory);
}

std::string TDialogs::SaveFileName(QWidget* parent) {
    // Qt's own file dialog reads names as UTF-8; this one keeps the code page's bytes.
    TSaveDlg dialog(*this, parent);
    dialog.setWindowTitle(QStringLiteral("搜索结果保存为"));
    dialog.SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    dialog.SetDefaultExt("txt");
    if (!dialog.Execute(FSaveDirectory)) {
        return {};
    }
    // The directory is remembered only after a confirmed choice; a cancelled dialog leaves
    // FSaveDirectory as it was.
    FSaveDirectory = ParentDirectory(dialog.FileName());
    return dialog.FileName();
}

void TDialogs::OpenUrl(const QUrl& url) {
    OpenUrlQuietly(url);
}
