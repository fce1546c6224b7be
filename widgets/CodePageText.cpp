/*
 * Both conversions go through UTF-8: the code page converts bytes to or from UTF-8, and Qt reads
 * or writes UTF-8.
 */
#include "widgets/CodePageText.h"

QString FromCodePage(std::string_view bytes, const TCodePage& codePage) {
    return QString::fromStdString(codePage.ToUtf8(bytes));
}

std::string ToCodePage(const QString& text, const TCodePage& codePage) {
    return codePage.FromUtf8(text.toStdString());
}
