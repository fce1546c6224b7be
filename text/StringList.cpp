/*
 * Loads a file's bytes whole, cuts them at the first NUL, and splits what remains into line views
 * only when LineCount, LineView, GetLine, PutLine or Text first asks for them. A replaced line's
 * string lives in FOwned, and its view takes the place of the old one in FLines. AdoptText swaps
 * in a whole new text and keeps FLoaded as the former content. Saving writes the adopted bytes as
 * they stand, or else the lines joined with CR LF.
 */
#include "text/StringList.h"

#include <climits>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

void TStringList::ClearLines() {
    FLines.clear();
    FOwned.clear();
    FLoaded = {};
    FTextLength = 0;
    FHeldNul = false;
    FAdopted = false;
    FAdoptedText = std::string();
    // An empty text has no lines, so the list counts as already split.
    FSplit = true;
}

void TStringList::LoadLines(const std::string& path) {
    // The file is read before anything is cleared, so a failed read raises and leaves the former
    // lines in place.
    TFileContent content = ReadWholeFile(path);
    ClearLines();
    FLoaded = std::move(content);
    Index();
}

void TStringList::LoadLinesAt(const TFileHandle& directory, const std::string& name,
                              const std::string& path, TEntryKind kind,
                              std::shared_ptr<const TFileHandle> directoryHandle,
                              const TReadAdmission* admission) {
    TFileContent content =
        ReadWholeFileAt(directory, name, path, kind, std::move(directoryHandle), admission);
    ClearLines();
    FLoaded = std::move(content);
    Index();
}

void TStringList::LoadBytes(std::string bytes) {
    ClearLines();
    FLoaded.Bytes = std::move(bytes);
    Index();
}

void TStringList::Index() {
    const void* nul = std::memchr(FLoaded.Bytes.data(), '\0', FLoaded.Bytes.size());
    // For example, bytes "ab\0cd" give FHeldNul true and FTextLength 2, so the lines come from
    // "ab" only.
    FHeldNul = nul != nullptr;
    FTextLength =
        FHeldNul ? static_cast<std::size_t>(static_cast<const char*>(nul) - FLoaded.Bytes.data())
                 : FLoaded.Bytes.size();
    // Splitting waits for the first line access; only an empty text starts as split.
    FSplit = FTextLength == 0;
}

std::string_view TStringList::LoadedText() const {
    return std::string_view(FLoaded.Bytes).substr(0, FTextLength);
}

std::string_view TStringList::Base() const {
    return FAdopted ? std::string_view(FAdoptedText) : LoadedText();
}

void TStringList::AdoptText(std::string text) {
    // FLoaded is left alone, so it stays the file's former content for SaveLines.
    FLines.clear();
    FOwned.clear();
    FAdoptedText = std::move(text);
    FAdopted = true;
    FSplit = FAdoptedText.empty();
}

void TStringList::Split() const {
    if (FSplit) {
        return;
    }
    FSplit = true;
    const std::string_view base = Base();
    const char* p = base.data();
    const char* const end = p + base.size();
    FLines.clear();
    // Each CR, LF or CR LF ends one line, and a final line end adds no empty line. For example,
    // "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and "".
    while (p < end) {
        const char* start = p;
        while (p < end && *p != '\n' && *p != '\r') {
            ++p;
        }
        FLines.emplace_back(start, static_cast<std::size_t>(p - start));
        if (p < end && *p == '\r') {
            ++p;
        }
        if (p < end && *p == '\n') {
            ++p;
        }
    }
    if (FLines.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw EStreamError("The list cannot hold more than 2147483647 lines");
    }
}

std::int32_t TStringList::LineCount() const {
    Split();
    return static_cast<std::int32_t>(FLines.size());
}

void TStringList::CheckIndex(std::int32_t index) const {
    Split();
    if (index < 0 || static_cast<std::size_t>(index) >= FLines.size()) {
        throw EStringListError(index);
    }
}

std::string_view TStringList::LineView(std::int32_t index) const {
    CheckIndex(index);
    return FLines[static_cast<std::size_t>(index)];
}

std::string TStringList::GetLine(std::int32_t index) const {
    return std::string(LineView(index));
}

void TStringList::PutLine(std::int32_t index, std::string text) {
    CheckIndex(index);
    // A deque keeps its strings in place when more are appended, so views into earlier
    // replacements stay valid.
    FLines[static_cast<std::size_t>(index)] = FOwned.emplace_back(std::move(text));
}

std::string TStringList::Text() const {
    if (FAdopted && FOwned.empty()) {
        return FAdoptedText;
    }
    Split();
    std::size_t size = 0;
    for (std::string_view line : FLines) {
        // Each line takes 2 more bytes for its CR LF, so the reserve is exact.
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (std::string_view line : FLines) {
        text.append(line);
        text.append("\r\n", 2);
    }
    return text;
}

std::string_view TStringList::TextToSave(std::string& scratch) const {
    if (FAdopted && FOwned.empty()) {
        return FAdoptedText; // already the bytes to write
    }
    scratch = Text();
    return scratch;
}

TFileStamp TStringList::SaveLines(const std::string& path) const {
    std::string scratch;
    // This is the same test as LoadedFromFile: only a list read from a file hands its loaded
    // content to WriteFileSafely.
    return WriteFileSafely(path, TextToSave(scratch), FLoaded.Stamp.Size >= 0 ? &FLoaded : nullptr);
}
