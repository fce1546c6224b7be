#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/WholeFile.h"

// The line list that carries one file's content. A file's bytes become lines at CR, LF or
// CR LF, up to the first NUL; lines become bytes again with CR LF after every line.
//
// The loaded bytes are kept whole: lines are views into them until a line is replaced,
// the list splits the text only when a line is first asked for, and the bytes serve as
// the file's former content should a save fail. A pass over the whole text can hand the
// list its new lines as the very bytes a save writes (AdoptText), split only if asked.
class TStringList {
public:
    void ClearLines();
    // Raises EFOpenError ("Cannot open file %s"); the list is then untouched.
    void LoadLines(const std::string& path);
    // The same for the file name in the open directory, of the kind the listing tells; path is
    // the file's full path, for the error.
    // admission, when given, decides with the file's size whether it is read now.
    void LoadLinesAt(const TFileHandle& directory, const std::string& name, const std::string& path,
                     TEntryKind kind = TEntryKind::Unknown,
                     std::shared_ptr<const TFileHandle> directoryHandle = nullptr,
                     const TReadAdmission* admission = nullptr);
    // Replaces the whole content with the lines of bytes, as LoadLines does with a file's.
    void LoadBytes(std::string bytes);
    std::int32_t LineCount() const;
    // Raise EStringListError ("List index out of bounds (%d)") outside 0 .. count - 1.
    std::string GetLine(std::int32_t index) const;
    void PutLine(std::int32_t index, std::string text);
    // Raises EFCreateError or EWriteError; on failure the file keeps its former content. A
    // list loaded from a file writes into that very file, and only if it has not changed
    // since (EFileChanged). Answers the stamp of the file that holds the lines now.
    TFileStamp SaveLines(const std::string& path) const;

    // A view of a line, valid until the list next changes.
    std::string_view LineView(std::int32_t index) const;
    // The bytes that the lines were split from: everything loaded up to the first NUL.
    std::string_view LoadedText() const;
    // Whether the lines still hold exactly what was loaded (no line replaced since).
    bool Unchanged() const { return !FAdopted && FOwned.empty(); }
    // Replaces every line by those of text, which holds no NUL, as the very bytes SaveLines
    // writes: each line followed by CR LF, as the window's pass leaves them, or (the command
    // line's --keep-line-ends) by its own line end. The loaded bytes stay the file's former
    // content.
    void AdoptText(std::string text);
    // Whether the lines were loaded from a file (LoadLines), and whether that file had none
    // of its write bits set when it was read.
    bool LoadedFromFile() const { return FLoaded.Stamp.Size >= 0; }
    bool LoadedReadOnly() const { return (FLoaded.Mode & 0222) == 0; }
    // The file as it was read (its stamp, why it must not be written back, if so).
    const TFileContent& Loaded() const { return FLoaded; }
    // Whether the loaded content held a NUL byte. Such a file is binary: the list holds
    // only what stood before the NUL, so it must never be written back.
    bool HeldNul() const { return FHeldNul; }
    // The bytes SaveLines writes.
    std::string Text() const;
    // The same without a copy where the list already holds them whole; else built in scratch.
    std::string_view TextToSave(std::string& scratch) const;

private:
    void Index();
    void Split() const;
    void CheckIndex(std::int32_t index) const;

    // The text the lines are split from: the loaded text, or the adopted one.
    std::string_view Base() const;

    TFileContent FLoaded;
    std::size_t FTextLength = 0;
    bool FHeldNul = false;
    bool FAdopted = false;
    std::string FAdoptedText;
    mutable bool FSplit = true;
    mutable std::vector<std::string_view> FLines;
    std::deque<std::string> FOwned;
};
