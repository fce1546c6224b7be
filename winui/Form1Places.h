#pragma once

#include <array>

#include "rules/RuleLayout.h"

// The main window's figures, in pixels at 96 dpi, as its design gives them.

inline constexpr int kClientWidth = 567;
inline constexpr int kClientHeight = 409;
inline constexpr int kToolbarHeight = 49;     // Panel3
inline constexpr int kRulesPanelHeight = 135; // Panel2
inline constexpr int kStatusBarHeight = 19;   // StatusBar1 and StatusBar2
inline constexpr int kResultColumnWidth = 229;

// The toolbar's buttons, left to right: 73 x 33 at y 8, every 80 pixels from x 8.
inline constexpr int kToolbarButtonLeft = 8;
inline constexpr int kToolbarButtonStep = 80;
inline constexpr int kToolbarButtonTop = 8;
inline constexpr int kToolbarButtonWidth = 73;
inline constexpr int kToolbarButtonHeight = 33;
inline constexpr int kToolbarPictureSize = 16;
inline constexpr int kToolbarSpacing = 4; // between a button's picture and its caption

// The rules panel: four rows 32 pixels apart, fields 20 high from y 6, each label 4 pixels
// lower than its field; three columns: search texts, replacement texts, file-name filters.
inline constexpr int kRuleRowTop = 6;
inline constexpr int kRuleRowStep = 32;
inline constexpr int kRuleFieldHeight = 20;
inline constexpr int kRuleLabelDrop = 4;
inline constexpr int kRuleLabelHeight = 12;
struct TRuleColumn {
    const char* Caption; // followed by the row's number, from 1
    int LabelLeft;
    int FieldLeft;
    int FieldWidth;
};
inline constexpr std::array<TRuleColumn, 3> kRuleColumns = {{
    {"待替换字符", 8, 80, 113},
    {"替换后字符", 200, 272, 113},
    {"文件后缀", 392, 450, 110},
}};
// The filter fields keep their distance from the panel's right edge (the design's panel is 563
// wide inside the main panel's frame).
inline constexpr int kFilterRightMargin = 563 - (450 + 110);

// The field of column col (0 search, 1 replacement, 2 filter) in row row, by edit number.
constexpr int RuleFieldAt(std::size_t row, std::size_t col) {
    return col == 0   ? kPairFields[row].Search
           : col == 1 ? kPairFields[row].Replacement
                      : kFilterFields[row];
}
