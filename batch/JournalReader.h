#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/JournalIndex.h"
#include "batch/JournalStore.h"
#include "platform/FileStamp.h"

// One file as the journal holds it.
struct TJournalEntry {
    std::uint32_t Number = 0;
    std::string Path;
    // How much of Path is the directory the walk started from.
    std::size_t RootLength = 0;
    TFileStamp Root;
    TFileStamp Before;
    std::uint32_t Mode = 0;
    std::uint32_t Uid = 0;
    std::uint64_t NewSize = 0;
    std::uint32_t NewChecksum = 0;
    // The rule set the file was written with (0: the index's).
    std::uint32_t RuleSet = 0;
    // Where the former content lies in the journal; whether it failed its check.
    std::uint64_t ContentOffset = 0;
    std::uint64_t ContentLength = 0;
    bool ContentDamaged = false;

    enum class TState {
        Begun,      // the write began (or was about to), and no word of its end stands
        Written,    // written: After tells what the file was then
        NotWritten, // nothing of it changed after all
        Damaged,    // left neither old nor new by a failed write: After tells how it stood
    };
    TState State = TState::Begun;
    TFileStamp After;
    // The new file a write put (or was about to put) in the file's place, where it did.
    std::optional<TFileStamp> Exchanged;
    // An undo began to put the former content back, and whether it finished; the new file it
    // put in place, where it did so.
    bool UndoBegun = false;
    bool UndoDone = false;
    std::optional<TFileStamp> UndoExchanged;
};

// A batch's journal as read: its files in the order they were recorded, the rule sets
// recorded along the way, and what could not be read.
struct TJournalReading {
    std::vector<TJournalEntry> Entries;
    std::map<std::uint32_t, TRecordedRules> RuleSets;
    // Records of files that are missing (damaged, or cut off), by number, where their number
    // tells they existed.
    std::vector<std::uint32_t> Missing;
    // Bytes that did not check out.
    std::uint64_t DamagedBytes = 0;
};

// Reads the journal of batch index from store. With checkContents every former content is
// checked too. Raises EFOpenError when it cannot be read at all. Records missing are those the
// numbering, or the index's count of records, tells of.
TJournalReading ReadJournal(const TJournalStore& store, const TBatchIndex& index,
                            bool checkContents);

// The former content of entry, read from the journal of batch id. Raises EFOpenError.
std::string FormerContent(const TJournalStore& store, const std::string& id,
                          const TJournalEntry& entry);
