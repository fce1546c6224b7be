#pragma once

#include <string_view>

// Whether a file that holds now may be what a write-back of written over former left at some
// moment: not begun, cut short anywhere (in place, from the start, the file not yet cut to
// its new length), done, or cut short again while the former content was being put back.
// Every byte is then a byte of the one or of the other at its place, and the file is as long
// as one of them or in between. A file changed by anyone else since almost never is.
bool MayBeLeftByWriteBack(std::string_view now, std::string_view former, std::string_view written);
