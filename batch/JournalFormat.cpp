/*
 * Encodes and scans the records of a batch journal. EncodeRecord lays out one record as a head and
 * a tail with the content between them. The head holds the magic, type, number, both lengths, the
 * fields and a CRC-32C; the tail holds the content's checksum. EncodeBefore and EncodeStamp build
 * the fields that go inside. TRecordScanner walks a journal from offset 0, taking each record that
 * checks out through RecordAt and, where one does not, searching forward for the next that does
 * while counting skipped bytes or noting a cut-short end. DecodeBefore and DecodeStamp turn found
 * fields back into values, rejecting any that are short or have bytes left over.
 */
#include "batch/JournalFormat.h"

#include <algorithm>
#include <cstring>

#include "platform/Checksum.h"
#include "platform/FileReads.h"

namespace {

constexpr char kMagic[4] = {'Z', 'R', 'J', '2'};
// How much Next reads at a time while searching past a stretch that does not check out.
constexpr std::uint64_t kScanBlock = 64 * 1024;

// Little-endian: 0x01020304 goes out as bytes 04 03 02 01, and TFieldReader::U reads it back the
// same way.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// Reads little-endian fields; Ok turns false at the first field that is not whole.
class TFieldReader {
public:
    explicit TFieldReader(std::string_view bytes) : FBytes(bytes) {}
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FAt == FBytes.size(); }

    // Once a read falls short, FOk stays false and every later read answers 0 or an empty string,
    // so a decoder can read all its fields and test Ok once at the end.
    std::uint64_t U(int size) {
        if (!FOk || FBytes.size() - FAt < static_cast<std::size_t>(size)) {
            FOk = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(FBytes[FAt + i]))
                     << (8 * i);
        }
        FAt += static_cast<std::size_t>(size);
        return value;
    }
    std::uint32_t U32() { return static_cast<std::uint32_t>(U(4)); }
    std::uint64_t U64() { return U(8); }
    std::string Bytes(std::size_t size) {
        if (!FOk || FBytes.size() - FAt < size) {
            FOk = false;
            return {};
        }
        std::string out(FBytes.substr(FAt, size));
        FAt += size;
        return out;
    }
    // Six 64-bit fields, 48 bytes, in the order PutStamp writes them; the two must stay in step.
    TFileStamp Stamp() {
        TFileStamp stamp;
        stamp.Device = U64();
        stamp.Inode = U64();
        stamp.Size = static_cast<std::int64_t>(U64());
        stamp.ModifiedNs = static_cast<std::int64_t>(U64());
        stamp.ChangedNs = static_cast<std::int64_t>(U64());
        stamp.Links = U64();
        return stamp;
    }

private:
    std::string_view FBytes;
    std::size_t FAt = 0;
    bool FOk = true;
};

void PutStamp(std::string& out, const TFileStamp& stamp) {
    PutU64(out, stamp.Device);
    PutU64(out, stamp.Inode);
    PutU64(out, static_cast<std::uint64_t>(stamp.Size));
    PutU64(out, static_cast<std::uint64_t>(stamp.ModifiedNs));
    PutU64(out, static_cast<std::uint64_t>(stamp.ChangedNs));
    PutU64(out, stamp.Links);
}

// A byte outside the eight record types makes RecordAt reject the offset, so the search in Next
// passes over a stray magic that is followed by some other byte.
bool KnownType(char type) {
    switch (static_cast<TRecordType>(type)) {
    case TRecordType::Before:
    case TRecordType::Exchanged:
    case TRecordType::Written:
    case TRecordType::NotWritten:
    case TRecordType::Damaged:
    case TRecordType::Rules:
    case TRecordType::UndoBegun:
    case TRecordType::UndoDone:
        return true;
    }
    return false;
}

} // namespace

// The head's checksum covers everything after the magic (type, number, both lengths and the
// fields), so a damaged length is caught before it is used. The content stays out of Head so that
// a caller can write it between Head and Tail from where it lies.
TEncodedRecord EncodeRecord(TRecordType type, std::uint32_t number, std::string_view fields,
                            std::string_view content) {
    TEncodedRecord record;
    record.Head.reserve(kRecordHeadSize + fields.size() + kRecordChecksumSize);
    record.Head.append(kMagic, sizeof kMagic);
    record.Head.push_back(static_cast<char>(type));
    PutU32(record.Head, number);
    PutU32(record.Head, static_cast<std::uint32_t>(fields.size()));
    PutU64(record.Head, content.size());
    record.Head += fields;
    PutU32(record.Head, Crc32c(std::string_view(record.Head).substr(sizeof kMagic)));
    PutU32(record.Tail, Checksum(content));
    return record;
}

// The content is empty, so the record's content length is 0 and Tail holds the checksum of no
// bytes.
void AppendRecord(std::string& out, TRecordType type, std::uint32_t number,
                  std::string_view fields) {
    const TEncodedRecord record = EncodeRecord(type, number, fields, {});
    out += record.Head;
    out += record.Tail;
}

bool TRecordScanner::ContentChecksumMatches(std::uint64_t offset, std::uint64_t length,
                                            std::uint32_t sum) {
    // RecordAt has already checked length against the journal's size, which bounds this buffer.
    std::string content(static_cast<std::size_t>(length), '\0');
    return ReadExactlyAt(FJournal, offset, content.data(), content.size()) &&
           Checksum(content) == sum;
}

bool TRecordScanner::RecordAt(std::uint64_t offset, TFoundRecord& record, std::uint64_t& length,
                              bool& pastEnd) {
    pastEnd = false;
    char head[kRecordHeadSize];
    // Fewer bytes are left than a head takes: a record begun and not finished, reported through
    // pastEnd rather than as damage.
    if (FSize - offset < kRecordHeadSize) {
        pastEnd = true;
        return false;
    }
    if (!ReadExactlyAt(FJournal, offset, head, sizeof head) ||
        std::memcmp(head, kMagic, sizeof kMagic) != 0 || !KnownType(head[4])) {
        return false;
    }
    TFieldReader reader(std::string_view(head + 5, sizeof head - 5));
    const std::uint32_t number = reader.U32();
    const std::uint32_t fieldsSize = reader.U32();
    const std::uint64_t contentSize = reader.U64();
    // Rejected before anything is allocated, so a damaged fields length cannot make the read below
    // ask for a huge buffer.
    if (fieldsSize > kMaxFieldsSize) {
        return false;
    }
    // Example: 10 bytes of fields and 100 of content make 21 + 10 + 4 + 100 + 4 = 139 bytes.
    const std::uint64_t whole =
        kRecordHeadSize + fieldsSize + kRecordChecksumSize + contentSize + kRecordChecksumSize;
    // A huge contentSize could wrap the sum above to a small value; the first test catches that
    // case before whole is compared.
    if (contentSize > FSize || whole > FSize - offset) {
        // Longer than what is left: a record whose append was cut short, or a damaged length.
        pastEnd = true;
        return false;
    }
    // The fields are read together with the head's checksum that follows them. That checksum is
    // recomputed over the head past the magic plus the fields and then compared.
    std::string fields(fieldsSize + kRecordChecksumSize, '\0');
    if (!ReadExactlyAt(FJournal, offset + kRecordHeadSize, fields.data(), fields.size())) {
        return false;
    }
    std::string checked(head + sizeof kMagic, sizeof head - sizeof kMagic);
    checked.append(fields, 0, fieldsSize);
    if (TFieldReader(std::string_view(fields).substr(fieldsSize)).U32() != Crc32c(checked)) {
        return false;
    }
    fields.resize(fieldsSize);
    record.Type = static_cast<TRecordType>(head[4]);
    record.Number = number;
    record.Fields = std::move(fields);
    record.ContentOffset = offset + kRecordHeadSize + fieldsSize + kRecordChecksumSize;
    record.ContentLength = contentSize;
    record.ContentDamaged = false;
    // A bad content checksum still yields the record, with ContentDamaged set, so the file it
    // names stays known.
    if (FCheckContents) {
        char tail[kRecordChecksumSize];
        record.ContentDamaged =
            !ReadExactlyAt(FJournal, record.ContentOffset + contentSize, tail, sizeof tail) ||
            !ContentChecksumMatches(record.ContentOffset, contentSize,
                                    TFieldReader(std::string_view(tail, sizeof tail)).U32());
    }
    length = whole;
    return true;
}

bool TRecordScanner::Next(TFoundRecord& record) {
    while (FAt < FSize) {
        std::uint64_t length = 0;
        bool pastEnd = false;
        if (RecordAt(FAt, record, length, pastEnd)) {
            FAt += length;
            return true;
        }
        // Not a record: look for the next one that checks out. Whatever comes before it is
        // damage, unless nothing does: then the journal ends in a record cut short.
        std::uint64_t from = FAt + 1;
        bool found = false;
        std::string block;
        // Searching starts one byte past the failed offset; a read that fails ends the search as
        // though nothing were found.
        while (!found && from < FSize) {
            const std::uint64_t size = std::min<std::uint64_t>(kScanBlock, FSize - from);
            block.resize(static_cast<std::size_t>(size));
            if (!ReadExactlyAt(FJournal, from, block.data(), block.size())) {
                break;
            }
            // Only the magic's first byte is searched for. Each hit is tried as a whole record, so
            // a match inside some content or fields is passed over unless it checks out in full.
            for (std::size_t at = block.find(kMagic[0]); at != std::string::npos;
                 at = block.find(kMagic[0], at + 1)) {
                TFoundRecord candidate;
                bool candidatePastEnd = false;
                if (RecordAt(from + at, candidate, length, candidatePastEnd)) {
                    from += at;
                    found = true;
                    break;
                }
            }
            if (!found) {
                // Each block overlaps the next by three bytes. A block no longer than the magic is
                // passed whole, so from always advances and the loop ends.
                from += size > sizeof kMagic ? size - (sizeof kMagic - 1) : size;
            }
        }
        if (!found) {
            // Nothing after it checks out: a tail begun and never finished, or damage that
            // reaches the end; either way what follows is no record.
            if (pastEnd) {
                // pastEnd speaks of the record at FAt: a record too long for what is left, with
                // nothing valid after it, is a cut-short end rather than damage.
                FCutShort = true;
            } else {
                FDamaged += FSize - FAt;
            }
            FAt = FSize;
            return false;
        }
        // The bytes between the failed offset and the record found count as damage. The outer loop
        // then reads that record again through RecordAt and returns it.
        FDamaged += from - FAt;
        FAt = from;
    }
    return false;
}

// The field order here must match the read order in DecodeBefore. The path goes first, after its
// length, so its size can vary.
std::string EncodeBefore(const TBeforeFields& fields) {
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(fields.Path.size()));
    out += fields.Path;
    PutU32(out, fields.RootLength);
    PutU64(out, fields.Root.Device);
    PutU64(out, fields.Root.Inode);
    PutStamp(out, fields.Before);
    PutU32(out, fields.Mode);
    PutU32(out, fields.Uid);
    PutU32(out, fields.Gid);
    PutU64(out, fields.NewSize);
    PutU32(out, fields.NewChecksum);
    PutU32(out, fields.RuleSet);
    return out;
}

std::optional<TBeforeFields> DecodeBefore(std::string_view bytes) {
    TFieldReader reader(bytes);
    TBeforeFields fields;
    fields.Path = reader.Bytes(reader.U32());
    fields.RootLength = reader.U32();
    fields.Root.Device = reader.U64();
    fields.Root.Inode = reader.U64();
    fields.Before = reader.Stamp();
    fields.Mode = reader.U32();
    fields.Uid = reader.U32();
    fields.Gid = reader.U32();
    fields.NewSize = reader.U64();
    fields.NewChecksum = reader.U32();
    fields.RuleSet = reader.U32();
    // A path length longer than what is left fails Bytes and, through FOk, every later field.
    // Trailing bytes, or a RootLength past the path's end, are rejected as well.
    if (!reader.Ok() || !reader.AtEnd() || fields.RootLength > fields.Path.size()) {
        return std::nullopt;
    }
    return fields;
}

std::string EncodeStamp(const TFileStamp& stamp) {
    std::string out;
    PutStamp(out, stamp);
    return out;
}

// Exactly 48 bytes: a shorter record fails Ok and a longer one fails AtEnd.
std::optional<TFileStamp> DecodeStamp(std::string_view bytes) {
    TFieldReader reader(bytes);
    const TFileStamp stamp = reader.Stamp();
    if (!reader.Ok() || !reader.AtEnd()) {
        return std::nullopt;
    }
    return stamp;
}
