#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/JournalFormat.h"
#include "platform/FileHandle.h"
#include "platform/SystemError.h"

// Appends records to an open journal file. A record stands whole once Append answers true: a
// kill loses nothing of it. Short notes (a write ended, nothing was changed) need not stand
// before anything else does: they wait, and go to the file with the next record or the end,
// so that they cost no write each. May be used from several threads at once.
class TJournalAppender {
public:
    TJournalAppender() = default;
    // Appends to file from end on.
    TJournalAppender(TFileHandle file, std::uint64_t end) : FFile(std::move(file)), FEnd(end) {}
    // The same for an appender made without a file, before any other thread uses it.
    void Start(TFileHandle file, std::uint64_t end) {
        FFile = std::move(file);
        FEnd = end;
    }

    bool Valid() const { return FFile.Valid(); }

    struct TOutgoing {
        TRecordType Type;
        std::uint32_t Number;
        std::string_view Fields;
        std::string_view Content;
    };
    // Appends the records, after the notes that wait, in one write; the failure, if it fails:
    // then nothing of them stands, and the notes still wait.
    TSystemError Append(const std::vector<TOutgoing>& records);
    // A note that waits for the next write.
    void AddNote(TRecordType type, std::uint32_t number, std::string_view fields);
    // Writes the notes that wait, and gives back the room taken ahead; the file stays open.
    TSystemError Finish();

private:
    std::mutex FLock; // the file and its end
    TFileHandle FFile;
    std::uint64_t FEnd = 0;
    std::uint64_t FAllocated = 0;
    // Under a lock of its own, so that a note waits for no other thread's write (FLock first
    // when both are held).
    std::mutex FNotesLock;
    std::string FNotes;
};
