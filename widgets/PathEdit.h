#pragma once

#include <string>

#include <QLineEdit>

class TCodePage;

// An edit field that holds a path's bytes and shows them through the code page. What the
// user leaves of the text as it was shown keeps its bytes, so a name the code page cannot
// show ("?") still leads to its file after the text behind it is edited; only what is typed
// goes into the code page.
class TPathEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TPathEdit(const TCodePage& codePage, QWidget* parent = nullptr);

    // Shows bytes, replacing the text.
    void SetBytes(const std::string& bytes);
    // The bytes the text stands for: those last shown, as far as the text still begins as
    // they were shown, followed by the rest of the text in the code page.
    std::string Bytes() const;

private:
    const TCodePage& FCodePage;
    std::string FBytes;
};
