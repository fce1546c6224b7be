#include "winui/Form2Window.h"

#include <cwchar>

#include "winui/Application.h"
#include "winui/BevelPanel.h"
#include "winui/DialogTemplate.h"
#include "winui/Dpi.h"
#include "winui/Fonts.h"
#include "winui/HyperLink.h"
#include "winui/JpegPicture.h"
#include "winui/Pictures.h"
#include "winui/WideText.h"
#include "winui/WindowProc.h"

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

// The design's figures, pixels at 96 dpi.
constexpr int kClientWidth = 272;
constexpr int kClientHeight = 190;
constexpr POINT kLogoAt{20, 8}; // ProgramIcon, 66 x 46
constexpr POINT kProductNameAt{104, 16};
constexpr POINT kNameAt{20, 64}; // Image1, 188 x 18
constexpr RECT kOKButton{207, 156, 207 + 50, 156 + 25};
// cwHyperLink1, cwHyperLink3 and cwHyperLink2 (the order of TForm2::Links()), with their
// design-time sizes, which last until their first paint.
constexpr RECT kLinks[] = {
    {16, 88, 16 + 182, 88 + 15},
    {16, 108, 16 + 131, 108 + 15},
    {16, 130, 16 + 199, 130 + 15},
};

constexpr wchar_t kProductName[] = L"『Zeroraz网页修改器』V2.0";
// The product's name is bold as Windows makes the Song face's pictures bold at this size: each
// stroke drawn twice, a pixel apart (at 96 dpi), so that the text keeps the width of its regular
// letters.
constexpr int kBoldStroke = 1;

HBITMAP PictureAt(const TPixels& picture, const TDpi& scale) {
    return BitmapOf(Resampled(picture, scale(picture.Width), scale(picture.Height)));
}

} // namespace

TForm2Window::TForm2Window(HWND owner) : Form(*this), FOwner(owner) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    FLogo = PixelsOfJpegResource(instance, kLogoPictureResource);
    FName = PixelsOfJpegResource(instance, kNamePictureResource);
    const TDialogTemplate dialog(kStyle, kExStyle);
    FHandle =
        ::CreateDialogIndirectParamW(instance, dialog.Get(), owner, MemberDialogProc<TForm2Window>,
                                     reinterpret_cast<LPARAM>(this));
}

TForm2Window::~TForm2Window() {
    if (FHandle != nullptr) {
        ::DestroyWindow(FHandle);
    }
    for (HBITMAP bitmap : {FLogoBitmap, FNameBitmap}) {
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
    }
    for (HICON icon : {FBigIcon, FSmallIcon}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
}

void TForm2Window::Create(HWND dialog) {
    FHandle = dialog;
    ::SetWindowTextW(dialog, L"关于本软件");
    FPanel1 = CreateBevelPanel(dialog, 100);
    const RECT none{};
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    FProgramIcon = CreateControl(FPanel1, L"STATIC", L"", SS_BITMAP, 101, none, font);
    FProductName = CreateControl(FPanel1, L"STATIC", kProductName, SS_OWNERDRAW, 102, none, font);
    FImage1 = CreateControl(FPanel1, L"STATIC", L"", SS_BITMAP, 103, none, font);
    const std::array<TAboutLink, 3>& links = TForm2::Links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        FLinks[i] = std::make_unique<TcwHyperLink>(FPanel1, WideOfUtf8(links[i].Caption),
                                                   WideOfUtf8(links[i].URL), FLinkStates[i]);
        FLinks[i]->SetColor(::GetSysColor(COLOR_BTNFACE));
    }
    // The button lies over the panel, a child of the window: the only control that takes the
    // focus, and the default one.
    FOKButton = CreateControl(dialog, L"BUTTON", L"确 定",
                              BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, IDOK, none, font);
    ::SetWindowPos(FOKButton, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
}

void TForm2Window::ApplyDpi(UINT dpi) {
    FDpi = dpi;
    const TDpi scale(dpi);
    FFonts = std::make_unique<TFonts>(dpi);
    ::SendMessageW(FProductName, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts->Song()), TRUE);
    ::SendMessageW(FOKButton, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts->Song()), TRUE);

    // The pictures, scaled smoothly; each control is sized to its picture.
    for (HBITMAP bitmap : {FLogoBitmap, FNameBitmap}) {
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
    }
    FLogoBitmap = PictureAt(FLogo, scale);
    FNameBitmap = PictureAt(FName, scale);
    ::SendMessageW(FProgramIcon, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(FLogoBitmap));
    ::SendMessageW(FImage1, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(FNameBitmap));
    ::MoveWindow(FProgramIcon, scale(kLogoAt.x), scale(kLogoAt.y), scale(FLogo.Width),
                 scale(FLogo.Height), TRUE);
    ::MoveWindow(FImage1, scale(kNameAt.x), scale(kNameAt.y), scale(FName.Width),
                 scale(FName.Height), TRUE);

    // The product's name is sized to its text, one pixel wider for the bold stroke.
    const SIZE text = TFonts::TextSize(FFonts->Song(), kProductName);
    ::MoveWindow(FProductName, scale(kProductNameAt.x), scale(kProductNameAt.y),
                 text.cx + scale(kBoldStroke), text.cy, TRUE);
    for (std::size_t i = 0; i < FLinks.size(); ++i) {
        const RECT& place = kLinks[i];
        ::SendMessageW(FLinks[i]->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFonts->Link()),
                       FALSE);
        ::MoveWindow(FLinks[i]->Handle(), scale(place.left), scale(place.top),
                     scale(place.right - place.left), scale(place.bottom - place.top), TRUE);
    }
    ::MoveWindow(FOKButton, scale(kOKButton.left), scale(kOKButton.top),
                 scale(kOKButton.right - kOKButton.left), scale(kOKButton.bottom - kOKButton.top),
                 TRUE);

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (HICON icon : {FBigIcon, FSmallIcon}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
    FBigIcon = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXICON, dpi));
    FSmallIcon = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    ::SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon));
    ::SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
}

void TForm2Window::ShowModalWindow(bool centre) {
    TApplication& application = TApplication::Get();
    if (centre) {
        const UINT dpi = TDpi::Of(FOwner).Dpi();
        if (dpi != FDpi) {
            ApplyDpi(dpi);
        }
        const TDpi scale(dpi);
        const SIZE outer =
            OuterSize(scale(kClientWidth), scale(kClientHeight), kStyle, kExStyle, dpi);
        ::SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CentreOnScreen(FHandle);
    }
    // Modal to the main window: it cannot be used while this one is open. The tray icon's own
    // window stays enabled.
    const bool ownerEnabled = FOwner != nullptr && ::IsWindowEnabled(FOwner);
    if (ownerEnabled) {
        ::EnableWindow(FOwner, FALSE);
    }
    FDone = false;
    application.ModalShown(FHandle);
    ::ShowWindow(FHandle, SW_SHOW);
    ::SetForegroundWindow(FHandle);
    ::SetFocus(FOKButton);
    application.RunModal(FDone);
    // The main window is enabled before this one hides, so that it takes the activation.
    if (ownerEnabled) {
        ::EnableWindow(FOwner, TRUE);
    }
    ::ShowWindow(FHandle, SW_HIDE);
    application.ModalHidden(FHandle);
    for (const std::unique_ptr<TcwHyperLink>& link : FLinks) {
        link->WindowHidden();
    }
    FDone = true;
}

void TForm2Window::CloseModalWindow() {
    FDone = true;
}

void TForm2Window::BringToFront() {
    if (::IsIconic(FHandle)) {
        ::ShowWindow(FHandle, SW_RESTORE);
    }
    ::SetForegroundWindow(FHandle);
}

void TForm2Window::DrawProductName(HDC device, const RECT& place) const {
    ::FillRect(device, &place, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ former = ::SelectObject(device, FFonts->Song());
    ::SetBkMode(device, TRANSPARENT);
    ::SetTextColor(device, RGB(0, 0, 255));
    const int length = static_cast<int>(std::wcslen(kProductName));
    for (int stroke = 0; stroke <= TDpi(FDpi)(kBoldStroke); ++stroke) {
        ::TextOutW(device, place.left + stroke, place.top, kProductName, length);
    }
    ::SelectObject(device, former);
}

INT_PTR TForm2Window::DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_INITDIALOG:
        Create(dialog);
        ApplyDpi(TDpi::Of(dialog).Dpi());
        return FALSE;
    case WM_SIZE: {
        // The panel follows the client area; the rest keeps its place and size.
        ::MoveWindow(FPanel1, 0, 0, LOWORD(l), HIWORD(l), TRUE);
        return TRUE;
    }
    case WM_DPICHANGED: {
        ApplyDpi(HIWORD(w));
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        ::SetWindowPos(dialog, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (item.hwndItem == FProductName) {
            DrawProductName(item.hDC, item.rcItem);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
            Form.OKButtonClick(); // Enter too, from anywhere in the window
        }
        // There is no cancel button: Escape (IDCANCEL) does nothing.
        return TRUE;
    case WM_CLOSE: // the close box, the system menu's Close, Alt+F4
        FDone = true;
        return TRUE;
    default:
        break;
    }
    return FALSE;
}
