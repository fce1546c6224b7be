#include "cli/Messages.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "cli/Catalogue.h"
#include "platform/CodePage.h"
#include "platform/Terminal.h"
#include "platform/UserLanguage.h"

namespace {

std::mutex gLanguageLock;
std::string gLanguage;

bool SpeaksChinese() {
    const std::lock_guard<std::mutex> locked(gLanguageLock);
    if (gLanguage.empty()) {
        gLanguage = UserLanguage();
    }
    return gLanguage.starts_with("zh_CN") || gLanguage.starts_with("zh_SG") || gLanguage == "zh";
}

std::string Inserted(std::string_view text, std::initializer_list<std::string_view> inserted) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
            text[i + 1] <= '9') {
            const auto which = static_cast<std::size_t>(text[i + 1] - '1');
            if (which < inserted.size()) {
                out += *(inserted.begin() + which);
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The pieces of a text with {1}, {2}, ...: the literal pieces, and between each two the number of
// what is inserted there.
struct TTemplate {
    std::vector<std::string_view> Literals; // one more than Slots
    std::vector<std::size_t> Slots;
};

TTemplate TemplateOf(std::string_view text) {
    TTemplate parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
            parts.Literals.push_back(text.substr(start, i - start));
            parts.Slots.push_back(static_cast<std::size_t>(text[i + 1] - '1'));
            start = i + 3;
            i += 2;
        }
    }
    parts.Literals.push_back(text.substr(start));
    return parts;
}

// What message holds where the template inserts, when message fits it: its literal pieces in
// order, each inserted part as short as it can be, never empty.
std::optional<std::vector<std::string>> Fit(const TTemplate& parts, std::string_view message) {
    if (parts.Slots.empty() || !message.starts_with(parts.Literals.front()) ||
        !message.ends_with(parts.Literals.back())) {
        return std::nullopt;
    }
    std::vector<std::string> inserted(9);
    std::size_t at = parts.Literals.front().size();
    const std::size_t end = message.size() - parts.Literals.back().size();
    if (end < at) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < parts.Slots.size(); ++k) {
        const bool last = k + 1 == parts.Slots.size();
        const std::size_t next =
            last ? end : message.find(parts.Literals[k + 1], at + 1); // at least one byte
        if (next == std::string_view::npos || next > end || next <= at) {
            return std::nullopt;
        }
        inserted[parts.Slots[k]] = std::string(message.substr(at, next - at));
        at = next + (last ? 0 : parts.Literals[k + 1].size());
    }
    return inserted;
}

// The engine's messages in the catalogue (context "engine") that insert something, the most
// specific (the most literal text) first, so that "Cannot keep the journal in {1}: {2}; keep
// it..." is tried before "Cannot keep the journal in {1}: {2}".
struct TTemplateEntry {
    std::string_view English;
    std::string_view Chinese;
    TTemplate Parts;
};

constexpr std::string_view kEngineContext = "engine\x04";

const std::vector<TTemplateEntry>& Templates() {
    static const std::vector<TTemplateEntry> templates = [] {
        std::vector<TTemplateEntry> found;
        for (const auto& [key, chinese] : ChineseCatalogue()) {
            if (!std::string_view(key).starts_with(kEngineContext)) {
                continue;
            }
            const std::string_view english = std::string_view(key).substr(kEngineContext.size());
            TTemplate parts = TemplateOf(english);
            if (!parts.Slots.empty()) {
                found.push_back({english, chinese, std::move(parts)});
            }
        }
        const auto literal = [](const TTemplateEntry& entry) {
            return entry.English.size() - 3 * entry.Parts.Slots.size();
        };
        std::stable_sort(found.begin(), found.end(),
                         [&](const TTemplateEntry& a, const TTemplateEntry& b) {
                             return literal(a) > literal(b);
                         });
        return found;
    }();
    return templates;
}

// message in Chinese (in the terminal's code page) where an engine's message of the catalogue fits
// it whole; each part it inserts of several words translated the same way where one fits (a path or
// a number stays as it is).
std::optional<std::string> EngineTranslation(std::string_view message, int depth) {
    const auto& catalogue = ChineseCatalogue();
    if (const auto found = catalogue.find(std::string(kEngineContext) + std::string(message));
        found != catalogue.end()) {
        return TerminalCodePage().FromUtf8(found->second);
    }
    if (depth > 3) {
        return std::nullopt;
    }
    for (const auto& [english, chinese, parts] : Templates()) {
        if (const auto inserted = Fit(parts, message)) {
            std::vector<std::string> shown;
            for (const std::string& part : *inserted) {
                const auto translated = part.find(' ') != std::string::npos
                                            ? EngineTranslation(part, depth + 1)
                                            : std::nullopt;
                shown.push_back(translated ? *translated : part);
            }
            return Inserted(TerminalCodePage().FromUtf8(std::string(chinese)),
                            {shown[0], shown[1], shown[2], shown[3], shown[4], shown[5], shown[6],
                             shown[7], shown[8]});
        }
    }
    return std::nullopt;
}

// message in Chinese (in the terminal's code page), whole, or part by part as a list that
// the engine joined with ", ".
std::string ChineseOf(std::string_view message) {
    if (const auto whole = EngineTranslation(message, 0)) {
        return *whole;
    }
    std::string joined;
    bool any = false;
    for (std::size_t start = 0; start <= message.size();) {
        std::size_t end = message.find(", ", start);
        end = end == std::string_view::npos ? message.size() : end;
        const std::string_view part = message.substr(start, end - start);
        const auto translated = EngineTranslation(part, 0);
        any = any || translated.has_value();
        joined += (start == 0 ? std::string() : TerminalCodePage().FromUtf8("，")) +
                  (translated ? *translated : std::string(part));
        start = end + 2;
    }
    return any ? joined : std::string(message);
}

} // namespace

std::string Translated(std::string_view message) {
    if (!SpeaksChinese()) {
        return std::string(message);
    }
    // The paths and system words inserted keep their bytes: only the catalogue's text is
    // converted into the terminal's code page.
    return ChineseOf(message);
}

void SpeakLanguage(std::string language) {
    const std::lock_guard<std::mutex> locked(gLanguageLock);
    gLanguage = std::move(language);
}

std::string Text(std::string_view english) {
    return Text(english, {});
}

std::string Text(std::string_view english, std::initializer_list<std::string_view> inserted) {
    if (SpeaksChinese()) {
        const auto& catalogue = ChineseCatalogue();
        if (const auto found = catalogue.find(english); found != catalogue.end()) {
            // The translation is UTF-8; the terminal reads its own code page (the locale's; on
            // Windows UTF-8, which the console is written in UTF-16 from).
            return Inserted(TerminalCodePage().FromUtf8(found->second), inserted);
        }
    }
    return Inserted(english, inserted);
}
