/*
 * Lists one directory's files in a list widget. Each name is shown converted through the code
 * page, and its raw bytes are kept under kNameRole, which ItemName returns.
 */
#include "widgets/FileList.h"

#include <QByteArray>

#include "platform/DirectoryListing.h"
#include "widgets/CodePageText.h"

namespace {
constexpr int kNameRole = Qt::UserRole;
} // namespace

TFileList::TFileList(const TCodePage& codePage, QWidget* parent)
    : QListWidget(parent), FCodePage(codePage) {}

void TFileList::ShowFiles(const std::string& directory,
                          const std::function<bool(const std::string&)>& wanted) {
    // Earlier items are removed, so each call shows one directory only.
    clear();
    for (const std::string& name : ListDirectory(directory).Files) {
        if (!wanted || wanted(name)) {
            auto* item = new QListWidgetItem(FromCodePage(name, FCodePage), this);
            item->setData(kNameRole, QByteArray::fromStdString(name));
        }
    }
}

std::string TFileList::ItemName(const QListWidgetItem* item) {
    return item->data(kNameRole).toByteArray().toStdString();
}
