/*
 * Shows a system message box with an error icon, its caption the UTF-8 application title converted
 * to wide text.
 */
#include "winui/ErrorBox.h"

#include "app/AppTitle.h"
#include "winui/WideText.h"

void ShowErrorBox(HWND owner, const std::wstring& message) {
    ::MessageBoxW(owner, message.c_str(), WideOfUtf8(kAppTitle).c_str(),
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
