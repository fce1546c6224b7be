#include "batch/JournalAppender.h"

#include <algorithm>

#include "platform/FileWrites.h"

namespace {

// Room is taken for many records at once: appending to blocks already allocated costs less
// than taking each block as it is reached. What is left over is given back at the end.
constexpr std::uint64_t kAllocationChunk = std::uint64_t{16} << 20;

} // namespace

void TJournalAppender::AddNote(TRecordType type, std::uint32_t number, std::string_view fields) {
    const std::lock_guard<std::mutex> locked(FNotesLock);
    AppendRecord(FNotes, type, number, fields);
}

TSystemError TJournalAppender::Append(const std::vector<TOutgoing>& records) {
    const std::lock_guard<std::mutex> locked(FLock);
    std::string notes;
    {
        const std::lock_guard<std::mutex> notesLocked(FNotesLock);
        notes.swap(FNotes);
    }
    std::vector<TEncodedRecord> frames;
    frames.reserve(records.size());
    std::vector<std::string_view> pieces = {notes};
    std::uint64_t size = notes.size();
    for (const TOutgoing& record : records) {
        const TEncodedRecord& frame = frames.emplace_back(
            EncodeRecord(record.Type, record.Number, record.Fields, record.Content));
        pieces.insert(pieces.end(), {frame.Head, record.Content, frame.Tail});
        size += frame.Head.size() + record.Content.size() + frame.Tail.size();
    }
    if (FEnd + size > FAllocated) {
        const std::uint64_t chunk = std::max<std::uint64_t>(size, kAllocationChunk);
        if (!ReserveRoom(FFile, FEnd, chunk)) {
            FAllocated = FEnd + chunk;
        }
    }
    if (const TSystemError error = WriteAllAt(FFile, FEnd, std::move(pieces))) {
        // A record cut short is no record: the journal ends where the last whole one did.
        ResizeFile(FFile, FEnd);
        const std::lock_guard<std::mutex> notesLocked(FNotesLock);
        FNotes.insert(0, notes); // ahead of any taken meanwhile
        return error;
    }
    FEnd += size;
    return {};
}

TSystemError TJournalAppender::Finish() {
    if (!FFile.Valid()) {
        return {};
    }
    const TSystemError written = Append({});
    const std::lock_guard<std::mutex> locked(FLock);
    ResizeFile(FFile, FEnd);
    FAllocated = FEnd;
    return written;
}
