/*
 * Builds the main window's caption and the status bar's contact line from the title and the
 * maker's details.
 */
#include "app/Form1Design.h"

#include "about/MakerDetails.h"
#include "app/AppTitle.h"

std::string MainWindowCaption() {
    return std::string(kAppTitle) + " —主页: " + kMakerHomePage + " QQ:" + kMakerQQNumber;
}

std::string ContactLine() {
    return std::string("QQ号码:") + kMakerQQNumber + " MSN号码:" + kMakerMsnAccount;
}
