#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "platform/CodePage.h"

// Texts cross between Qt's strings and the user's code page here, and only at the windows'
// edge: field texts going in, paths, messages and stored values coming out. A character the
// target cannot hold becomes "?".
QString FromCodePage(std::string_view bytes, const TCodePage& codePage = TCodePage::FromLocale());
std::string ToCodePage(const QString& text, const TCodePage& codePage = TCodePage::FromLocale());
