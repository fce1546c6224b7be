/*
 * Turns a client-area size into a whole-window size, measuring frame and caption at the given DPI
 * rather than the system's.
 */
#include "winui/Dpi.h"

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    RECT rect{0, 0, width, height};
    ::AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}
