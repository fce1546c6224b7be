#pragma once

#include <array>
#include <string>

// What the main window's design says beyond its controls' places and sizes, the same for every
// skin: its caption, the status bar's panels and the tray menu.

// The window's caption: the title, the maker's home page and instant-messaging number.
std::string MainWindowCaption();

// StatusBar1: the widths of panels 0 to 2 (panel 3 takes the rest of the bar), the label of
// panel 0 and the contact line of panel 3.
inline constexpr std::array<int, 3> kStatusPanelWidths = {39, 60, 180};
inline constexpr char kCountLabel[] = "数量：";
std::string ContactLine();

// The tray menu PopupMenu1, top to bottom; a caption "-" is a separator line.
struct TTrayMenuItem {
    const char* Name;
    const char* Caption;
    bool EnabledAtStart;
};
inline constexpr std::array<TTrayMenuItem, 7> kTrayMenu = {{
    {"N17", "显示主程序(&S)", false},
    {"N18", "最小化显示(&M)", true},
    {"N19", "与我们联系(&L)", true},
    {"N20", "访问Ziridez主页(&V)", true},
    {"N21", "关于本软件(&A)", true},
    {"N22", "-", true},
    {"N23", "退 出(&Exit)", true},
}};
