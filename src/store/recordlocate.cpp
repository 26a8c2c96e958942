#include "store/recordlocate.h"

#include "shared/strings.h"
#include "store/listformat.h"
#include "store/recordscanner.h"

#include <cstring>

namespace store {

namespace {

constexpr std::size_t NameWidth = 40;

bool HoldsAt(const platform::OpenFile& f, int64_t i, const std::string& stored, ReadStats& stats) {
    char now[RecordSize];
    f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), now, sizeof now);
    stats.bytes += RecordSize;
    return std::memcmp(now, stored.data(), sizeof now) == 0;
}

// The decoded, trimmed name of record i.
std::string NameAt(const platform::OpenFile& f, int64_t i, ReadStats& stats) {
    char stored[NameWidth];
    f.ReadAt(static_cast<uint64_t>(RecordOffset(i)), stored, NameWidth);
    stats.bytes += static_cast<int64_t>(NameWidth);
    return DecodeLeading(std::string(stored, NameWidth), Name);
}

} // namespace

int64_t LocateRecord(const platform::OpenFile& f, int64_t count, const std::string& stored382,
                     int64_t hint, ReadStats& stats) {
    if (stored382.size() != static_cast<std::size_t>(RecordSize) || count <= 0)
        return -1;
    if (hint >= 0 && hint < count && HoldsAt(f, hint, stored382, stats))
        return hint;

    // In a list in name order the records of one name stand together: the
    // first of them is found by halving, and the run is short.
    const std::string name = DecodeLeading(stored382.substr(0, NameWidth), Name);
    int64_t low = 0, high = count;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (shared::CompareBytes(NameAt(f, mid, stats), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (int64_t i = low; i < count && NameAt(f, i, stats) == name; ++i)
        if (HoldsAt(f, i, stored382, stats))
            return i;

    // Names that begin with spaces or control bytes, or a file another
    // program wrote out of order: the whole file is read.
    int64_t found = -1;
    RecordScanner(f, stats).EachStored(0, count, static_cast<std::size_t>(RecordSize),
                                       [&](int64_t i, const char* stored) {
                                           if (std::memcmp(stored, stored382.data(),
                                                           stored382.size()) != 0)
                                               return true;
                                           found = i;
                                           return false;
                                       });
    return found;
}

} // namespace store
