#pragma once

#include <windows.h>

#include <string>

// The standard error box: the message as given, the application title as caption, an error
// icon and one OK button, in front of owner.
void ShowErrorBox(HWND owner, const std::wstring& message);
