/*
 * Turns the text of a gettext PO file into a map from each message key to its translation, and
 * keeps one such map for the built-in Chinese catalogue. ParseCatalogue reads line by line, with
 * QuotedText pulling the unescaped text out of each keyword and continuation line. It gathers an
 * entry's context, id and translation until a blank line or the next msgctxt or msgid closes it.
 */
#include "cli/Catalogue.h"

#include <vector>

// The text of po/zh_CN.po, compiled in by the build.
extern const char kChinesePo[];

namespace {

// The C string of one PO line's quoted text, escapes undone; false for a line that is none.
bool QuotedText(std::string_view line, std::string& text) {
    // Taking the first and last quote keeps escaped quotes inside the text; a line with one quote
    // or none gives false.
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (open == std::string_view::npos || close == open) {
        return false;
    }
    text.clear();
    for (std::size_t i = open + 1; i < close; ++i) {
        // A backslash just before the closing quote is kept as it stands, so the closing quote is
        // never read as an escape.
        if (line[i] != '\\' || i + 1 == close) {
            text.push_back(line[i]);
            continue;
        }
        // Any other escaped character loses only its backslash: \" gives a quote.
        switch (const char next = line[++i]) {
        case 'n':
            text.push_back('\n');
            break;
        case 't':
            text.push_back('\t');
            break;
        default:
            text.push_back(next);
        }
    }
    return true;
}

} // namespace

std::map<std::string, std::string, std::less<>> ParseCatalogue(std::string_view po) {
    std::map<std::string, std::string, std::less<>> catalogue;
    std::string context;
    std::string id;
    std::string translation;
    // The string that continuation lines append to; null before the first keyword line, so stray
    // quoted lines are dropped.
    std::string* current = nullptr;
    bool fuzzy = false;
    auto finish = [&] {
        if (!id.empty() && !translation.empty() && !fuzzy) {
            // For example, msgctxt "menu" with msgid "Open" is keyed as menu, then '\x04', then
            // Open.
            catalogue[context.empty() ? id : context + kContextEnd + id] = translation;
        }
        context.clear();
        id.clear();
        translation.clear();
        current = nullptr;
        fuzzy = false;
    };
    std::size_t start = 0;
    // With the break below, a last line without a line break is still read; a text ending in '\n'
    // gives one empty line, then stops.
    while (start <= po.size()) {
        std::size_t end = po.find('\n', start);
        end = end == std::string_view::npos ? po.size() : end;
        std::string_view line = po.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string text;
        if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) {
            fuzzy = true;
        } else if (line.starts_with("msgctxt ")) {
            // Its "#, fuzzy" line comes before this msgctxt, so the flag belongs to the new entry
            // and survives finish().
            if (current == &translation) {
                const bool wasFuzzy = fuzzy;
                finish();
                fuzzy = wasFuzzy;
            }
            QuotedText(line, context);
            current = &context;
        } else if (line.starts_with("msgid ")) {
            if (current == &translation) {
                const bool wasFuzzy = fuzzy;
                finish();
                fuzzy = wasFuzzy;
            }
            QuotedText(line, id);
            current = &id;
        } else if (line.starts_with("msgstr ")) {
            QuotedText(line, translation);
            current = &translation;
        } else if (line.starts_with('"') && current != nullptr && QuotedText(line, text)) {
            *current += text;
        } else if (line.empty() && current == &translation) {
            finish();
        }
        if (end == po.size()) {
            break;
        }
    }
    finish();
    return catalogue;
}

const std::map<std::string, std::string, std::less<>>& ChineseCatalogue() {
    // Parsed on the first call only; later calls return the same map.
    static const auto catalogue = ParseCatalogue(kChinesePo);
    return catalogue;
}
