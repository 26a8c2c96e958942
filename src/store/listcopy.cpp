#include "store/listcopy.h"

#include <algorithm>

namespace store {

ListCopy::ListCopy(const platform::OpenFile& source, platform::FileReplacement& out,
                   ReadStats& stats)
    : source_(source), out_(out), stats_(stats) {}

void ListCopy::Head() {
    char head[HeadSize];
    source_.ReadAt(0, head, sizeof head);
    stats_.bytes += HeadSize;
    out_.Write(head, sizeof head);
}

void ListCopy::Records(int64_t from, int64_t to) {
    if (from >= to)
        return;
    if (buffer_.empty())
        buffer_.resize(static_cast<std::size_t>(BlockRecords * RecordSize));
    for (int64_t lo = from; lo < to; lo += BlockRecords) {
        int64_t n = std::min<int64_t>(BlockRecords, to - lo);
        std::size_t bytes = static_cast<std::size_t>(n * RecordSize);
        source_.ReadAt(static_cast<uint64_t>(RecordOffset(lo)), buffer_.data(), bytes);
        stats_.bytes += static_cast<int64_t>(bytes);
        for (int64_t r = 0; r < n; ++r)
            runs_.Append(FirstNameByte(buffer_[static_cast<std::size_t>(r * RecordSize)]));
        out_.Write(buffer_.data(), bytes);
    }
}

void ListCopy::KnownRecords(int64_t from, int64_t to) {
    if (from >= to)
        return;
    out_.CopyFrom(source_, static_cast<uint64_t>(RecordOffset(from)),
                  static_cast<uint64_t>((to - from) * RecordSize));
}

void ListCopy::KnownRuns(const LetterRuns& runs) {
    runs_.Join(runs);
}

void ListCopy::NewRecord(const std::string& stored382) {
    out_.Write(stored382.data(), static_cast<std::size_t>(RecordSize));
    runs_.Append(FirstNameByte(stored382[0]));
}

void ListCopy::Finish(uint64_t tailFrom) {
    uint64_t size = source_.Size();
    if (size > tailFrom)
        out_.CopyFrom(source_, tailFrom, size - tailFrom);
    std::string index = EncodeLetterIndex(runs_.ToIndex());
    out_.WriteAt(static_cast<uint64_t>(IndexOffset), index.data(), index.size());
}

} // namespace store
