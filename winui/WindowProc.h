#pragma once

#include <windows.h>

#include <exception>
#include <functional>

// Every window and dialog procedure of the skin runs its object's handler inside one guard: a
// failure never leaves a procedure into Windows' message loop; it is shown the way the window's
// logic shows every failure (TForm1::Guarded: the standard error box), or, before the logic
// exists, straight in that box.

// Shows a failure as the logic does; set by the program's start once the main window exists.
void ReportFailure(const std::exception_ptr& failure) noexcept;
void SetFailureReporter(std::function<void(const std::exception_ptr&)> reporter);

// The window procedure of a class whose objects handle their own messages:
//   LRESULT T::WindowProc(HWND, UINT, WPARAM, LPARAM)
// The object is passed as the creation parameter (CreateWindowEx's lpParam).
template <class T>
LRESULT CALLBACK MemberWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, w, l);
    }
    LRESULT result = 0;
    try {
        result = self->WindowProc(window, message, w, l);
    } catch (...) {
        ReportFailure(std::current_exception());
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0); // the object may go now
    }
    return result;
}

// The dialog procedure of a dialog whose object handles its messages:
//   INT_PTR T::DialogProc(HWND, UINT, WPARAM, LPARAM)
// The object is passed as the dialog's init parameter.
template <class T>
INT_PTR CALLBACK MemberDialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, l);
    }
    auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    try {
        return self->DialogProc(dialog, message, w, l);
    } catch (...) {
        ReportFailure(std::current_exception());
        return FALSE;
    }
}

// Registers a window class of the skin once (name, procedure, cursor, background brush).
void RegisterSkinClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                       UINT style = CS_HREDRAW | CS_VREDRAW, HCURSOR cursor = nullptr);
