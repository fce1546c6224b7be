#include "cli/ShellQuote.h"

#include <vector>

#include "platform/PathText.h"
#include "platform/Terminal.h"

namespace {

// How a piece of the text (one character, or one byte that is none) must be written.
enum class TPieceKind {
    Plain,       // as it is, with or without quotes around the text
    Special,     // as it is, but only inside quotes
    SingleQuote, // "'"
    Escape,      // as a $'...' escape
};

struct TPiece {
    std::string_view Bytes;
    TPieceKind Kind;
    // Whether the piece reads the same inside double quotes as inside single ones.
    bool DoubleQuoteSafe;
};

TPiece AsciiPiece(std::string_view text, std::size_t pos) {
    const std::string_view bytes = text.substr(pos, 1);
    const char c = text[pos];
    switch (c) {
    case '\'':
        return {bytes, TPieceKind::SingleQuote, true};
    case '#':
    case '~':
        return {bytes, pos == 0 ? TPieceKind::Special : TPieceKind::Plain, pos == 0};
    case '{':
    case '}':
        return {bytes, text.size() == 1 ? TPieceKind::Special : TPieceKind::Plain,
                text.size() == 1};
    case ' ':
        return {bytes, TPieceKind::Special, true};
    case '!':
    case '"':
    case '$':
    case '&':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '\\':
        // Where it separates names (Windows), a path's own: nothing to the shell there.
        if (IsPathSeparator(c)) {
            return {bytes, TPieceKind::Plain, true};
        }
        return {bytes, TPieceKind::Special, false};
    case '[':
    case '^':
    case '`':
    case '|':
        return {bytes, TPieceKind::Special, false};
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        return {bytes, TPieceKind::Escape, false};
    }
    return {bytes, TPieceKind::Plain, true};
}

bool IsPlainAscii(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (static_cast<unsigned char>(text[pos]) >= 0x80 ||
            AsciiPiece(text, pos).Kind != TPieceKind::Plain) {
            return false;
        }
    }
    return !text.empty();
}

std::vector<TPiece> Pieces(std::string_view text) {
    std::vector<TPiece> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            pieces.push_back(AsciiPiece(text, pos));
            ++pos;
            continue;
        }
        char32_t character = 0;
        const std::size_t length = TerminalCharacter(text.substr(pos), character);
        if (length == 0) {
            // Not a character of the locale: this byte alone, escaped.
            pieces.push_back({text.substr(pos, 1), TPieceKind::Escape, false});
            ++pos;
            continue;
        }
        const bool printable = IsPrintable(character);
        if (printable) {
            pieces.push_back({text.substr(pos, length), TPieceKind::Plain, true});
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                pieces.push_back({text.substr(pos + i, 1), TPieceKind::Escape, false});
            }
        }
        pos += length;
    }
    return pieces;
}

void AppendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\v':
        out += "\\v";
        return;
    default:
        out += '\\';
        out += static_cast<char>('0' + ((byte >> 6) & 7));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

} // namespace

std::string ShellEscaped(std::string_view text) {
    // Most paths are plain ASCII and need no pieces.
    if (IsPlainAscii(text)) {
        return std::string(text);
    }
    const std::vector<TPiece> pieces = Pieces(text);
    bool needsQuotes = text.empty();
    bool hasEscape = false;
    bool hasSingleQuote = false;
    bool doubleQuoteSafe = true;
    for (const TPiece& piece : pieces) {
        needsQuotes = needsQuotes || piece.Kind != TPieceKind::Plain;
        hasEscape = hasEscape || piece.Kind == TPieceKind::Escape;
        hasSingleQuote = hasSingleQuote || piece.Kind == TPieceKind::SingleQuote;
        doubleQuoteSafe = doubleQuoteSafe && piece.DoubleQuoteSafe;
    }
    if (!needsQuotes) {
        return std::string(text);
    }
    // A single quote among nothing that double quotes would change: the shorter "a'b".
    if (hasSingleQuote && !hasEscape && doubleQuoteSafe) {
        // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `"\"" + std::string`.
        std::string quoted = "\"";
        quoted += text;
        quoted += '"';
        return quoted;
    }
    std::string out = "'";
    bool inEscape = false; // inside a $'...' run, which a plain piece must close first
    for (const TPiece& piece : pieces) {
        if (piece.Kind == TPieceKind::Escape) {
            if (!inEscape) {
                out += "'$'";
                inEscape = true;
            }
            AppendEscape(out, static_cast<unsigned char>(piece.Bytes[0]));
            continue;
        }
        if (inEscape) {
            out += "''";
            inEscape = false;
        }
        if (piece.Kind == TPieceKind::SingleQuote) {
            out += "'\\''";
        } else {
            out += piece.Bytes;
        }
    }
    out += "'";
    return out;
}

std::string ShellEscapedText(std::string_view text) {
    std::string out;
    for (const TPiece& piece : Pieces(text)) {
        if (piece.Kind == TPieceKind::Escape) {
            AppendEscape(out, static_cast<unsigned char>(piece.Bytes[0]));
        } else {
            out += piece.Bytes;
        }
    }
    return out;
}
