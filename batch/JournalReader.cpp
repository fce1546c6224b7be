/*
 * Reads a batch's journal record by record through TRecordScanner and builds one entry per file
 * from that file's Before record. Later notes (written, not written, damaged, exchanged, undo) are
 * applied to the entry with the same file number. Rule-set records are collected by number; set 0
 * is the index's own rules. After the scan, any number from 1 up to the larger of the index's
 * record count and the highest number seen that has no entry is reported missing. FormerContent
 * opens the journal again to read one entry's saved content at its recorded offset.
 */
#include "batch/JournalReader.h"

#include <cstring>

#include "batch/JournalFormat.h"
#include "platform/Exceptions.h"
#include "platform/FileReads.h"
#include "platform/FileAccess.h"

namespace {

TJournalEntry EntryOf(std::uint32_t number, const TBeforeFields& fields,
                      const TFoundRecord& record) {
    // The entry's state stays Begun until a note read later changes it.
    TJournalEntry entry;
    entry.Number = number;
    entry.Path = fields.Path;
    entry.RootLength = fields.RootLength;
    entry.Root = fields.Root;
    entry.Before = fields.Before;
    entry.Mode = fields.Mode;
    entry.Uid = fields.Uid;
    entry.NewSize = fields.NewSize;
    entry.NewChecksum = fields.NewChecksum;
    entry.RuleSet = fields.RuleSet;
    entry.ContentOffset = record.ContentOffset;
    entry.ContentLength = record.ContentLength;
    entry.ContentDamaged = record.ContentDamaged;
    return entry;
}

// Applies a note about file record number to the entries read so far.
void ApplyNote(std::map<std::uint32_t, std::size_t>& byNumber, std::vector<TJournalEntry>& entries,
               const TFoundRecord& record) {
    // Notes are applied in journal order, so a note read before its file's Before record finds no
    // entry and is dropped.
    const auto found = byNumber.find(record.Number);
    if (found == byNumber.end()) {
        return; // about a file whose record is lost: nothing to apply it to
    }
    TJournalEntry& entry = entries[found->second];
    const std::optional<TFileStamp> stamp = DecodeStamp(record.Fields);
    switch (record.Type) {
    case TRecordType::Written:
        // A Written or Damaged note whose stamp cannot be decoded leaves the entry's state as it
        // was.
        if (stamp) {
            entry.State = TJournalEntry::TState::Written;
            entry.After = *stamp;
        }
        break;
    case TRecordType::NotWritten:
        entry.State = TJournalEntry::TState::NotWritten;
        break;
    case TRecordType::Damaged:
        if (stamp) {
            entry.State = TJournalEntry::TState::Damaged;
            entry.After = *stamp;
        }
        break;
    case TRecordType::Exchanged:
        // Until an undo begins, an exchange belongs to the write; after that, it belongs to the
        // undo.
        if (stamp) {
            (entry.UndoBegun ? entry.UndoExchanged : entry.Exchanged) = *stamp;
        }
        break;
    case TRecordType::UndoBegun:
        // A new undo clears the earlier attempt's completion and exchange, so the entry reflects
        // only the latest undo.
        entry.UndoBegun = true;
        entry.UndoDone = false;
        entry.UndoExchanged.reset();
        break;
    case TRecordType::UndoDone:
        entry.UndoDone = true;
        break;
    case TRecordType::Before:
    case TRecordType::Rules:
        break;
    }
}

} // namespace

TJournalReading ReadJournal(const TJournalStore& store, const TBatchIndex& index,
                            bool checkContents) {
    const std::string path = store.JournalPath(index.Id);
    const TFileHandle fd = store.OpenJournal(index.Id, false);
    TFileInfo info;
    if (!fd.Valid() || !InfoOf(fd, info)) {
        const TSystemError error = LastError();
        throw EFOpenError(path, error.Text(), error);
    }
    const auto size = static_cast<std::uint64_t>(info.Stamp.Size);
    TJournalReading reading;
    // Set 0 is seeded from the index, but a Rules record numbered 0 replaces it.
    reading.RuleSets[0] = index.Rules;
    std::map<std::uint32_t, std::size_t> byNumber;
    TRecordScanner scanner(fd, size, checkContents);
    TFoundRecord record;
    std::uint32_t highest = 0;
    while (scanner.Next(record)) {
        if (record.Type == TRecordType::Rules) {
            reading.RuleSets[record.Number] = ParseRuleLines(record.Fields);
            continue;
        }
        if (record.Type != TRecordType::Before) {
            ApplyNote(byNumber, reading.Entries, record);
            continue;
        }
        const std::optional<TBeforeFields> fields = DecodeBefore(record.Fields);
        // The first decodable Before record for a number wins. Number 0 and repeated numbers are
        // skipped.
        if (!fields || record.Number == 0 || byNumber.count(record.Number) != 0) {
            continue;
        }
        byNumber[record.Number] = reading.Entries.size();
        reading.Entries.push_back(EntryOf(record.Number, *fields, record));
        highest = std::max(highest, record.Number);
    }
    reading.DamagedBytes = scanner.DamagedBytes();
    // Files are numbered from 1 without a gap; an ended batch's index tells how many there are.
    const std::uint32_t expected =
        index.Records >= 0 ? static_cast<std::uint32_t>(index.Records) : highest;
    for (std::uint32_t number = 1; number <= std::max(expected, highest); ++number) {
        if (byNumber.count(number) == 0) {
            reading.Missing.push_back(number);
        }
    }
    return reading;
}

std::string FormerContent(const TJournalStore& store, const std::string& id,
                          const TJournalEntry& entry) {
    const TFileHandle fd = store.OpenJournal(id, false);
    // The buffer takes the recorded length, and the read must fill it completely or it fails.
    std::string content(static_cast<std::size_t>(entry.ContentLength), '\0');
    if (!fd.Valid() || !ReadExactlyAt(fd, entry.ContentOffset, content.data(), content.size())) {
        const TSystemError error = LastError();
        throw EFOpenError(store.JournalPath(id), error.Text(), error);
    }
    return content;
}
