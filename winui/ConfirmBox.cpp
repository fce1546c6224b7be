/*
 * Shows a yes/no question as a modal dialog built from an empty in-memory template. Its text and
 * two buttons are created on WM_INITDIALOG and placed by LayOut in pixels for the monitor's DPI.
 * Ask blocks in DialogBoxIndirectParamW and maps the dialog's end code to a TQuestionAnswer. Each
 * open dialog's handle sits in a shared list from WM_INITDIALOG to WM_DESTROY, so CloseAll can end
 * them all with the closed answer. WM_DPICHANGED lays the box out again with fresh fonts.
 */
#include "winui/ConfirmBox.h"

#include <algorithm>
#include <vector>

#include "winui/DialogTemplate.h"
#include "winui/Dpi.h"
#include "winui/Fonts.h"
#include "winui/WindowProc.h"

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// End codes start at 1, so none equals the 0 or -1 that DialogBoxIndirectParamW returns on
// failure; those fall to Closed.
enum : INT_PTR { kYes = 1, kNo, kClosed };

std::vector<HWND>& OpenBoxes() {
    static std::vector<HWND> boxes;
    return boxes;
}

} // namespace

TConfirmBox::TConfirmBox(std::wstring text) : FText(std::move(text)) {}

TConfirmBox::~TConfirmBox() = default;

TQuestionAnswer TConfirmBox::Ask(HWND owner, const std::wstring& text) {
    TConfirmBox box(text);
    const TDialogTemplate dialog(kStyle, kExStyle);
    // box lives on this stack frame for the whole modal loop; its address goes in as the init
    // parameter.
    const INT_PTR answer =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner,
                                  MemberDialogProc<TConfirmBox>, reinterpret_cast<LPARAM>(&box));
    switch (answer) {
    case kYes:
        return TQuestionAnswer::Yes;
    case kNo:
        return TQuestionAnswer::No;
    default:
        return TQuestionAnswer::Closed;
    }
}

void TConfirmBox::CloseAll() {
    // EndDialog only marks a box to end when its loop next runs, so no WM_DESTROY removes entries
    // while this loop walks the list.
    for (HWND box : OpenBoxes()) {
        ::EndDialog(box, kClosed);
    }
}

void TConfirmBox::LayOut(UINT dpi) {
    const TDpi scale(dpi);
    // A fresh font set for this DPI replaces the previous one.
    FFonts = std::make_unique<TFonts>(dpi);
    HFONT font = FFonts->Song();
    for (HWND control : {FMessage, FYes, FNo}) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    const int iconSize = ::GetSystemMetricsForDpi(SM_CXICON, dpi);
    // The system's question mark, at the size icons have at this resolution (shared: the
    // system keeps it).
    FIcon = static_cast<HICON>(
        ::LoadImageW(nullptr, IDI_QUESTION, IMAGE_ICON, iconSize, iconSize, LR_SHARED));

    // The text, broken into lines no wider than a box should be.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ former = ::SelectObject(screen, font);
    // DT_CALCRECT keeps the width at 400 design pixels (600 at 144 dpi) and breaks words to fit.
    // It returns the height needed in bottom and, for short text, a smaller right.
    RECT text{0, 0, scale(400), 0};
    ::DrawTextW(screen, FText.c_str(), static_cast<int>(FText.size()), &text,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(screen, former);
    ::ReleaseDC(nullptr, screen);

    const int margin = scale(12), gap = scale(12);
    const int buttonWidth = scale(75), buttonHeight = scale(25), buttonGap = scale(8);
    const int rowHeight = std::max<int>(iconSize, text.bottom);
    const int contentWidth =
        std::max<int>(iconSize + gap + text.right, 2 * buttonWidth + buttonGap);
    // At 96 dpi, with a 32-pixel icon and text 250 by 30: the row is 32 high, the content
    // max(32+12+250, 75+75+8) = 294 wide, and the client area 318 by 12+32+16+25+12 = 97.
    const int width = 2 * margin + contentWidth;
    const int buttonsTop = margin + rowHeight + scale(16);
    const int height = buttonsTop + buttonHeight + margin;

    FIconPlace = {margin, margin, margin + iconSize, margin + iconSize};
    // Text shorter than the icon is centred on the icon's row.
    const int textTop = margin + (rowHeight - text.bottom) / 2;
    ::MoveWindow(FMessage, margin + iconSize + gap, textTop, text.right, text.bottom, TRUE);
    // The buttons are centred as a pair across the full width; in the example, (318-158)/2 = 80.
    const int buttonsLeft = (width - 2 * buttonWidth - buttonGap) / 2;
    ::MoveWindow(FYes, buttonsLeft, buttonsTop, buttonWidth, buttonHeight, TRUE);
    ::MoveWindow(FNo, buttonsLeft + buttonWidth + buttonGap, buttonsTop, buttonWidth, buttonHeight,
                 TRUE);
    // The client size becomes the window size, frame and caption included, at this DPI. The
    // position is kept.
    const SIZE outer = OuterSize(width, height, kStyle, kExStyle, dpi);
    ::SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(FHandle, nullptr, TRUE);
}

INT_PTR TConfirmBox::DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_INITDIALOG: {
        FHandle = dialog;
        // Registered here and removed in WM_DESTROY, so CloseAll reaches the box for as long as
        // its window exists.
        OpenBoxes().push_back(dialog);
        ::SetWindowTextW(dialog, L"确认");
        const RECT none{};
        HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        // The controls start with no size and the stock GUI font; LayOut places them and gives
        // them the font from TFonts.
        FMessage =
            CreateControl(dialog, L"STATIC", FText.c_str(), SS_LEFT | SS_NOPREFIX, -1, none, font);
        FYes = CreateControl(dialog, L"BUTTON", L"是[&Y]", BS_DEFPUSHBUTTON | WS_TABSTOP, IDYES,
                             none, font);
        FNo = CreateControl(dialog, L"BUTTON", L"否[&N]", BS_PUSHBUTTON | WS_TABSTOP, IDNO, none,
                            font);
        ::SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
        LayOut(TDpi::Of(dialog).Dpi());
        CentreOnScreen(dialog);
        ::SetForegroundWindow(dialog);
        ::SetFocus(FYes);
        // FALSE keeps the dialog manager from setting the focus itself, which would undo SetFocus
        // on Yes.
        return FALSE; // the focus is set
    }
    case WM_DPICHANGED: {
        // HIWORD of w carries the new DPI. l points to the rectangle the system suggests, of which
        // only the position is taken, because LayOut has already sized the box.
        LayOut(HIWORD(w));
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        ::SetWindowPos(dialog, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC device = ::BeginPaint(dialog, &paint);
        if (FIcon != nullptr) {
            ::DrawIconEx(device, FIconPlace.left, FIconPlace.top, FIcon,
                         FIconPlace.right - FIconPlace.left, FIconPlace.bottom - FIconPlace.top, 0,
                         nullptr, DI_NORMAL);
        }
        ::EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        // IDOK answers as Yes, and IDCANCEL as No, like the buttons.
        switch (LOWORD(w)) {
        case IDYES:
        case IDOK:
            ::EndDialog(dialog, kYes);
            return TRUE;
        case IDNO:
        case IDCANCEL: // Escape
            ::EndDialog(dialog, kNo);
            return TRUE;
        default:
            break;
        }
        break;
    case WM_CLOSE: // the close box, Alt+F4: no button chosen
        ::EndDialog(dialog, kClosed);
        return TRUE;
    case WM_DESTROY: {
        std::vector<HWND>& boxes = OpenBoxes();
        boxes.erase(std::remove(boxes.begin(), boxes.end(), dialog), boxes.end());
        break;
    }
    default:
        break;
    }
    // FALSE leaves all other messages to the dialog manager's default handling.
    return FALSE;
}
