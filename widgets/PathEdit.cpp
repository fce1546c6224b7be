/*
 * Keeps the path's original bytes beside the shown text, so that Bytes can rebuild the bytes the
 * user did not change. Bytes cuts the stored bytes into pieces, each ending where MayBeginMatch
 * allows a new character to begin. It keeps each piece whose converted text still appears at the
 * same place in the edited text.
 */
#include "widgets/PathEdit.h"

#include <string_view>

#include <QStringView>

#include "platform/CodePage.h"
#include "widgets/CodePageText.h"

TPathEdit::TPathEdit(const TCodePage& codePage, QWidget* parent)
    : QLineEdit(parent), FCodePage(codePage) {}

void TPathEdit::SetBytes(const std::string& bytes) {
    FBytes = bytes;
    setText(FromCodePage(bytes, FCodePage));
}

std::string TPathEdit::Bytes() const {
    const QString current = text();
    const std::string_view bytes = FBytes;
    // Character by character, as long as the text still shows what the bytes showed.
    std::size_t kept = 0;
    qsizetype shown = 0;
    while (kept < bytes.size()) {
        std::size_t end = kept + 1;
        while (end < bytes.size() && !FCodePage.MayBeginMatch(bytes, end)) {
            ++end;
        }
        const QString piece = FromCodePage(bytes.substr(kept, end - kept), FCodePage);
        // The first piece that no longer matches ends the kept bytes. Everything shown from that
        // point on is converted back from the text into the code page.
        if (!QStringView(current).sliced(shown).startsWith(piece)) {
            break;
        }
        shown += piece.size();
        kept = end;
    }
    return std::string(bytes.substr(0, kept)) + ToCodePage(current.sliced(shown), FCodePage);
}
