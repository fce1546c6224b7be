#pragma once

#include <memory>

#include <QDialog>

#include "about/Unit4.h"
#include "about/qt/HyperLink.h"

namespace Ui {
class TForm2;
}

class QKeyEvent;
class QShowEvent;

// The about window drawn with Qt: the product's name, the maker's pictures and three links,
// closed with its OK button. It is created once, hidden, and shown as often as its logic,
// Form, asks; between showings it keeps its place and the state of its links.
class TForm2Window : public QDialog, public TForm2Skin {
    Q_OBJECT

public:
    explicit TForm2Window(QWidget* parent = nullptr);
    ~TForm2Window() override;

    // Routes the targets of all three links through the given opener (empty: the desktop).
    void SetLinkOpener(const TcwHyperLink::TOpener& opener);

    // The window's logic: the modal showing and its result.
    TForm2 Form;

    // TForm2Skin
    void ShowModalWindow(bool centre) override;
    void CloseModalWindow() override;
    void BringToFront() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> FUi;
    bool FCentreAtShow = false;
};
