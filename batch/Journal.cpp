/*
 * Keeps, for each batch, a journal file of binary records and a small text index, both named by
 * the batch's id in one directory, so that a batch's writes can be listed and taken back. A
 * "before" record holds a file's absolute path, stamp, mode, owner, the new content's size and
 * checksum, and the former content. "Written" and "not written" notes point back to a before
 * record by its sequence number. Open runs lazily from the first RecordBefore, which writes at
 * once under FLock. The notes wait in FPending and go out ahead of the next Append, or at Close,
 * which also marks the index complete. ReadJournal reads the records back up to the first one that
 * is not whole, and FormerContent fetches a recorded content by its offset.
 */
#include "batch/Journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "platform/Checksum.h"
#include "platform/Directories.h"
#include "platform/Exceptions.h"
#include "platform/FileReads.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"

namespace {

// Every record starts with these four bytes; ReadJournal stops at the first record that does not.
constexpr char kMagic[4] = {'Z', 'R', 'J', '1'};
// 17 bytes in all; the 4-byte checksum trailer follows the payload and is not counted here.
constexpr std::size_t kHeaderSize = 4 + 1 + 4 + 8; // magic, type, sequence, payload length
// The record types: a file's former state and content before its write-back, then a note that it
// was written (with its new stamp) or was not.
constexpr char kBefore = 'B';
constexpr char kWritten = 'W';
constexpr char kNotWritten = 'N';
constexpr const char* kJournalSuffix = ".journal";
constexpr const char* kIndexSuffix = ".index";
constexpr const char* kIndexFirstLine = "zeroraz batch 1";
// 16 << 20 is 16777216 bytes, the least room Append takes ahead of the journal's end at a time.
constexpr std::uint64_t kAllocationChunk = std::uint64_t{16} << 20;

// ---- little-endian fields ---------------------------------------------------------------

void PutU32(std::string& out, std::uint32_t value) {
    // Least significant byte first: 0x01020304 is put as 04 03 02 01.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// Six 8-byte fields, 48 bytes, read back in this order by TFieldReader::Stamp; signed values keep
// their bits through the casts.
void PutStamp(std::string& out, const TFileStamp& stamp) {
    PutU64(out, stamp.Device);
    PutU64(out, stamp.Inode);
    PutU64(out, static_cast<std::uint64_t>(stamp.Size));
    PutU64(out, static_cast<std::uint64_t>(stamp.ModifiedNs));
    PutU64(out, static_cast<std::uint64_t>(stamp.ChangedNs));
    PutU64(out, stamp.Links);
}

// Reads fields from bytes; Ok turns false at the first field that is not whole.
class TFieldReader {
public:
    explicit TFieldReader(std::string_view bytes) : FBytes(bytes) {}
    bool Ok() const { return FOk; }
    std::size_t Position() const { return FAt; }

    // The test is written as remaining bytes < size so that it cannot overflow. Once one read
    // fails, every later read answers 0, so a caller may read a whole record's fields and test Ok
    // once at the end.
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
    // The same rule for a run of bytes; a length read as 0 after a failure gives an empty string.
    std::string Bytes(std::size_t size) {
        if (!FOk || FBytes.size() - FAt < size) {
            FOk = false;
            return {};
        }
        std::string out(FBytes.substr(FAt, size));
        FAt += size;
        return out;
    }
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

// ---- the index, a few lines of text ------------------------------------------------------

// Bytes as they stand, but for the few that would break a line or the escapes themselves.
std::string Escaped(std::string_view text) {
    // Only backslash, newline, carriage return and NUL are escaped, so each value stays on its own
    // line; '=' is kept, since ParseIndex splits only at the first '='.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// A backslash before any other byte gives that byte, so a doubled backslash gives one; a backslash
// at the very end is kept as it stands.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' ? '\0' : next);
    }
    return out;
}

// A value outside the three states is written as "running".
const char* StateName(TBatchIndex::TState state) {
    switch (state) {
    case TBatchIndex::TState::Running:
        return "running";
    case TBatchIndex::TState::Complete:
        return "complete";
    case TBatchIndex::TState::Undone:
        return "undone";
    }
    return "running";
}

std::string FormatIndex(const TBatchIndex& index) {
    // The fixed first line, then key=value lines; the rules are keyed rule1, rule2 and so on, one
    // per rule field.
    std::string text = std::string(kIndexFirstLine) + "\n";
    auto line = [&](const std::string& key, std::string_view value) {
        text += key + "=" + Escaped(value) + "\n";
    };
    line("started", index.Started);
    line("directory", index.Directory);
    line("codepage", index.CodePage);
    for (std::size_t i = 0; i < index.Rules.size(); ++i) {
        line("rule" + std::to_string(i + 1), index.Rules[i]);
    }
    line("files", std::to_string(index.Files));
    line("state", StateName(index.State));
    return text;
}

// False for empty text or a wrong first line. Lines without '=' and unknown keys are passed over,
// a repeated key takes its last value, and keys never seen leave index as it was.
bool ParseIndex(std::string_view text, TBatchIndex& index) {
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(start, end - start);
        // After the last line, start goes past the text's size and the loop ends.
        start = end + 1;
        if (first) {
            if (line != kIndexFirstLine) {
                return false;
            }
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string value = Unescaped(line.substr(equals + 1));
        if (key == "started") {
            index.Started = value;
        } else if (key == "directory") {
            index.Directory = value;
        } else if (key == "codepage") {
            index.CodePage = value;
        } else if (key == "files") {
            // Text that is not a number reads as 0.
            index.Files = std::atoll(value.c_str());
        } else if (key == "state") {
            // Any text but these two reads as Running, as does a batch whose index was never
            // closed.
            index.State = value == "complete" ? TBatchIndex::TState::Complete
                          : value == "undone" ? TBatchIndex::TState::Undone
                                              : TBatchIndex::TState::Running;
        } else if (key.starts_with("rule")) {
            // "rule3" gives 3 and slot 2; a number outside 1 to kRuleFieldCount, or text that
            // gives 0, is passed over.
            const int number = std::atoi(std::string(key.substr(4)).c_str());
            if (number >= 1 && number <= static_cast<int>(kRuleFieldCount)) {
                index.Rules[static_cast<std::size_t>(number - 1)] = value;
            }
        }
    }
    return !first;
}

std::string PathOf(const std::string& directory, const std::string& id, const char* suffix) {
    return DirectoryPrefix(directory) + id + suffix;
}

std::uint64_t SizeOf(const std::string& path) {
    struct stat st;
    // A file that cannot be stat'ed counts as 0 bytes towards the limits.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void DropBatch(const std::string& directory, const std::string& id) {
    ::unlink(PathOf(directory, id, kJournalSuffix).c_str());
    ::unlink(PathOf(directory, id, kIndexSuffix).c_str());
}

// Drops the oldest batches beyond the limits, never the one being run (keep).
void DropOldBatches(const std::string& directory, const TJournalLimits& limits,
                    const std::string& keep) {
    // ListBatches answers newest first, so the batches dropped are the older ones. Example with
    // Batches = 3: kept starts at 1 for the running batch, the first two listed are kept (2, then
    // 3), and every later one fails kept + 1 <= 3 and is dropped. A dropped batch adds nothing to
    // bytes, so a smaller older one may still fit the byte limit.
    const std::vector<TBatchIndex> batches = ListBatches(directory);
    std::uint64_t bytes = 0;
    std::size_t kept = 1;                      // the batch being run
    for (const TBatchIndex& batch : batches) { // newest first
        const std::uint64_t size = SizeOf(PathOf(directory, batch.Id, kJournalSuffix)) +
                                   SizeOf(PathOf(directory, batch.Id, kIndexSuffix));
        if (batch.Id != keep && (kept + 1 > limits.Batches || bytes + size > limits.Bytes)) {
            DropBatch(directory, batch.Id);
            continue;
        }
        bytes += size;
        ++kept;
    }
}

// Writes all of the pieces at offset; false on any failure.
bool WriteAllAt(int fd, std::uint64_t offset, std::vector<iovec> pieces) {
    // pwritev may write less than asked; the loop goes on from where it stopped. Example: pieces
    // of 17 and 100 bytes and a write of 50: the first piece is passed, and the second goes on 33
    // bytes in with 67 left. EINTR is tried again; 0 or another error gives false. pieces is a
    // copy, so trimming it leaves the caller's vector as it was.
    std::size_t first = 0;
    while (first < pieces.size()) {
        const ssize_t put =
            ::pwritev(fd, pieces.data() + first, static_cast<int>(pieces.size() - first),
                      static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        offset += static_cast<std::uint64_t>(put);
        auto left = static_cast<std::size_t>(put);
        // Empty pieces (an empty content, say) are passed here without a write of their own.
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first++].iov_len;
        }
        if (first < pieces.size()) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return true;
}

} // namespace

// Each field of kRuleFieldsByRole puts its text into the slot of its edit number;
// RulesOfFieldTexts below goes the other way, through the same RuleText reference.
std::array<std::string, kRuleFieldCount> RuleFieldTexts(const TBatchRules& rules) {
    std::array<std::string, kRuleFieldCount> texts;
    for (const TRuleField& field : kRuleFieldsByRole) {
        texts[RuleFieldIndex(field.EditNumber)] = RuleText(rules, field);
    }
    return texts;
}

TBatchRules RulesOfFieldTexts(const std::array<std::string, kRuleFieldCount>& texts) {
    TBatchRules rules;
    for (const TRuleField& field : kRuleFieldsByRole) {
        RuleText(rules, field) = texts[RuleFieldIndex(field.EditNumber)];
    }
    return rules;
}

std::string JournalDirectory() {
    return DirectoryPrefix(StateDirectory()) + "zeroraz";
}

// The id is the UTC date and time to the second, a dot, six digits of microseconds, a dash and the
// process id. The fixed-width front makes ids sort as text in start order, which ListBatches uses
// to put the newest first; the pid tells apart two batches started in the same microsecond.
TBatchIndex NewBatchIndex(const std::string& directory, std::string codePage,
                          const std::array<std::string, kRuleFieldCount>& rules) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char started[32];
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
    char id[64];
    char stem[32];
    std::strftime(stem, sizeof stem, "%Y%m%d-%H%M%S", &utc);
    std::snprintf(id, sizeof id, "%s.%06lld-%d", stem, static_cast<long long>(micros),
                  static_cast<int>(::getpid()));
    TBatchIndex index;
    index.Id = id;
    index.Started = started;
    index.Directory = directory;
    index.CodePage = std::move(codePage);
    index.Rules = rules;
    return index;
}

bool WriteBatchIndex(const std::string& directory, const TBatchIndex& index) {
    // The index goes in place through ReplaceThroughTemporary, owned by the effective user and
    // group with mode 0600; true only when that answers Done.
    return ReplaceThroughTemporary(AT_FDCWD, PathOf(directory, index.Id, kIndexSuffix),
                                   FormatIndex(index), {::geteuid(), ::getegid(), 0600, false}) ==
           TTempReplaceResult::Done;
}

TBatchJournal::TBatchJournal(std::string directory, TBatchIndex index, TJournalLimits limits)
    : FDirectory(std::move(directory)), FIndex(std::move(index)), FLimits(limits) {
    // The working directory is taken once here, so relative paths in the journal and the index are
    // made absolute against it; when getcwd fails, paths stay as given.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        FWorkingDirectory = cwd;
        std::free(cwd);
    }
    FIndex.Directory = Absolute(FIndex.Directory);
}

std::string TBatchJournal::Absolute(const std::string& path) const {
    // Paths already absolute, or any path when no working directory is known, are returned
    // unchanged.
    if (path.starts_with('/') || FWorkingDirectory.empty()) {
        return path;
    }
    return DirectoryPrefix(FWorkingDirectory) + path;
}

TBatchJournal::~TBatchJournal() {
    Close();
}

// Tried once: later calls answer the first outcome and its failure text. The order matters: the
// directory, then old batches dropped, then the journal made with O_EXCL so no existing journal of
// that id is reused, then the index. When the index cannot be written the new journal is removed
// again, so no journal is left without an index.
bool TBatchJournal::Open(std::string& why) {
    if (FTried) {
        why = FFailure;
        return FFile.Valid();
    }
    FTried = true;
    // For the user alone; the state directory may be relative where no home is known.
    if (!MakeDirectoriesAt(AT_FDCWD, FDirectory, 0700)) {
        FFailure = "cannot make " + FDirectory + ": " + std::strerror(errno);
    } else {
        // Runs before this batch's index exists, so the new batch is not among those listed.
        DropOldBatches(FDirectory, FLimits, FIndex.Id);
        const std::string path = PathOf(FDirectory, FIndex.Id, kJournalSuffix);
        FFile.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!FFile.Valid()) {
            FFailure = "cannot make " + path + ": " + std::strerror(errno);
        } else if (!WriteBatchIndex(FDirectory, FIndex)) {
            FFailure = "cannot write the index of " + path;
            FFile.Reset();
            ::unlink(path.c_str());
        }
    }
    why = FFailure;
    return FFile.Valid();
}

namespace {

// One record: its header, fields and content, and the checksum over all but the magic.
void EncodeHeader(std::string& out, char type, std::uint32_t sequence, std::uint64_t payload) {
    // The payload length counts the fields and the content, not the trailer.
    out.append(kMagic, sizeof kMagic);
    out.push_back(type);
    PutU32(out, sequence);
    PutU64(out, payload);
}

std::uint32_t RecordChecksum(std::string_view headerTail, std::string_view fields,
                             std::string_view content) {
    // Chained: the content's checksum seeds the CRC over the header tail (type, sequence, length),
    // which seeds the CRC over the fields; ReadJournal must compute it in this same order.
    return Crc32c(fields, Crc32c(headerTail, Checksum(content)));
}

} // namespace

void TBatchJournal::AddPending(char type, std::uint32_t sequence, std::string_view fields) {
    // A record without content: its payload is the fields alone. The caller holds FPendingLock.
    const std::size_t start = FPending.size();
    EncodeHeader(FPending, type, sequence, fields.size());
    FPending += fields;
    PutU32(FPending, RecordChecksum(std::string_view(FPending).substr(start + sizeof kMagic,
                                                                      kHeaderSize - sizeof kMagic),
                                    fields, {}));
}

bool TBatchJournal::Append(std::vector<TOutgoing> records) {
    // What is pending goes first, then each record: header, fields, content, checksum.
    std::string pending;
    {
        const std::lock_guard<std::mutex> locked(FPendingLock);
        // The notes are taken out under FPendingLock alone, so notes from other threads can be
        // added while this write runs.
        pending.swap(FPending);
    }
    std::vector<std::string> frames;
    // Room for every header and trailer up front: pieces points into these strings, and a
    // reallocation would leave those pointers dangling.
    frames.reserve(2 * records.size());
    std::vector<iovec> pieces = {{pending.data(), pending.size()}};
    std::uint64_t size = pending.size();
    for (const TOutgoing& record : records) {
        std::string& header = frames.emplace_back();
        EncodeHeader(header, record.Type, record.Sequence,
                     record.Fields.size() + record.Content.size());
        std::string& trailer = frames.emplace_back();
        PutU32(trailer, RecordChecksum(std::string_view(header).substr(sizeof kMagic),
                                       record.Fields, record.Content));
        pieces.push_back({header.data(), header.size()});
        // iovec wants a non-const pointer; pwritev only reads through it.
        pieces.push_back({const_cast<char*>(record.Fields.data()), record.Fields.size()});
        pieces.push_back({const_cast<char*>(record.Content.data()), record.Content.size()});
        pieces.push_back({trailer.data(), trailer.size()});
        size += header.size() + record.Fields.size() + record.Content.size() + trailer.size();
    }
    // Room is taken for many records at once: appending to blocks already allocated costs
    // less than taking each block as it is reached. What is left over goes at the end.
    if (FEnd + size > FAllocated) {
        const std::uint64_t chunk = std::max<std::uint64_t>(size, kAllocationChunk);
        if (::fallocate(FFile.Get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(FEnd),
                        static_cast<off_t>(chunk)) == 0) {
            FAllocated = FEnd + chunk;
        }
    }
    // On failure the journal is cut back to FEnd and FEnd stays; the notes taken go back in front
    // of any added meanwhile, keeping their order.
    if (!WriteAllAt(FFile.Get(), FEnd, std::move(pieces))) {
        // A record cut short is no record: the journal ends where the last whole one did.
        [[maybe_unused]] const int ignored = ::ftruncate(FFile.Get(), static_cast<off_t>(FEnd));
        // The notes go with a later write, ahead of any taken meanwhile.
        const std::lock_guard<std::mutex> locked(FPendingLock);
        FPending.insert(0, pending);
        return false;
    }
    FEnd += size;
    return true;
}

std::uint32_t TBatchJournal::RecordBefore(const std::string& path, const TFileContent& loaded,
                                          std::string_view newContent, std::string& why) {
    // One file as a batch of one; the answer is its record's sequence number, or 0.
    return RecordBefore({{&path, &loaded, newContent}}, why);
}

std::uint32_t TBatchJournal::RecordBefore(const std::vector<TRecordRequest>& files,
                                          std::string& why) {
    // The fields are built before FLock is taken, so other threads are held back only for the
    // write itself.
    std::vector<std::string> fields(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TRecordRequest& file = files[i];
        const std::string absolute = Absolute(*file.Path);
        // The path's length (4 bytes), then the path, made absolute so the batch can be taken back
        // from any directory.
        PutU32(fields[i], static_cast<std::uint32_t>(absolute.size()));
        fields[i] += absolute;
        PutStamp(fields[i], file.Loaded->Stamp);
        PutU32(fields[i], file.Loaded->Mode);
        PutU32(fields[i], file.Loaded->Owner);
        // Written as 0; ReadJournal still reads it into Gid.
        PutU32(fields[i], 0); // group: kept by the write-back itself
        PutU64(fields[i], file.NewContent.size());
        PutU32(fields[i], Checksum(file.NewContent));
    }
    const std::lock_guard<std::mutex> locked(FLock);
    if (!Open(why)) {
        return 0;
    }
    // Sequence numbers run on from the last: with FSequence 4 and three files the records are 5, 6
    // and 7, the answer is 5, and FSequence becomes 7. 0 means failure, since numbers start at 1.
    const std::uint32_t first = FSequence + 1;
    std::vector<TOutgoing> records;
    for (std::size_t i = 0; i < files.size(); ++i) {
        records.push_back(
            {kBefore, first + static_cast<std::uint32_t>(i), fields[i], files[i].Loaded->Bytes});
    }
    if (!Append(std::move(records))) {
        why = std::string("cannot write the journal: ") + std::strerror(errno);
        return 0;
    }
    FSequence += static_cast<std::uint32_t>(files.size());
    return first;
}

void TBatchJournal::RecordWritten(std::uint32_t record, const TFileStamp& written) {
    // The note is only queued: it reaches the disk with the next Append or at Close. Files counts
    // notes, taken from 0 when it was negative.
    std::string fields;
    PutStamp(fields, written);
    const std::lock_guard<std::mutex> locked(FPendingLock);
    AddPending(kWritten, record, fields);
    FIndex.Files = std::max<long long>(FIndex.Files, 0) + 1;
}

void TBatchJournal::RecordNotWritten(std::uint32_t record) {
    const std::lock_guard<std::mutex> locked(FPendingLock);
    AddPending(kNotWritten, record, {});
}

// Runs once. When the journal was never made there is nothing to flush and the index is not
// rewritten. Else the notes still waiting are written (and dropped when that fails), the room
// taken ahead is cut off, and the index is rewritten as complete with its count of files.
void TBatchJournal::Close() {
    const std::lock_guard<std::mutex> locked(FLock);
    if (FClosed) {
        return;
    }
    FClosed = true;
    if (!FFile.Valid()) {
        return; // nothing was recorded: no batch to take back
    }
    const std::lock_guard<std::mutex> pendingLocked(FPendingLock);
    if (!FPending.empty()) {
        std::vector<iovec> pieces = {{FPending.data(), FPending.size()}};
        if (WriteAllAt(FFile.Get(), FEnd, std::move(pieces))) {
            FEnd += FPending.size();
        }
        FPending.clear();
    }
    // The room taken ahead and not used is given back.
    [[maybe_unused]] const int ignored = ::ftruncate(FFile.Get(), static_cast<off_t>(FEnd));
    FFile.Reset();
    FIndex.Files = std::max<long long>(FIndex.Files, 0);
    FIndex.State = TBatchIndex::TState::Complete;
    WriteBatchIndex(FDirectory, FIndex);
}

// Each name ending in the index suffix and not starting with a dot is read as an index; one that
// cannot be read or parsed is passed over. The id is the name without the suffix.
std::vector<TBatchIndex> ListBatches(const std::string& directory) {
    std::vector<TBatchIndex> batches;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return batches;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!name.ends_with(kIndexSuffix) || name.starts_with(".")) {
            continue;
        }
        TBatchIndex index;
        index.Id = name.substr(0, name.size() - std::strlen(kIndexSuffix));
        try {
            const TFileContent text = ReadWholeFile(DirectoryPrefix(directory) + name);
            if (ParseIndex(text.Bytes, index)) {
                batches.push_back(std::move(index));
            }
        } catch (const Exception&) {
            // An index that cannot be read names no batch.
        }
    }
    ::closedir(dir);
    // Ids compare as text, so by their start time: the newest batch comes first.
    std::sort(batches.begin(), batches.end(),
              [](const TBatchIndex& a, const TBatchIndex& b) { return a.Id > b.Id; });
    return batches;
}

// Reads records in file order and stops at the first that is not whole: no magic, a payload longer
// than what is left, fields cut short, a checksum that differs, or a before record out of
// sequence. Everything before that point is answered. Raises EFOpenError only when the journal
// cannot be opened or stat'ed.
std::vector<TJournalEntry> ReadJournal(const std::string& directory, const std::string& id) {
    const std::string path = PathOf(directory, id, kJournalSuffix);
    const TFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        throw EFOpenError(path, std::strerror(errno));
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::vector<TJournalEntry> entries;
    std::uint64_t at = 0;
    std::string buffer;
    // At least a header and a trailer must be left for another record.
    while (at + kHeaderSize + 4 <= size) {
        char header[kHeaderSize];
        if (!ReadExactlyAt(fd.Get(), at, header, kHeaderSize) ||
            std::memcmp(header, kMagic, sizeof kMagic) != 0) {
            break;
        }
        TFieldReader head(std::string_view(header + 4, kHeaderSize - 4));
        const char type = static_cast<char>(head.U(1));
        const std::uint32_t sequence = head.U32();
        const std::uint64_t payload = head.U64();
        // The subtraction cannot go below zero, since the loop's test keeps at + header + trailer
        // within size.
        if (payload > size - at - kHeaderSize - 4) {
            break; // cut short
        }
        // The fields come first; a former content follows them in a "before" record.
        const std::uint64_t fieldsMax = std::min<std::uint64_t>(payload, 64 * 1024);
        buffer.resize(fieldsMax);
        if (!ReadExactlyAt(fd.Get(), at + kHeaderSize, buffer.data(), fieldsMax)) {
            break;
        }
        TFieldReader fields(buffer);
        TJournalEntry entry;
        // A not-written note has no fields; a type other than the three reads none either.
        if (type == kBefore) {
            entry.Path = fields.Bytes(fields.U32());
            entry.Before = fields.Stamp();
            entry.Mode = fields.U32();
            entry.Uid = fields.U32();
            entry.Gid = fields.U32();
            entry.NewSize = fields.U64();
            entry.NewCrc = fields.U32();
        } else if (type == kWritten) {
            entry.After = fields.Stamp();
        }
        if (!fields.Ok()) {
            break;
        }
        const std::uint64_t fieldsSize = fields.Position();
        // The whole record must be as it was written: its checksum tells.
        std::string content(static_cast<std::size_t>(payload - fieldsSize), '\0');
        char trailer[4];
        if (!ReadExactlyAt(fd.Get(), at + kHeaderSize + fieldsSize, content.data(),
                           content.size()) ||
            !ReadExactlyAt(fd.Get(), at + kHeaderSize + payload, trailer, 4) ||
            TFieldReader(std::string_view(trailer, 4)).U32() !=
                RecordChecksum(std::string_view(header + 4, kHeaderSize - 4),
                               std::string_view(buffer).substr(0, fieldsSize), content)) {
            break;
        }
        if (type == kBefore) {
            // Before records must be numbered 1, 2, 3 in file order, so entry i is record i + 1.
            if (sequence != entries.size() + 1) {
                break; // records are numbered in the order they were appended
            }
            // Only where the content lies is kept: it was read here for the checksum, and
            // FormerContent reads it again when asked.
            entry.ContentOffset = at + kHeaderSize + fieldsSize;
            entry.ContentLength = payload - fieldsSize;
            entries.push_back(std::move(entry));
        } else if (sequence >= 1 && sequence <= entries.size()) {
            TJournalEntry& begun = entries[sequence - 1];
            begun.State = type == kWritten ? TJournalEntry::TState::Written
                                           : TJournalEntry::TState::NotWritten;
            begun.After = entry.After;
        }
        at += kHeaderSize + payload + 4;
    }
    return entries;
}

// Reopens the journal and reads the recorded bytes at their offset; the checksum is not tested
// again here. Raises EFOpenError when the journal cannot be opened or the bytes are not all there.
std::string FormerContent(const std::string& directory, const std::string& id,
                          const TJournalEntry& entry) {
    const std::string path = PathOf(directory, id, kJournalSuffix);
    const TFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string content(static_cast<std::size_t>(entry.ContentLength), '\0');
    if (!fd.Valid() ||
        !ReadExactlyAt(fd.Get(), entry.ContentOffset, content.data(), content.size())) {
        throw EFOpenError(path, std::strerror(errno));
    }
    return content;
}
