#include "store/listcopy.h"

#include "platform/filehooks.h"

#include <algorithm>
#include <cstdint>

namespace store {

namespace {

using platform::filehooks::KeptRecords;

// The part of [begin, end) that goes through the kernel: whole blocks of the
// source's file system (or every byte when the tests ask so); empty when the
// records are copied.
std::pair<uint64_t, uint64_t> SharedPart(const platform::OpenFile& source, uint64_t begin,
                                         uint64_t end) {
    const KeptRecords way = platform::filehooks::KeptRecordsWay();
    if (way == KeptRecords::Copied || end <= begin)
        return {begin, begin};
    if (way == KeptRecords::Bytes)
        return {begin, end};
    const uint64_t unit = source.BlockSize();
    const uint64_t a = (begin + unit - 1) / unit * unit;
    const uint64_t z = end / unit * unit;
    if (z <= a)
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
    const auto [a, z] = SharedPart(source, 0, end);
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
    const auto [a, z] = SharedPart(source_, begin, end);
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
    // Nothing but the records themselves proves what their names begin
    // with: an index may say anything of a file this system did not write,
    // or of one whose names were changed in place. Their first bytes are
    // read, in large blocks, before the kernel copies the same blocks, which
    // it then finds in memory.
    scanner_.Forward(from, to, 1, [&](const RecordBlock& b) {
        const char* record = b.bytes;
        for (int64_t r = 0, n = b.count; r < n; ++r, record += RecordSize)
            rule_.Feed(FirstNameByte(*record));
        return true;
    });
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

void ListCopy::MovedBack(const RecordBlock& block, int64_t from, int64_t to, int64_t shift) {
    if (from >= to)
        return;
    Write(block.Record(from - block.first), to - from, from + shift);
    for (int64_t r = to - 1; r >= from; --r)
        movedBack_.Feed(FirstNameByte(*block.Record(r - block.first)));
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
    movedBack_.FeedInto(rule_);
    index_ = rule_.Finish();
    head.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                 EncodeLetterIndex(index_));
    out_.WriteAt(0, head.data(), head.size());
}

} // namespace store
