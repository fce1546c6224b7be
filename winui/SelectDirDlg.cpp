/*
 * A modal directory chooser built at run time from a template without controls: WM_INITDIALOG
 * creates the controls, lays them out for the window's dpi and shows the start directory that
 * Execute stored in FStart. DialogProc sends tree notices to Notify, which fills the name edit and
 * the file list from the selected tree item, and sends drive-list and network-button commands to
 * DriveListChange and NetworkButtonClick. OK checks the typed name, asks before accepting a
 * missing directory and leaves the path in FChosen. After the dialog closes, Execute creates that
 * path if needed.
 */
#include "winui/SelectDirDlg.h"

#include <winnetwk.h>

#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "winui/ConfirmBox.h"
#include "winui/DialogTemplate.h"
#include "winui/Dpi.h"
#include "winui/Fonts.h"
#include "winui/WideText.h"
#include "winui/WindowProc.h"

namespace {

// The same styles go to the template and to OuterSize in LayOut, so the frame is reckoned for the
// style the window really has.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// Control identifiers counting up from 100; kDirList is matched in Notify, and kNetworkButton and
// kDriveList in DialogProc.
enum : int {
    kDirNameLabel = 100,
    kDirEdit,
    kDirLabel,
    kDirList,
    kFileLabel,
    kFileList,
    kDriveLabel,
    kDriveList,
    kNetworkButton,
};

// Places in the design (pixels at 96 dpi, client area 424 x 255); the network button takes
// the third button place, left of the two the OK and Cancel buttons take.
struct TPlace {
    int Id;
    int Left, Top, Width, Height;
};
// LayOut looks these up by identifier, and an entry whose control was never created (the network
// button when NetworkDialogOffered is false) is skipped because GetDlgItem finds nothing; the
// drive list's 200-pixel height is the room for its open dropdown, since a combo box's window
// height covers its list.
constexpr TPlace kPlaces[] = {
    {kDirNameLabel, 8, 6, 408, 16},     {kDirEdit, 8, 22, 408, 22},
    {kDirLabel, 8, 50, 200, 16},        {kDirList, 8, 66, 200, 140},
    {kFileLabel, 216, 50, 200, 16},     {kFileList, 216, 66, 200, 140},
    {kDriveLabel, 8, 210, 163, 16},     {kDriveList, 8, 226, 163, 200},
    {kNetworkButton, 179, 225, 75, 25}, {IDOK, 260, 225, 75, 25},
    {IDCANCEL, 341, 225, 75, 25},
};
// The client size around the places: the right edge 341 + 75 = 416 leaves an 8-pixel margin like
// the left one, and the bottom 225 + 25 = 250 leaves 5.
constexpr int kClientWidth = 424;
constexpr int kClientHeight = 255;

// What the drive list shows for a root: "C:", with the volume's name for a fixed drive.
std::wstring DriveText(const std::wstring& root) {
    // root comes from GetLogicalDriveStringsW in the form C:\; its first two characters give
    // letter and colon, while the volume calls take the whole root with its backslash.
    std::wstring text = root.substr(0, 2);
    if (::GetDriveTypeW(root.c_str()) == DRIVE_FIXED) {
        wchar_t label[MAX_PATH + 1] = {};
        // A failed call or a volume without a name leaves the bare letter, C:; a volume named Data
        // gives C: [Data].
        if (::GetVolumeInformationW(root.c_str(), label, MAX_PATH, nullptr, nullptr, nullptr,
                                    nullptr, 0) &&
            label[0] != L'\0') {
            text += L" [" + std::wstring(label) + L"]";
        }
    }
    return text;
}

// Whether the system offers the network connection dialog: it has a network to connect drives
// from (Wine has none: the dialog answers ERROR_NO_NETWORK there, showing nothing).
bool NetworkDialogOffered() {
    wchar_t name[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    // Any answer but ERROR_NO_NETWORK counts as offered, so other failures still show the button.
    return ::WNetGetProviderNameW(WNNC_NET_LANMAN, name, &size) != ERROR_NO_NETWORK;
}

std::vector<std::wstring> DriveRoots() {
    std::vector<std::wstring> roots;
    std::wstring buffer(512, L'\0');
    // The call answers the length it needs, larger than the buffer when the buffer is too small,
    // or zero on failure; either case gives an empty list.
    const DWORD length =
        ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length > buffer.size()) {
        return roots;
    }
    // The buffer holds NUL-terminated roots one after another and ends with an empty one; each
    // step skips a root and its NUL.
    for (const wchar_t* root = buffer.c_str(); *root != L'\0'; root += wcslen(root) + 1) {
        roots.emplace_back(root);
    }
    return roots;
}

} // namespace

// Defined here, because FFonts is a unique_ptr to TFonts, which the header only declares, and its
// deleter needs the complete type.
TSelectDirDlg::~TSelectDirDlg() = default;

// The previous run's state is reset first; FConfirmed stays false unless OKButtonClick ran, so
// Cancel, the Escape key and the close box all answer false.
bool TSelectDirDlg::Execute(HWND owner, std::string& directory) {
    FStart = directory;
    FChosen.clear();
    FConfirmed = false;
    // The template has no controls, because Create adds them at WM_INITDIALOG; this goes along as
    // the dialog's init parameter.
    const TDialogTemplate dialog(kStyle, kExStyle);
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner,
                              MemberDialogProc<TSelectDirDlg>, reinterpret_cast<LPARAM>(this));
    if (!FConfirmed) {
        return false;
    }
    // Creation happens only after the dialog has closed, so a failure leaves Execute as an
    // exception; an empty FChosen is never created and throws the same way.
    if (FChosen.empty() || (!IsDirectory(FChosen) && !MakeDirectories(FChosen))) {
        throw Exception("Unable to create directory");
    }
    directory = FChosen;
    return true;
}

// Every control starts at zero size with the stock GUI font, and LayOut then gives each its place
// and the font for the dpi; the creation order is also the Tab order.
void TSelectDirDlg::Create(HWND dialog) {
    FHandle = dialog;
    ::SetWindowTextW(dialog, L"选择目录");
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    const RECT none{};
    // In the order the Tab key takes them; each label right before its control, so that its
    // mnemonic leads there.
    CreateControl(dialog, L"STATIC", L"目录名[&N]:", SS_LEFT, kDirNameLabel, none, font);
    FDirEdit.Attach(CreateControl(dialog, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kDirEdit, none,
                                  font, WS_EX_CLIENTEDGE));
    CreateControl(dialog, L"STATIC", L"目录[&D]:", SS_LEFT, kDirLabel, none, font);
    FDirList.Attach(CreateControl(dialog, WC_TREEVIEWW, L"",
                                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                      TVS_SHOWSELALWAYS | WS_TABSTOP,
                                  kDirList, none, font, WS_EX_CLIENTEDGE));
    CreateControl(dialog, L"STATIC", L"文件[&F]: (*.*)", SS_LEFT, kFileLabel, none, font);
    FFileList = CreateControl(dialog, L"LISTBOX", L"",
                              LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_VSCROLL | WS_TABSTOP, kFileList,
                              none, font, WS_EX_CLIENTEDGE);
    CreateControl(dialog, L"STATIC", L"磁盘驱动器[D&]:", SS_LEFT, kDriveLabel, none, font);
    FDriveList = CreateControl(dialog, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                               kDriveList, none, font);
    // Only where the system offers the network connection dialog; its place stays empty else.
    FNetworkButton = nullptr;
    if (NetworkDialogOffered()) {
        FNetworkButton = CreateControl(dialog, L"BUTTON", L"网络[&t]...",
                                       BS_PUSHBUTTON | WS_TABSTOP, kNetworkButton, none, font);
    }
    CreateControl(dialog, L"BUTTON", L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, none, font);
    CreateControl(dialog, L"BUTTON", L"取消", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, none, font);
    ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
}

// Runs at start and again on each dpi change: the fonts are made anew for the dpi, every control
// in kPlaces is scaled from the 96-dpi design, and the window's outer size comes from the scaled
// client size plus the frame for that dpi.
void TSelectDirDlg::LayOut(UINT dpi) {
    const TDpi scale(dpi);
    FFonts = std::make_unique<TFonts>(dpi);
    SetFontOfChildren(FHandle, FFonts->Song());
    for (const TPlace& place : kPlaces) {
        if (HWND control = ::GetDlgItem(FHandle, place.Id)) {
            ::MoveWindow(control, scale(place.Left), scale(place.Top), scale(place.Width),
                         scale(place.Height), TRUE);
        }
    }
    // Only the size changes here; WM_DPICHANGED moves the window on its own.
    const SIZE outer = OuterSize(scale(kClientWidth), scale(kClientHeight), kStyle, kExStyle, dpi);
    ::SetWindowPos(FHandle, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The combo items and FRoots are filled in step, so a combo index is also an index into FRoots,
// which DriveListChange relies on.
void TSelectDirDlg::FillDrives(const std::string& selected) {
    ::SendMessageW(FDriveList, CB_RESETCONTENT, 0, 0);
    FRoots.clear();
    for (const std::wstring& root : DriveRoots()) {
        ::SendMessageW(FDriveList, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(DriveText(root).c_str()));
        FRoots.push_back(PathOfWide(root));
    }
    // A root not among the drives (a share) is listed too.
    std::size_t index = 0;
    // selected is matched by exact text. When it is absent and not empty it is appended, and
    // index, equal to the former count, points at the new item. An empty selected adds nothing, so
    // index then equals the item count and names no item.
    while (index < FRoots.size() && FRoots[index] != selected) {
        ++index;
    }
    if (index == FRoots.size() && !selected.empty()) {
        ::SendMessageW(FDriveList, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(WideOfPath(selected).c_str()));
        FRoots.push_back(selected);
    }
    ::SendMessageW(FDriveList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TSelectDirDlg::SetDirectory(const std::string& directory) {
    // The leading :: picks the global CurrentDirectory, the process's own, over this class's
    // member. The root the tree answers selects the drive. A path that is not an existing
    // directory is put into the edit, so that OK can offer to create it.
    const std::string wanted = CleanPath(::CurrentDirectory(), directory);
    const std::string root = FDirList.ShowDirectory(wanted);
    FillDrives(root);
    if (!IsDirectory(wanted)) {
        FDirEdit.SetBytes(wanted);
    }
}

// The tree's selection, or the process's current directory while nothing is selected;
// OKButtonClick resolves relative text against it, and NetworkButtonClick takes its root.
std::string TSelectDirDlg::CurrentDirectory() const {
    const std::string directory = FDirList.CurrentDirectory();
    return !directory.empty() ? directory : ::CurrentDirectory();
}

// Only files are listed, since the tree shows the subdirectories. Redraw is off while the list
// refills, so a large directory is not repainted once per name; InvalidateRect then paints it
// once.
void TSelectDirDlg::ShowFiles(const std::string& directory) {
    ::SendMessageW(FFileList, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(FFileList, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : ListDirectory(directory).Files) {
        ::SendMessageW(FFileList, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(WideOfPath(name).c_str()));
    }
    ::SendMessageW(FFileList, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(FFileList, nullptr, TRUE);
}

void TSelectDirDlg::OKButtonClick() {
    const std::string text = FDirEdit.Bytes();
    // Relative text is resolved against the tree's directory. Empty text, or text naming no
    // existing directory, needs a Yes, and any other answer returns with the dialog still open.
    const std::string path = text.empty() ? std::string() : CleanPath(CurrentDirectory(), text);
    if (path.empty() || !IsDirectory(path)) {
        if (TConfirmBox::Ask(FHandle, L"指定的目录不存在. 创建吗?") != TQuestionAnswer::Yes) {
            return;
        }
    }
    FChosen = path.empty() ? path : WithoutTrailingSlashes(path);
    // This is the only place FConfirmed is set, which is how Execute tells an OK apart from every
    // other way of closing.
    FConfirmed = true;
    ::EndDialog(FHandle, IDOK);
}

void TSelectDirDlg::DriveListChange() {
    // CB_GETCURSEL answers CB_ERR (-1) when nothing is selected; the bounds check rejects that
    // along with any index past FRoots.
    const LRESULT index = ::SendMessageW(FDriveList, CB_GETCURSEL, 0, 0);
    if (index >= 0 && static_cast<std::size_t>(index) < FRoots.size()) {
        FDirList.ShowRoot(FRoots[static_cast<std::size_t>(index)]);
    }
}

void TSelectDirDlg::NetworkButtonClick() {
    // Only a dialog ended with NO_ERROR refills the list, which then selects the root of the
    // directory shown, so a newly mapped drive joins the list and the tree stays as it was.
    if (::WNetConnectionDialog(FHandle, RESOURCETYPE_DISK) == NO_ERROR) {
        FillDrives(RootOf(CurrentDirectory()));
    }
}

// Only tree notices are handled: an expansion fills a node just before it opens (a collapse does
// nothing), and a new selection writes its path into the edit and lists its files. Answering 0
// lets the tree go on expanding.
LRESULT TSelectDirDlg::Notify(const NMHDR& notice) {
    if (notice.idFrom != kDirList) {
        return 0;
    }
    if (notice.code == TVN_ITEMEXPANDINGW) {
        const auto& expanding = reinterpret_cast<const NMTREEVIEWW&>(notice);
        if (expanding.action & TVE_EXPAND) {
            FDirList.Expanding(expanding.itemNew.hItem);
        }
    } else if (notice.code == TVN_SELCHANGEDW) {
        const auto& changed = reinterpret_cast<const NMTREEVIEWW&>(notice);
        if (changed.itemNew.hItem != nullptr) {
            const std::string path = FDirList.ItemDirectory(changed.itemNew.hItem);
            FDirEdit.SetBytes(path);
            ShowFiles(path);
        }
    }
    return 0;
}

INT_PTR TSelectDirDlg::DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_INITDIALOG:
        Create(dialog);
        LayOut(TDpi::Of(dialog).Dpi());
        SetDirectory(FStart);
        CentreOnScreen(dialog);
        // Typing a path replaces the name shown, as in the system's dialogs.
        ::SetFocus(FDirEdit.Handle());
        ::SendMessageW(FDirEdit.Handle(), EM_SETSEL, 0, -1);
        // FALSE because the focus was set by hand; TRUE would make the system move it to the first
        // tab stop.
        return FALSE;
    case WM_DPICHANGED: {
        LayOut(HIWORD(w));
        // LayOut has already sized the window for the new dpi, so only the suggested position is
        // taken.
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        ::SetWindowPos(dialog, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    // A dialog procedure gives a notice's answer through DWLP_MSGRESULT; its return value only
    // says the message was handled.
    case WM_NOTIFY:
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Notify(*reinterpret_cast<const NMHDR*>(l)));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case IDOK:
            OKButtonClick();
            return TRUE;
        case IDCANCEL:
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kNetworkButton:
            if (HIWORD(w) == BN_CLICKED) {
                NetworkButtonClick();
            }
            return TRUE;
        case kDriveList:
            if (HIWORD(w) == CBN_SELCHANGE) {
                DriveListChange();
            }
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // FALSE leaves every message not handled above to the default dialog processing.
    return FALSE;
}
