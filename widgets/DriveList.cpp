/*
 * Fills a combo box with the roots from MountPoints. Each root is shown through the code page,
 * with its bytes kept as the item data, and SelectRoot and Root find and read items by those
 * bytes.
 */
#include "widgets/DriveList.h"

#include <QByteArray>

#include "widgets/CodePageText.h"
#include "widgets/MountPoints.h"

TDriveList::TDriveList(const TCodePage& codePage, QWidget* parent)
    : QComboBox(parent), FCodePage(codePage) {
    for (const std::string& root : MountPoints()) {
        AddRoot(root);
    }
}

void TDriveList::AddRoot(const std::string& root) {
    addItem(FromCodePage(root, FCodePage), QByteArray::fromStdString(root));
}

void TDriveList::SelectRoot(const std::string& root) {
    const QByteArray bytes = QByteArray::fromStdString(root);
    if (findData(bytes) < 0) {
        AddRoot(root);
    }
    // findData is called again because AddRoot has just appended the item at a new index.
    setCurrentIndex(findData(bytes));
}

std::string TDriveList::Root(int index) const {
    return itemData(index).toByteArray().toStdString();
}
