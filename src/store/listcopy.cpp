#include "store/listcopy.h"

#include <cstdint>

namespace store {

ListCopy::ListCopy(const platform::OpenFile& source, RecordScanner& scanner,
                   platform::FileReplacement& out, ReadStats& stats)
    : source_(source), scanner_(scanner), out_(out), stats_(stats) {}

void ListCopy::Records(int64_t from, int64_t to, int64_t at) {
    scanner_.Forward(from, to, static_cast<std::size_t>(RecordSize), [&](const RecordBlock& b) {
        const char* record = b.bytes;
        for (int64_t r = 0, n = b.count; r < n; ++r, record += RecordSize)
            rule_.Feed(FirstNameByte(*record));
        Write(b.bytes, b.count, at + (b.first - from));
        return true;
    });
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
    std::string head(static_cast<std::size_t>(HeadSize), '\0');
    source_.ReadAt(0, head.data(), head.size());
    stats_.bytes += HeadSize;
    index_ = rule_.Finish();
    head.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                 EncodeLetterIndex(index_));
    out_.WriteAt(0, head.data(), head.size());
}

} // namespace store
