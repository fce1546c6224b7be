#pragma once

#include <functional>
#include <string>

#include <QListWidget>

class TCodePage;

// The files of one directory, listed from the disk: names kept as their bytes and shown
// through the code page ("?" for what it cannot show).
class TFileList : public QListWidget {
    Q_OBJECT

public:
    explicit TFileList(const TCodePage& codePage, QWidget* parent = nullptr);

    // Lists the files of directory that wanted accepts (every file when it is empty).
    void ShowFiles(const std::string& directory,
                   const std::function<bool(const std::string&)>& wanted = {});
    // The name of the file an item shows.
    static std::string ItemName(const QListWidgetItem* item);

private:
    const TCodePage& FCodePage;
};
