// The window's handlers for hiding to the tray and coming back, the links and the about window.

#include "about/MakerDetails.h"
#include "about/Unit4.h"
#include "app/Unit1.h"

void TForm1::N18Click() {
    if (!FSkin.NotificationAreaExists()) {
        return; // with nowhere to hide into, the window stays reachable
    }
    FSkin.EnableN18(false);
    FSkin.EnableN17(true);
    FSkin.ShowTaskbarButton(false);
    FSkin.HideWindow();
    FInTray = true;
}

void TForm1::N17Click() {
    FSkin.EnableN17(false);
    FSkin.EnableN18(true);
    FSkin.ShowTaskbarButton(true);
    FSkin.RestoreApplication();
    FSkin.ShowWindow();
    FInTray = false;
    FSkin.BringToFront();
}

void TForm1::N14Click() {
    FSkin.OpenLink("Open", kMakerMailLink);
}

void TForm1::N20Click() {
    FSkin.OpenLink("open", kMakerHomePage);
}

void TForm1::N15Click() {
    if (FAboutWindow != nullptr) {
        FAboutWindow->ShowModal();
    }
}
