#pragma once

#include <windows.h>

#include <vector>

// A dialog template without controls, for the dialog manager's keyboard handling (Tab, Enter
// for the default button, Escape, mnemonics): the skin's dialogs create their controls
// themselves, placed in pixels at the monitor's resolution.
class TDialogTemplate {
public:
    TDialogTemplate(DWORD style, DWORD exStyle);
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(FWords.data()); }

private:
    std::vector<WORD> FWords;
};

// Creates a child control of a dialog with the dialog's font.
HWND CreateControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                   const RECT& place, HFONT font, DWORD exStyle = 0);

// Moves window so that it is centred on the monitor nearest to it (its full area).
void CentreOnScreen(HWND window);
