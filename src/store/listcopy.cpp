#include "store/listcopy.h"

#include <algorithm>
#include <cstdint>

namespace store {

char* BlockBuffer::Get(std::size_t n) {
    constexpr std::size_t page = 4096;
    if (storage_.size() < n + page)
        storage_.assign(n + page, '\0');
    auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    return storage_.data() + (page - address % page) % page;
}

ListCopy::ListCopy(const platform::OpenFile& source, platform::FileReplacement& out,
                   ReadStats& stats)
    : source_(source), out_(out), stats_(stats) {}

void ListCopy::Records(int64_t from, int64_t to, int64_t at) {
    if (from >= to)
        return;
    char* buffer = buffer_.Get(static_cast<std::size_t>(BlockRecords * RecordSize));
    for (int64_t lo = from; lo < to; lo += BlockRecords) {
        const int64_t n = std::min<int64_t>(BlockRecords, to - lo);
        const std::size_t bytes = static_cast<std::size_t>(n * RecordSize);
        source_.ReadAt(static_cast<uint64_t>(RecordOffset(lo)), buffer, bytes);
        stats_.bytes += static_cast<int64_t>(bytes);
        for (int64_t r = 0; r < n; ++r)
            rule_.Feed(FirstNameByte(buffer[r * RecordSize]));
        Write(buffer, n, at + (lo - from));
    }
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
    head.replace(static_cast<std::size_t>(IndexOffset), static_cast<std::size_t>(IndexSize),
                 EncodeLetterIndex(rule_.Finish()));
    out_.WriteAt(0, head.data(), head.size());
}

} // namespace store
