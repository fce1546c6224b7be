#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileHandle.h"
#include "platform/FileStamp.h"

// How a batch's journal is laid out on disk: a sequence of records, each checked on its own,
// so that a journal cut short or damaged in one place still yields every other record whole.
//
// A record: the magic "ZRJ2", its type (one byte), its number, the length of its fields and of
// its content, the fields, a checksum of all of these, the content and a checksum of the
// content. A damaged content leaves the record's fields (and so the file it names) known; a
// damaged header or fields are skipped to the next record that checks out.
//
// Records of files are numbered from 1 in the order they were appended; every other record
// names the file record it is about by that number (a rule set, by its own).

enum class TRecordType : char {
    Before = 'B',     // a file's former content, before its first byte changes
    Exchanged = 'R',  // the file that a write is about to put in the file's place
    Written = 'W',    // the write ended, the file as it stands now
    NotWritten = 'N', // nothing was changed after all (refused, or put back whole)
    Damaged = 'D',    // a write failed and the former content could not be put back
    Rules = 'S',      // the rules the following files were written with
    UndoBegun = 'U',  // an undo is about to put the former content back
    UndoDone = 'V',   // the undo put it back
};

inline constexpr std::size_t kRecordHeadSize = 4 + 1 + 4 + 4 + 8;
inline constexpr std::size_t kRecordChecksumSize = 4;
// What a record's fields may take: a path and a few numbers, or a rule set.
inline constexpr std::uint32_t kMaxFieldsSize = 1u << 20;

// A record as written: what comes before its content, and what after.
struct TEncodedRecord {
    std::string Head; // header, fields and their checksum
    std::string Tail; // the content's checksum
};

TEncodedRecord EncodeRecord(TRecordType type, std::uint32_t number, std::string_view fields,
                            std::string_view content);

// The same appended to out whole, for a record without content.
void AppendRecord(std::string& out, TRecordType type, std::uint32_t number,
                  std::string_view fields);

// One record found in a journal: its fields, and where its content lies.
struct TFoundRecord {
    TRecordType Type = TRecordType::Before;
    std::uint32_t Number = 0;
    std::string Fields;
    std::uint64_t ContentOffset = 0;
    std::uint64_t ContentLength = 0;
    // Whether the content's checksum was checked and found wrong.
    bool ContentDamaged = false;
};

// Reads the records of a journal one after the other. A stretch that does not check out is
// skipped to the next record that does, and counted as damaged.
class TRecordScanner {
public:
    // The journal open as fd, size bytes long. checkContents: each record's content is read
    // and checked too (else only its fields are).
    TRecordScanner(const TFileHandle& journal, std::uint64_t size, bool checkContents)
        : FJournal(journal), FSize(size), FCheckContents(checkContents) {}

    bool Next(TFoundRecord& record);
    // Bytes that were skipped because they did not check out.
    std::uint64_t DamagedBytes() const { return FDamaged; }
    // Whether the journal ends in a record begun and not finished (a batch cut short while
    // appending writes nothing more).
    bool EndsCutShort() const { return FCutShort; }

private:
    // The record at offset, if it checks out; its whole length in length.
    bool RecordAt(std::uint64_t offset, TFoundRecord& record, std::uint64_t& length, bool& pastEnd);
    bool ContentChecksumMatches(std::uint64_t offset, std::uint64_t length, std::uint32_t sum);

    const TFileHandle& FJournal;
    std::uint64_t FSize;
    bool FCheckContents;
    std::uint64_t FAt = 0;
    std::uint64_t FDamaged = 0;
    bool FCutShort = false;
};

// ---- fields ------------------------------------------------------------------------------

// A file's record: where the file lay (its path, and how much of the path is the directory
// the walk started from), what it was, and what the write will make of it.
struct TBeforeFields {
    std::string Path;
    std::uint32_t RootLength = 0;
    // Which directory that was (device and inode): an undo finds the same one, or none.
    TFileStamp Root;
    TFileStamp Before;
    std::uint32_t Mode = 0;
    std::uint32_t Uid = 0;
    std::uint32_t Gid = 0;
    std::uint64_t NewSize = 0;
    std::uint32_t NewChecksum = 0;
    std::uint32_t RuleSet = 0; // 0: the rules of the batch's index
};

std::string EncodeBefore(const TBeforeFields& fields);
std::optional<TBeforeFields> DecodeBefore(std::string_view fields);

// A stamp (Written, Damaged), or a file's identity (Exchanged: device and inode only).
std::string EncodeStamp(const TFileStamp& stamp);
std::optional<TFileStamp> DecodeStamp(std::string_view fields);

// A rule set's fields are its text, as the index keeps rules (JournalIndex.h); its record's
// number is the rule set's own.
