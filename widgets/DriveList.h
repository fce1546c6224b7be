#pragma once

#include <string>

#include <QComboBox>

class TCodePage;

// The mounted filesystems, offered as the places to start from: their roots are bytes, shown
// through the code page.
class TDriveList : public QComboBox {
    Q_OBJECT

public:
    explicit TDriveList(const TCodePage& codePage, QWidget* parent = nullptr);

    // Selects the filesystem mounted at root, adding it when it is missing.
    void SelectRoot(const std::string& root);
    // The root of the filesystem at index.
    std::string Root(int index) const;

private:
    void AddRoot(const std::string& root);

    const TCodePage& FCodePage;
};
