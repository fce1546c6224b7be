/*
 * Builds the main window from Windows' own controls and connects it to its logic object, Form, in
 * both directions. The constructor registers the class, creates the window and its children,
 * applies the monitor's dpi (fonts, pictures, status-bar parts, icons, then the layout), sets the
 * fixed status texts, builds the tray menu and icon, and runs FormCreate last. Window and tray
 * events pass through WindowProc, Command, Notify and the tray callbacks to handlers run by
 * Form.Run. Form changes what is shown through the TForm1Skin methods at the end. ApplyDpi sets
 * FDpi and FFonts, which LayOut reads, so LayOut returns early until both exist.
 */
#include "winui/Form1Window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>

#include <algorithm>

#include "app/AppTitle.h"
#include "app/Form1Design.h"
#include "platform/Exceptions.h"
#include "winui/Application.h"
#include "winui/BevelPanel.h"
#include "winui/ConfirmBox.h"
#include "winui/DialogTemplate.h"
#include "winui/ErrorBox.h"
#include "winui/Fonts.h"
#include "winui/Form1Places.h"
#include "winui/PathEdit.h"
#include "winui/Pictures.h"
#include "winui/SpeedButton.h"
#include "winui/TaskbarIcon.h"
#include "winui/WideText.h"
#include "winui/WindowProc.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Control ids fall in separate ranges so Command and the tray callback can tell them apart: single
// controls 100 to 106, speed buttons 120 plus their kToolbar index, edits 200 and labels 300 plus
// the edit number, tray items 500 plus their kTrayMenu index.
enum : int {
    kPanel1 = 100,
    kPanel2,
    kPanel3,
    kListView1,
    kStatusBar1,
    kStatusBar2,
    kButton1,
    kSpeedButtonBase = 120,
    kEditBase = 200,
    kLabelBase = 300,
    kMenuBase = 500,
};

// Told to the window by itself, once the event that raised them is done.
constexpr UINT kMinimizedMessage = WM_APP + 10;
// Posted by CloseSoon, so Close runs only after the handler that asked for it has returned.
constexpr UINT kCloseSoonMessage = WM_APP + 11;

// A button with id kSpeedButtonBase plus its index runs Click through Form.Run when it sends
// BN_CLICKED.
struct TToolbarButton {
    const char* Name;
    const wchar_t* Caption;
    TToolbarPicture Picture;
    TForm1::THandler Click;
};
// Left to right.
const std::array<TToolbarButton, 5> kToolbar = {{
    {"SpeedButton3", L"目录", TToolbarPicture::Directory, &TForm1::SpeedButton3Click},
    {"SpeedButton5", L"保存", TToolbarPicture::Save, &TForm1::SpeedButton5Click},
    {"SpeedButton9", L"关于", TToolbarPicture::About, &TForm1::N15Click},
    {"SpeedButton2", L"网站", TToolbarPicture::Website, &TForm1::N20Click},
    {"SpeedButton1", L"退出", TToolbarPicture::Exit, &TForm1::SpeedButton1Click},
}};

// The handler a tray menu item's click runs; none for the separator.
TForm1::THandler MenuHandler(std::string_view item) {
    // N19 runs N14Click, and N21 runs the same N15Click as the About button; any other name, the
    // separator included, gives nullptr, so its command runs nothing.
    if (item == "N17") {
        return &TForm1::N17Click;
    }
    if (item == "N18") {
        return &TForm1::N18Click;
    }
    if (item == "N19") {
        return &TForm1::N14Click;
    }
    if (item == "N20") {
        return &TForm1::N20Click;
    }
    if (item == "N21") {
        return &TForm1::N15Click;
    }
    if (item == "N23") {
        return &TForm1::N23Click;
    }
    return nullptr;
}

// The id is the item's position plus kMenuBase, so the item at index 2 gets 502; a name not in
// kTrayMenu gives 0.
int MenuId(std::string_view item) {
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        if (item == kTrayMenu[i].Name) {
            return kMenuBase + static_cast<int>(i);
        }
    }
    return 0;
}

// Children start at 0,0 with no size; LayOut gives them their places. For a child window the HMENU
// argument carries the control id.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 DWORD exStyle = 0) {
    return ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0,
                             0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

// Negative sizes become 0, as when the window is shorter than the toolbar and rules panels
// together and the list's height comes out below zero.
void Move(HWND window, int left, int top, int width, int height) {
    ::MoveWindow(window, left, top, std::max(0, width), std::max(0, height), TRUE);
}

// The monitor the window first appears on: the primary one, where the system puts new windows.
POINT PrimaryOrigin() {
    // GetMonitorInfoW needs cbSize set before the call.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar. The window is created here with no size; Show sizes
    // and centres it later.
    return {monitor.rcWork.left, monitor.rcWork.top};
}

} // namespace

TForm1Window::TForm1Window() : Form(*this) {
    RegisterSkinClass(kClassName, MemberWindowProc<TForm1Window>,
                      ::GetSysColorBrush(COLOR_BTNFACE));
    const POINT origin = PrimaryOrigin();
    // The object is passed as the creation parameter. Messages sent during this call reach
    // WindowProc, which records the handle at WM_NCCREATE.
    FHandle = ::CreateWindowExW(kExStyle, kClassName, WideOfUtf8(MainWindowCaption()).c_str(),
                                kStyle, origin.x, origin.y, 0, 0, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    // A throw here means this object's destructor does not run, so FormDestroy is never called.
    if (FHandle == nullptr) {
        throw Exception("Cannot create the main window");
    }
    TApplication::Get().MainWindow = FHandle;
    CreateControls();
    // This must follow CreateControls because it sends fonts to the controls and sizes them. It
    // ends with the first LayOut.
    ApplyDpi(TDpi::Of(FHandle).Dpi());
    // The status bar's fixed texts, once its panels exist.
    SetStatusPanel(0, kCountLabel);
    SetStatusPanel(3, ContactLine());

    // The tray icon is there before the create handler runs, as the design builds it.
    BuildTrayMenu();
    // The tray picture uses the system's small-icon size, not a per-dpi size, and is not replaced
    // when the dpi changes.
    FTrayPicture = ProgramIcon(::GetModuleHandleW(nullptr), ::GetSystemMetrics(SM_CXSMICON));
    FTrayIcon = std::make_unique<TantTaskbarIcon>();
    FTrayIcon->SetIcon(FTrayPicture);
    FTrayIcon->SetHint(WideOfUtf8(kAppTitle));
    FTrayIcon->SetPopupMenu(FPopupMenu);
    // A click on the icon runs the same handler as the N17 menu item.
    FTrayIcon->OnClick = [this] { Form.Run(&TForm1::N17Click); };
    FTrayIcon->OnMenuCommand = [this](int id) {
        // An id below kMenuBase wraps to a huge index; the id >= kMenuBase test rejects it before
        // the index is used, and the size test rejects ids past the last item.
        const std::size_t index = static_cast<std::size_t>(id - kMenuBase);
        if (id >= kMenuBase && index < kTrayMenu.size()) {
            if (const TForm1::THandler handler = MenuHandler(kTrayMenu[index].Name)) {
                Form.Run(handler);
            }
        }
    };
    // Tray actions find whichever window is currently the modal owner.
    FTrayIcon->ApplicationWindow = [] { return TApplication::Get().ModalOwner(); };
    FTrayIcon->SetVisible(true);
    TApplication::Get().OnUserInput = [this] { Form.UserInputCame(); };

    // Runs last, once the controls, the status texts and the tray icon all exist.
    Form.Run(&TForm1::FormCreate);
}

TForm1Window::~TForm1Window() {
    // Runs while the window and its controls still exist. OnUserInput is cleared next so that no
    // input reaches Form after destroy.
    Form.Run(&TForm1::FormDestroy);
    TApplication::Get().OnUserInput = nullptr;
    ::DestroyWindow(FHandle);
    // MainWindow is cleared only if it still points at this window.
    if (TApplication::Get().MainWindow == FHandle) {
        TApplication::Get().MainWindow = nullptr;
    }
    FTrayIcon.reset(); // the icon leaves the notification area
    ::DestroyMenu(FPopupMenu);
    // The icons are destroyed after the window, which held them through WM_SETICON.
    for (HICON icon : {FBigIcon, FSmallIcon, FTrayPicture}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
}

void TForm1Window::CreateControls() {
    FPanel1 = CreateBevelPanel(FHandle, kPanel1);
    FStatusBar1 =
        CreateChild(FHandle, STATUSCLASSNAMEW, L"",
                    WS_VISIBLE | SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                    kStatusBar1);

    // Inside Panel1 in the order Tab takes them: the result list, the rules, the toolbar.
    FListView1 = CreateChild(FPanel1, WC_LISTVIEWW, L"",
                             WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA,
                             kListView1, WS_EX_CLIENTEDGE);
    // The list's extended style is given flat scroll bars.
    ListView_SetExtendedListViewStyleEx(FListView1, LVS_EX_FLATSB, LVS_EX_FLATSB);
    // pszText is a non-const pointer, so the heading is kept in a writable string for the call.
    std::wstring heading = L"已扫描并替换的文件列表";
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading.data();
    column.cx = kResultColumnWidth;
    ListView_InsertColumn(FListView1, 0, &column);

    FPanel2 = CreateBevelPanel(FPanel1, kPanel2);
    // Each label's caption is its column's caption plus the row number from 1, so row 0 of the
    // replacement column reads "替换后字符1". A label's id is kLabelBase plus its field's edit number,
    // and it shares its field's index in FLabels.
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t col = 0; col < kRuleColumns.size(); ++col) {
            const int field = RuleFieldAt(row, col);
            const std::wstring caption =
                WideOfUtf8(kRuleColumns[col].Caption) + std::to_wstring(row + 1);
            FLabels[RuleFieldIndex(field)] =
                CreateChild(FPanel2, L"STATIC", caption.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                            kLabelBase + field);
        }
    }
    // The fields in the order of their numbers, which is the order Tab takes them.
    for (int field = 1; field <= static_cast<int>(kRuleFieldCount); ++field) {
        // Filter fields start with ".html"; search and replacement fields start empty.
        const bool filter =
            std::find(kFilterFields.begin(), kFilterFields.end(), field) != kFilterFields.end();
        FEdits[RuleFieldIndex(field)] = CreateChild(FPanel2, L"EDIT", filter ? L".html" : L"",
                                                    WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                                    kEditBase + field, WS_EX_CLIENTEDGE);
    }

    FPanel3 = CreateBevelPanel(FPanel1, kPanel3);
    for (std::size_t i = 0; i < kToolbar.size(); ++i) {
        // Command maps a button's id back to its kToolbar entry by subtracting kSpeedButtonBase.
        FSpeedButtons[i] = std::make_unique<TSpeedButton>(
            FPanel3, kSpeedButtonBase + static_cast<int>(i), kToolbar[i].Caption);
    }

    FStatusBar2 =
        CreateChild(FPanel1, STATUSCLASSNAMEW, L"",
                    WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, kStatusBar2);
    // Never visible: the replacement pass is clicked from code.
    FButton1 = CreateChild(FPanel1, L"BUTTON", L"Button1", BS_PUSHBUTTON, kButton1);
}

void TForm1Window::BuildTrayMenu() {
    FPopupMenu = ::CreatePopupMenu();
    for (const TTrayMenuItem& item : kTrayMenu) {
        // A "-" caption becomes a separator with id 0. Other items get their MenuId and start
        // greyed unless EnabledAtStart is set; EnableN17 and EnableN18 change this later.
        if (std::string_view(item.Caption) == "-") {
            ::AppendMenuW(FPopupMenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        ::AppendMenuW(FPopupMenu, MF_STRING | (item.EnabledAtStart ? MF_ENABLED : MF_GRAYED),
                      static_cast<UINT_PTR>(MenuId(item.Name)), WideOfUtf8(item.Caption).c_str());
    }
}

void TForm1Window::ApplyDpi(UINT dpi) {
    FDpi = TDpi(dpi);
    FFonts = std::make_unique<TFonts>(dpi);
    // Every child gets the Song face first; the two status bars are then given the status font
    // instead.
    SetFontOfChildren(FHandle, FFonts->Song());
    for (HWND bar : {FStatusBar1, FStatusBar2}) {
        ::SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts->Status()), TRUE);
    }
    // FDpi scales a 96-dpi figure, so at 192 dpi the 16-pixel picture becomes 32.
    const int pictureSize = FDpi(kToolbarPictureSize);
    for (std::size_t i = 0; i < kToolbar.size(); ++i) {
        FSpeedButtons[i]->SetGlyph(ToolbarPicture(kToolbar[i].Picture, pictureSize));
        FSpeedButtons[i]->SetSpacing(FDpi(kToolbarSpacing));
    }
    ListView_SetColumnWidth(FListView1, 0, FDpi(kResultColumnWidth));

    std::array<int, 4> parts{};
    int right = 0;
    // Each part's right edge is the running sum of the scaled widths, so widths of 100, 150 and 80
    // at 96 dpi would give edges at 100, 250 and 330.
    for (std::size_t i = 0; i < kStatusPanelWidths.size(); ++i) {
        right += FDpi(kStatusPanelWidths[i]);
        parts[i] = right;
    }
    // A right edge of -1 makes the last part reach the bar's end.
    parts[3] = -1; // the contact line takes the rest of the bar
    ::SendMessageW(FStatusBar1, SB_SETPARTS, parts.size(), reinterpret_cast<LPARAM>(parts.data()));

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (HICON icon : {FBigIcon, FSmallIcon}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
    // Icons from the previous dpi are destroyed first; the new ones use the system's icon sizes at
    // dpi.
    FBigIcon = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXICON, dpi));
    FSmallIcon = ProgramIcon(instance, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    ::SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon));
    ::SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
    LayOut();
}

void TForm1Window::LayOut() {
    // WM_SIZE arrives while CreateWindowExW runs, before the panels and fonts exist, so LayOut
    // does nothing then.
    if (FPanel1 == nullptr || FFonts == nullptr) {
        return;
    }
    RECT client;
    ::GetClientRect(FHandle, &client);
    const int width = client.right, height = client.bottom;
    // At 96 dpi with the design's 567 x 409 client area, the bar sits at y 390. Panel1 is 390
    // high, the toolbar starts at the frame and is 49 high, the rules panel is 135 high, and the
    // list runs from frame + 184 down to 371 - frame.
    const int bar = FDpi(kStatusBarHeight);
    Move(FStatusBar1, 0, height - bar, width, bar);
    const int panelHeight = height - bar;
    Move(FPanel1, 0, 0, width, panelHeight);

    // Panel1's children sit inside its bevelled frame.
    const int frame = kBevelFrame, inner = width - 2 * frame;
    const int toolbar = FDpi(kToolbarHeight), rules = FDpi(kRulesPanelHeight);
    Move(FPanel3, frame, frame, inner, toolbar);
    Move(FPanel2, frame, frame + toolbar, inner, rules);
    const int listTop = frame + toolbar + rules;
    const int statusTop = panelHeight - frame - bar;
    Move(FListView1, frame, listTop, inner, statusTop - listTop);
    Move(FStatusBar2, frame, statusTop, inner, bar);

    for (std::size_t i = 0; i < FSpeedButtons.size(); ++i) {
        Move(FSpeedButtons[i]->Handle(),
             FDpi(kToolbarButtonLeft + kToolbarButtonStep * static_cast<int>(i)),
             FDpi(kToolbarButtonTop), FDpi(kToolbarButtonWidth), FDpi(kToolbarButtonHeight));
    }

    // Labels are at least one line of the font high, so a large font is not clipped.
    const int labelHeight = std::max(FDpi(kRuleLabelHeight), TFonts::LineHeight(FFonts->Song()));
    for (std::size_t row = 0; row < 4; ++row) {
        // At 96 dpi the rows start at 6, 38, 70 and 102.
        const int top = FDpi(kRuleRowTop + kRuleRowStep * static_cast<int>(row));
        for (std::size_t col = 0; col < kRuleColumns.size(); ++col) {
            const TRuleColumn& column = kRuleColumns[col];
            const std::size_t field = RuleFieldIndex(RuleFieldAt(row, col));
            const int left = FDpi(column.FieldLeft);
            // The filter fields grow and shrink with the panel's width.
            const int fieldWidth =
                col == 2 ? inner - left - FDpi(kFilterRightMargin) : FDpi(column.FieldWidth);
            Move(FEdits[field], left, top, fieldWidth, FDpi(kRuleFieldHeight));
            // Each label is as wide as its own caption in the Song face.
            const std::wstring caption = WindowText(FLabels[field]);
            const SIZE text = TFonts::TextSize(FFonts->Song(), caption.c_str());
            Move(FLabels[field], FDpi(column.LabelLeft), top + FDpi(kRuleLabelDrop), text.cx,
                 labelHeight);
        }
    }
}

void TForm1Window::Show(int showCommand) {
    // The outer size is derived from the scaled client size at the window's current dpi. Centring
    // happens only after this resize.
    const SIZE outer =
        OuterSize(FDpi(kClientWidth), FDpi(kClientHeight), kStyle, kExStyle, FDpi.Dpi());
    ::SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnScreen(FHandle);
    ::ShowWindow(FHandle, showCommand);
    ::UpdateWindow(FHandle);
}

LRESULT TForm1Window::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_NCCREATE:
        // Records the handle before CreateWindowExW returns, so the handlers of early messages can
        // use it.
        FHandle = window;
        break;
    case WM_SIZE:
        // Posting defers the hide until this WM_SIZE is finished. IsIconic is checked again at
        // that point, so a window already restored is not hidden.
        if (w == SIZE_MINIMIZED) {
            // The application has minimised; the hide action runs once this is done.
            ::PostMessageW(window, kMinimizedMessage, 0, 0);
        } else {
            LayOut();
        }
        return 0;
    case kMinimizedMessage:
        if (::IsIconic(window)) {
            Form.ApplicationMinimized();
        }
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it, the result list at first.
        if (LOWORD(w) == WA_INACTIVE) {
            HWND focused = ::GetFocus();
            if (focused != nullptr && ::IsChild(window, focused)) {
                FFocused = focused;
            }
        } else if (!::IsIconic(window)) {
            ::SetFocus(FFocused != nullptr && ::IsWindow(FFocused) ? FFocused : FListView1);
        }
        return 0;
    case WM_COMMAND:
        Command(LOWORD(w), HIWORD(w));
        return 0;
    case WM_NOTIFY:
        return Notify(*reinterpret_cast<const NMHDR*>(l));
    // Static labels are drawn on the button face, the panels' colour.
    case WM_CTLCOLORSTATIC: {
        auto device = reinterpret_cast<HDC>(w);
        ::SetBkColor(device, ::GetSysColor(COLOR_BTNFACE));
        ::SetTextColor(device, ::GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    // WM_CLOSE never reaches DefWindowProc, so the window is not destroyed here; CloseRequest
    // decides whether the program quits.
    case WM_CLOSE:
        CloseRequest();
        return 0;
    case kCloseSoonMessage:
        Close();
        return 0;
    case WM_QUERYENDSESSION:
        return QueryEndSession();
    case WM_ENDSESSION:
        // When w is FALSE the session goes on and nothing happens.
        if (w != FALSE) {
            // The session ends: the rules were saved when it asked; the process goes soon.
            TApplication::Get().Quit();
        }
        return 0;
    case WM_DPICHANGED: {
        // HIWORD(w) is the new dpi. ApplyDpi runs before the move, so the WM_SIZE it causes lays
        // out with the new figures.
        ApplyDpi(HIWORD(w));
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

void TForm1Window::Command(int id, int code) {
    // With five buttons the ids 120 to 124 are accepted; other notifications from them are
    // ignored.
    if (id >= kSpeedButtonBase && id < kSpeedButtonBase + static_cast<int>(kToolbar.size())) {
        if (code == BN_CLICKED) {
            Form.Run(kToolbar[static_cast<std::size_t>(id - kSpeedButtonBase)].Click);
        }
        return;
    }
    if (id == kButton1 && code == BN_CLICKED) {
        Form.ClickButton1();
    }
}

LRESULT TForm1Window::Notify(const NMHDR& notice) {
    if (notice.hwndFrom == FListView1 && notice.code == LVN_GETDISPINFOW) {
        // The list view reads pszText back from this structure. The pointer into FRows stays valid
        // until FRows changes.
        auto& shown = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(notice));
        const auto row = static_cast<std::size_t>(shown.item.iItem);
        // A row beyond FRows, or a request without LVIF_TEXT, leaves the item as it was.
        if ((shown.item.mask & LVIF_TEXT) != 0 && row < FRows.size()) {
            shown.item.pszText = FRows[row].data();
        }
    }
    return 0;
}

void TForm1Window::CloseRequest() {
    // The window system's close (the close box, Alt+F4, the taskbar's Close) as against the
    // program's own (its Exit button and menu item).
    if (Form.CloseQuery(!FProgramClose)) {
        TApplication::Get().Quit();
    }
}

BOOL TForm1Window::QueryEndSession() {
    // The session may end unless SessionEnds returns false.
    bool ends = true;
    Form.Guarded([this, &ends] {
        const bool asks = Form.SessionWouldAsk();
        // The block reason is shown only while the program may ask the user, and is removed
        // afterwards.
        if (asks) {
            // Windows tells the user why the program holds the session's end.
            ::ShutdownBlockReasonCreate(FHandle, WideOfUtf8(kAppTitle).c_str());
        }
        ends = Form.SessionEnds(true);
        if (asks) {
            ::ShutdownBlockReasonDestroy(FHandle);
        }
    });
    return ends ? TRUE : FALSE;
}

// ---- TForm1Skin --------------------------------------------------------------------------

std::string TForm1Window::RuleFieldText(int editNumber) const {
    // The edit's text is converted only when it differs from the last converted text or was never
    // converted, so repeated reads of an unchanged field reuse FRuleBytes.
    const std::size_t i = RuleFieldIndex(editNumber);
    std::wstring text = WindowText(FEdits[i]);
    if (!FRuleConverted[i] || text != FRuleSource[i]) {
        FRuleBytes[i] = CodePageOfWide(text);
        FRuleSource[i] = std::move(text);
        FRuleConverted[i] = true;
    }
    return FRuleBytes[i];
}

// The cache is not touched here; the next RuleFieldText sees the changed text and converts it
// again.
void TForm1Window::SetRuleFieldText(int editNumber, const std::string& text) {
    ::SetWindowTextW(Edit(editNumber), WideOfCodePage(text).c_str());
}

// The temporary wide string lives until the end of the full expression, so it outlives the
// synchronous SendMessageW.
void TForm1Window::SetStatusPanel(int panel, std::string_view text) {
    ::SendMessageW(FStatusBar1, SB_SETTEXTW, static_cast<WPARAM>(panel),
                   reinterpret_cast<LPARAM>(WideOfUtf8(text).c_str()));
}

void TForm1Window::SetProgressLine(std::string_view label, std::string_view path) {
    const std::wstring text = WideOfUtf8(label) + WideOfPath(path);
    ::SendMessageW(FStatusBar2, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TForm1Window::ClearResultRows() {
    FRows.clear();
    ListView_SetItemCountEx(FListView1, 0, 0);
}

// The list holds no text of its own, only a count; Notify supplies rows from FRows. The flags keep
// the view's repaint and scroll position while rows are added.
void TForm1Window::AddResultRow(const std::string& path) {
    FRows.push_back(WideOfPath(path));
    ListView_SetItemCountEx(FListView1, static_cast<int>(FRows.size()),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void TForm1Window::ShowLastResultRow() {
    if (!FRows.empty()) {
        // The last row's index is the count minus one; the list scrolls only as far as needed to
        // show it.
        ListView_EnsureVisible(FListView1, static_cast<int>(FRows.size()) - 1, FALSE);
    }
}

// The item is found by command id, as BuildTrayMenu gave it.
void TForm1Window::EnableN17(bool enabled) {
    ::EnableMenuItem(FPopupMenu, static_cast<UINT>(MenuId("N17")),
                     MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TForm1Window::EnableN18(bool enabled) {
    ::EnableMenuItem(FPopupMenu, static_cast<UINT>(MenuId("N18")),
                     MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// False when there is no tray icon or it has not been shown.
bool TForm1Window::NotificationAreaExists() const {
    return FTrayIcon != nullptr && FTrayIcon->Shown();
}

void TForm1Window::ShowWindow() {
    ::ShowWindow(FHandle, SW_SHOW);
}

void TForm1Window::HideWindow() {
    ::ShowWindow(FHandle, SW_HIDE);
}

void TForm1Window::ShowTaskbarButton(bool) {
    // The main window carries the program's taskbar button itself: hiding the window takes the
    // button away, showing it brings it back.
}

void TForm1Window::RestoreApplication() {
    if (::IsIconic(FHandle)) {
        ::ShowWindow(FHandle, SW_RESTORE);
    }
}

void TForm1Window::BringToFront() {
    // A modal window open over the main window comes with it, in front.
    HWND front = ::GetLastActivePopup(FHandle);
    if (front == nullptr || !::IsWindowVisible(front)) {
        front = FHandle;
    }
    ::SetForegroundWindow(front);
}

void TForm1Window::SetHintColour(TColour colour) {
    // The colour is stored even when the list has no tooltip window.
    FHintColour = colour;
    // The tooltips the program's controls show: the result list's.
    if (HWND tips = ListView_GetToolTips(FListView1)) {
        ::SetWindowTheme(tips, L"", L""); // a themed tooltip keeps the theme's colour
        ::SendMessageW(tips, TTM_SETTIPBKCOLOR, RGB(colour.Red, colour.Green, colour.Blue), 0);
    }
}

TQuestionAnswer TForm1Window::AskQuestion(std::string_view text) {
    return TConfirmBox::Ask(TApplication::Get().ModalOwner(), WideOfUtf8(text));
}

void TForm1Window::CloseQuestions() {
    TConfirmBox::CloseAll();
}

void TForm1Window::ShowError(const std::string& message) {
    ShowErrorBox(TApplication::Get().ModalOwner(), WideOfPath(message));
}

bool TForm1Window::SelectDirectory(std::string& directory) {
    return FSelectDirDlg.Execute(TApplication::Get().ModalOwner(), directory);
}

std::string TForm1Window::SaveFileName() {
    return FSaveDlg.Execute(TApplication::Get().ModalOwner());
}

void TForm1Window::OpenLink(std::string_view verb, std::string_view target) {
    // Whether anything opened is not looked at.
    ::ShellExecuteW(FHandle, WideOfUtf8(verb).c_str(), WideOfUtf8(target).c_str(), L"", L"",
                    SW_SHOW);
}

void TForm1Window::Close() {
    // FProgramClose is true only while the synchronous WM_CLOSE is handled, so CloseRequest passes
    // false to CloseQuery. Restoring the former value afterwards keeps a nested call from clearing
    // an outer one's flag.
    const bool former = FProgramClose;
    FProgramClose = true;
    ::SendMessageW(FHandle, WM_CLOSE, 0, 0);
    FProgramClose = former;
}

// The message is handled by WindowProc, which calls Close once the current event is done.
void TForm1Window::CloseSoon() {
    ::PostMessageW(FHandle, kCloseSoonMessage, 0, 0);
}

void TForm1Window::ProcessMessages() {
    TApplication::Get().ProcessMessages();
}

void TForm1Window::WatchForUserInput() {
    TApplication::Get().WatchForUserInput();
}
