#pragma once

#include <array>
#include <string>

// What the about window's logic (TForm2) asks of the window that draws it: the Qt dialog
// today, the Win32 one later, a fake in the tests.
class TForm2Skin {
public:
    virtual ~TForm2Skin() = default;

    // Shows the window modally to the main window and returns once it has closed; centred on
    // the screen when centre, else where it was last.
    virtual void ShowModalWindow(bool centre) = 0;
    // Ends the modal showing: the window hides.
    virtual void CloseModalWindow() = 0;
    // The window, already shown, comes to the front (restored if it was minimised).
    virtual void BringToFront() = 0;
};

// One of the about window's links: the control's name, its caption and the target it opens.
struct TAboutLink {
    const char* Name;
    std::string Caption;
    std::string URL;
};

// The about window's logic: the modal showing's rules and result, and what its links say
// and open. The links' colours are each link label's own (TLinkState).
class TForm2 {
public:
    // The modal results: closed with the OK button (or Enter), or otherwise.
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;

    explicit TForm2(TForm2Skin& skin) : FSkin(skin) {}
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Shows the window modally and returns when it closes: mrOk when closed with the OK
    // button, mrNone when closed otherwise. Centred on the screen the first time in a run;
    // afterwards where the user left it. A request while the window is open keeps it single:
    // it only comes to the front, and the request returns mrNone at once.
    int ShowModal();
    bool Showing() const { return FShowing; }

    // The OK button's click (Enter, Space): ends the modal showing with mrOk.
    void OKButtonClick();

    // The three links, top to bottom: cwHyperLink1 (the home page), cwHyperLink3 (a second
    // address, on another host than its caption names) and cwHyperLink2 (the contact
    // numbers, which open a mail address).
    static const std::array<TAboutLink, 3>& Links();

private:
    TForm2Skin& FSkin;
    bool FShowing = false;
    bool FShownBefore = false;
    int FModalResult = mrNone;
};

// The one about window of the program, created by the start-up after the main window.
extern TForm2* Form2;
