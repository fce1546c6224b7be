#pragma once

#include <windows.h>

#include <string>

// The directory chooser's name field over a path's bytes, as the core keeps them: the bytes
// are shown through the paths' code page, and what the user leaves of that text keeps its
// bytes, so that a name the display cannot show still leads to its directory; typed text goes
// into the code page.
class TPathEdit {
public:
    void Attach(HWND edit) { FHandle = edit; }
    HWND Handle() const { return FHandle; }

    void SetBytes(const std::string& bytes);
    std::string Bytes() const;

private:
    HWND FHandle = nullptr;
    std::string FBytes;
};

// The text of a window.
std::wstring WindowText(HWND window);
