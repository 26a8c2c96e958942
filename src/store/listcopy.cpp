#include "store/listcopy.h"

#include "platform/filehooks.h"

#include <algorithm>
#include <cstdint>

namespace store {

namespace {

using platform::filehooks::KeptRecords;

// Below this many bytes of whole blocks, reading and writing them costs less
// than the reads that show the old index sound.
constexpr uint64_t LeastShared = uint64_t{1} << 20;

// The part of [begin, end) that goes through the kernel: whole blocks of the
// source's file system (or every byte when the tests ask so), at least least
// bytes of them; empty when the records are copied.
std::pair<uint64_t, uint64_t> SharedPart(const platform::OpenFile& source, uint64_t begin,
                                         uint64_t end, uint64_t least) {
    const KeptRecords way = platform::filehooks::KeptRecordsWay();
    if (way == KeptRecords::Copied || end <= begin)
        return {begin, begin};
    if (way == KeptRecords::Bytes)
        return {begin, end};
    const uint64_t unit = source.BlockSize();
    const uint64_t a = (begin + unit - 1) / unit * unit;
    const uint64_t z = end / unit * unit;
    if (z <= a || z - a < std::max(least, uint64_t{1}))
        return {begin, begin};
    return {a, z};
}

// Bytes [begin, end) of source read and written at the same offsets of out.
void CopyThrough(const platform::OpenFile& source, platform::FileReplacement& out,
                 std::vector<char>& buffer, uint64_t begin, uint64_t end, ReadStats& stats) {
    constexpr uint64_t most = uint64_t{1} << 20;
    while (begin < end) {
        const std::size_t n = static_cast<std::size_t>(std::min(end - begin, most));
        if (buffer.size() < n)
            buffer.resize(n);
        source.ReadAt(begin, buffer.data(), n);
        stats.bytes += static_cast<int64_t>(n);
        out.WriteAt(begin, buffer.data(), n);
        begin += n;
    }
}

} // namespace

void CopyKeepingOffsets(const platform::OpenFile& source, platform::FileReplacement& out,
                        uint64_t end, ReadStats& stats) {
    std::vector<char> buffer;
    // Whole blocks cost nothing to share: the caller reads the bytes anyway.
    const auto [a, z] = SharedPart(source, 0, end, 0);
    CopyThrough(source, out, buffer, 0, a, stats);
    if (z > a)
        out.CopyAt(source, a, a, z - a);
    CopyThrough(source, out, buffer, z, end, stats);
}

ListCopy::ListCopy(const platform::OpenFile& source, RecordScanner& scanner,
                   platform::FileReplacement& out, ReadStats& stats)
    : source_(source), scanner_(scanner), out_(out), stats_(stats) {}

void ListCopy::Records(int64_t from, int64_t to, int64_t at) {
    if (from == at && Keep(from, to))
        return;
    Pass(from, to, at);
}

void ListCopy::Pass(int64_t from, int64_t to, int64_t at) {
    // Read in large blocks, so their first bytes are learnt on the way.
    scanner_.Forward(from, to, static_cast<std::size_t>(RecordSize), [&](const RecordBlock& b) {
        const char* record = b.bytes;
        for (int64_t r = 0, n = b.count; r < n; ++r, record += RecordSize)
            rule_.Feed(FirstNameByte(*record));
        Write(b.bytes, b.count, at + (b.first - from));
        return true;
    });
}

bool ListCopy::Keep(int64_t from, int64_t to) {
    // A range outside the records is the scanner's to refuse.
    if (from < 0 || from >= to || to > scanner_.Count())
        return false;
    // From the first record on, the head goes with them (Finish writes it
    // anew): a copy that starts at the file's start is flushed faster than
    // one behind a written first block.
    const uint64_t begin = from == 0 ? 0 : static_cast<uint64_t>(RecordOffset(from));
    const uint64_t end = static_cast<uint64_t>(RecordOffset(to));
    // Once the old index is known sound, a block is worth sharing.
    const auto [a, z] = SharedPart(source_, begin, end, old_ == Old::Sound ? 0 : LeastShared);
    if (z <= a)
        return false;
    LearnKept(from, to);
    CopyBytes(begin, a);
    out_.CopyAt(source_, a, a, z - a);
    CopyBytes(z, end);
    return true;
}

void ListCopy::CopyBytes(uint64_t begin, uint64_t end) {
    CopyThrough(source_, out_, edge_, begin, end, stats_);
}

void ListCopy::LearnKept(int64_t from, int64_t to) {
    const std::vector<IndexRun>* runs = OldRuns();
    // The records the old index does not determine are read for their first
    // bytes: all of them when it is not sound.
    const int64_t described = runs ? (runs->empty() ? to : runs->front().first) : to;
    if (from < described) {
        const int64_t end = std::min(to, described);
        scanner_.Forward(from, end, 1, [&](const RecordBlock& b) {
            const char* record = b.bytes;
            for (int64_t r = 0, n = b.count; r < n; ++r, record += RecordSize)
                rule_.Feed(FirstNameByte(*record));
            return true;
        });
        from = end;
    }
    if (!runs || from >= to)
        return;
    auto run = std::lower_bound(runs->begin(), runs->end(), from,
                                [](const IndexRun& r, int64_t i) { return r.last < i; });
    for (; run != runs->end() && run->first < to; ++run)
        rule_.FeedRun(run->byte, std::min(run->last + 1, to) - std::max(run->first, from));
}

const std::vector<IndexRun>* ListCopy::OldRuns() {
    if (old_ == Old::Unknown) {
        old_ = Old::Unsound;
        const LetterIndex index = DecodeLetterIndex(Head().substr(
            static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize)));
        std::optional<std::vector<IndexRun>> runs = RunsOfIndex(index, scanner_.Count());
        if (runs && Holds(*runs)) {
            runs_ = std::move(*runs);
            old_ = Old::Sound;
        }
    }
    return old_ == Old::Sound ? &runs_ : nullptr;
}

// The cheap check of the old index: the first and the last record of each
// run it gives begin with its byte. One read takes the end of a run and the
// start of the next.
bool ListCopy::Holds(const std::vector<IndexRun>& runs) {
    // The records lie far apart, in blocks that a file system sharing them
    // has seldom read for this file: fetched together, they cost about one
    // read from the disk.
    for (const IndexRun& run : runs)
        source_.WillRead(static_cast<uint64_t>(RecordOffset(run.last)),
                         static_cast<uint64_t>(RecordSize) + 1);
    char stored[RecordSize + 1];
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (k == 0 && !Reads(runs[k].first, stored, 1, runs[k].byte))
            return false;
        const bool next = k + 1 < runs.size();
        if (!Reads(runs[k].last, stored, next ? sizeof stored : 1, runs[k].byte))
            return false;
        if (next && FirstNameByte(stored[RecordSize]) != runs[k + 1].byte)
            return false;
    }
    return true;
}

// Reads n bytes at record's offset; true when its name begins with byte.
bool ListCopy::Reads(int64_t record, char* stored, std::size_t n, uint8_t byte) {
    source_.ReadAt(static_cast<uint64_t>(RecordOffset(record)), stored, n);
    stats_.bytes += static_cast<int64_t>(n);
    return FirstNameByte(stored[0]) == byte;
}

const std::string& ListCopy::Head() {
    if (head_.empty()) {
        head_.assign(static_cast<std::size_t>(HeadSize), '\0');
        source_.ReadAt(0, head_.data(), head_.size());
        stats_.bytes += HeadSize;
    }
    return head_;
}

void ListCopy::Write(const char* records, int64_t n, int64_t at) {
    if (n > 0)
        out_.WriteAt(static_cast<uint64_t>(RecordOffset(at)), records,
                     static_cast<std::size_t>(n * RecordSize));
}

void ListCopy::NewRecord(const std::string& stored382, int64_t at) {
    Write(stored382.data(), 1, at);
    rule_.Feed(FirstNameByte(stored382[0]));
}

void ListCopy::Finish(int64_t newCount) {
    const int64_t size = static_cast<int64_t>(source_.Size());
    const int64_t tailFrom = RecordOffset(RecordCount(size));
    if (size > tailFrom) {
        std::string tail(static_cast<std::size_t>(size - tailFrom), '\0');
        source_.ReadAt(static_cast<uint64_t>(tailFrom), tail.data(), tail.size());
        stats_.bytes += static_cast<int64_t>(tail.size());
        out_.WriteAt(static_cast<uint64_t>(RecordOffset(newCount)), tail.data(), tail.size());
    }
    std::string head = Head();
    index_ = rule_.Finish();
    head.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                 EncodeLetterIndex(index_));
    out_.WriteAt(0, head.data(), head.size());
}

} // namespace store
