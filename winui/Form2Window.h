#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "about/LinkState.h"
#include "about/Unit4.h"
#include "winui/Pixels.h"

class TcwHyperLink;
class TFonts;

// The about window drawn with Windows' own controls: the maker's logo, the product's name, the
// maker's name, three links and the OK button "确 定", on a bevelled panel that fills the
// window; a sizeable frame with only the close box, above other windows. It is made once,
// hidden, and shown modally as often as its logic, Form, asks; between showings it keeps its
// place and the state of its links.
class TForm2Window : public TForm2Skin {
public:
    explicit TForm2Window(HWND owner);
    ~TForm2Window() override;
    TForm2Window(const TForm2Window&) = delete;
    TForm2Window& operator=(const TForm2Window&) = delete;

    HWND Handle() const { return FHandle; }

    // The window's logic: the modal showing and its result.
    TForm2 Form;

    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l);

    // TForm2Skin
    void ShowModalWindow(bool centre) override;
    void CloseModalWindow() override;
    void BringToFront() override;

private:
    void Create(HWND dialog);
    void ApplyDpi(UINT dpi);
    void DrawProductName(HDC device, const RECT& place) const;

    HWND FHandle = nullptr;
    HWND FOwner = nullptr;
    UINT FDpi = USER_DEFAULT_SCREEN_DPI;
    std::unique_ptr<TFonts> FFonts;
    HWND FPanel1 = nullptr;
    HWND FProgramIcon = nullptr;
    HWND FProductName = nullptr;
    HWND FImage1 = nullptr;
    HWND FOKButton = nullptr;
    std::array<TLinkState, 3> FLinkStates;
    std::array<std::unique_ptr<TcwHyperLink>, 3> FLinks;
    TPixels FLogo;
    TPixels FName;
    HBITMAP FLogoBitmap = nullptr;
    HBITMAP FNameBitmap = nullptr;
    HICON FBigIcon = nullptr;
    HICON FSmallIcon = nullptr;
    bool FDone = true;
};
