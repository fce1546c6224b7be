#pragma once

#include "platform/CodePage.h"

// The code pages the tests name, made once.
inline const TCodePage& Utf8() {
    static const TCodePage page("UTF-8");
    return page;
}

inline const TCodePage& Gb2312() {
    static const TCodePage page("GB2312");
    return page;
}
