#pragma once

#include <cstdio>
#include <string>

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

// Whether the system knows the code page of that name: Wine 8, for one, has no GB18030 (54936).
// Where it does not, a test passes over what needs it, and says so.
inline bool SystemKnowsCodePage(const std::string& name) {
    if (CodePageSupport(name) != TCodePageSupport::Unknown) {
        return true;
    }
    std::printf("the system knows no code page %s: what needs it is passed over\n", name.c_str());
    return false;
}

// Whether the system's GB2312 is GB2312 itself (iconv's; Windows' code page 20936), not the GBK
// that holds it: Wine 8 has no 20936, and there a GBK character is one of "GB2312" too.
inline bool SystemHasGb2312Itself() {
    static const bool itself = [] {
        const bool strict = CodePageSupport("GB2312") != TCodePageSupport::Unknown &&
                            TCodePage("GB2312").ToUtf8("\x81\x40") == "?";
        if (!strict) {
            std::printf("the system's GB2312 is GBK: what needs GB2312 itself is passed over\n");
        }
        return strict;
    }();
    return itself;
}
