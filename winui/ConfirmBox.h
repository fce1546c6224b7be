#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/Form1Skin.h"

class TFonts;

// The confirmation box, a dialog of the program's own (a system message box would show the
// system's button texts and ignore Escape and the close box): caption "确认", a question mark,
// the text, and the buttons "是[&Y]" (the default, Enter) and "否[&N]" (Escape); centred on the
// screen; closed by its close box or Alt+F4 without a button, it answers Closed.
class TConfirmBox {
public:
    // Asks modally, in front of owner.
    static TQuestionAnswer Ask(HWND owner, const std::wstring& text);
    // Closes every box that is open, as its close box does.
    static void CloseAll();

    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l);

private:
    explicit TConfirmBox(std::wstring text);
    ~TConfirmBox();
    void LayOut(UINT dpi);

    std::wstring FText;
    HWND FHandle = nullptr;
    HWND FMessage = nullptr;
    HWND FYes = nullptr;
    HWND FNo = nullptr;
    HICON FIcon = nullptr;
    RECT FIconPlace{};
    std::unique_ptr<TFonts> FFonts;
};
