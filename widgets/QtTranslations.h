#pragma once

// Makes the texts that Qt itself supplies (the file dialog, the edit fields' context menu,
// the message boxes' buttons) Simplified Chinese, from Qt's own translations (Debian's
// qt6-translations-l10n). Call once, after the application object exists. Answers whether
// the translations were found.
bool InstallQtTranslations();
