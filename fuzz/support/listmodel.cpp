/*
 * Works out what a list file must hold after a change, with the whole file kept as one string.
 * Readers decode records from that string on demand. Inserted, Deleted and Rewritten edit a copy
 * and return it as a new model, so the model they are called on stays as it was. Inserted, Deleted
 * and Reindexed end in WithIndex, which stores the index that IndexOfRecords derives, and Sound
 * compares that derivation with the index in the head.
 */
#include "support/listmodel.h"

#include "store/nameorder.h"

#include <cstring>

namespace fuzz {

namespace {

constexpr std::size_t NameWidth = 40;

// The offset must not be negative: the cast would turn it into a huge position.
std::size_t At(int64_t offset) {
    return static_cast<std::size_t>(offset);
}

// Does no bounds check, so the caller makes sure that four bytes exist at the position.
int32_t GetI32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
    return static_cast<int32_t>(v);
}

void PutI32(std::string& s, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

} // namespace

std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    // Stopping at b makes a text of nothing but blanks come out empty.
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

int Compare(const std::string& a, const std::string& b) {
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        const auto x = static_cast<unsigned char>(a[k]);
        const auto y = static_cast<unsigned char>(b[k]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string IndexBytes(const store::LetterIndex& index) {
    std::string out;
    for (int c = 0; c < 256; ++c) {
        PutI32(out, index.first[c]);
        PutI32(out, index.last[c]);
    }
    return out;
}

bool ListModel::HasHead() const {
    return Size() >= store::HeadSize;
}

int64_t ListModel::Count() const {
    return HasHead() ? (Size() - store::HeadSize) / store::RecordSize : 0;
}

std::string ListModel::Stored(int64_t i) const {
    const int64_t at = store::RecordOffset(i);
    // A negative number or one past the end gives an empty text; a record that the file ends
    // within comes back short, because substr cuts at the end.
    if (i < 0 || at >= Size())
        return std::string();
    return image_.substr(At(at), At(store::RecordSize));
}

std::string ListModel::NameBytes(int64_t i, std::size_t n) const {
    // One mask covers the whole name, so a leading part decodes alone. The limit keeps n from
    // running into the next field, which this mask does not decode.
    std::string name = Stored(i).substr(0, std::min(n, NameWidth));
    for (char& c : name)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ store::FieldMask(store::Name));
    return name;
}

std::string ListModel::Name(int64_t i) const {
    return Trimmed(NameBytes(i));
}

store::ListingFields ListModel::Fields(int64_t i) const {
    // Scrambling undoes itself: the call that encodes a record in Inserted decodes it here.
    const std::string plain = store::ScrambleRecord(Stored(i));
    store::ListingFields fields;
    for (int f = 0; f < store::FieldCount; ++f)
        fields.values[f] =
            Trimmed(plain.substr(At(store::Fields[f].offset), At(store::Fields[f].width)));
    return fields;
}

// Needs a complete head, which Sound tests before it calls this.
store::LetterIndex ListModel::IndexOnDisk() const {
    store::LetterIndex index;
    for (int c = 0; c < 256; ++c) {
        index.first[c] = GetI32(image_, At(store::IndexOffset) + 8 * c);
        index.last[c] = GetI32(image_, At(store::IndexOffset) + 8 * c + 4);
    }
    return index;
}

// For names starting A, A, B the third record sets first[B] to 2 and last[A] to 1, and the step
// after the loop sets last[B] to 2.
store::LetterIndex ListModel::IndexOfRecords(int64_t n) const {
    if (n < 0)
        n = Count();
    // prev starts as the one-character text " ", and no run is open while
    // it is that text; a record whose first byte differs from prev's starts
    // a run and closes the one before, then prev is its first four bytes.
    store::LetterIndex index;
    std::string prev = " ";
    unsigned char b = 0;
    for (int64_t a = 0; a < n; ++a) {
        const std::string four = NameBytes(a, 4);
        b = static_cast<unsigned char>(four[0]);
        if (b != static_cast<unsigned char>(prev[0])) {
            index.first[b] = static_cast<int32_t>(a);
            // Compares the whole text, not its first byte: a stored name that begins with a space
            // is four bytes here, so its run is still closed.
            if (prev != " ")
                index.last[static_cast<unsigned char>(prev[0])] = static_cast<int32_t>(a - 1);
            prev = four;
        }
    }
    // The loop closes a run only when another starts, so the last one is closed here. If the list
    // begins with names starting with a space, no run opens for them, yet last is still set when
    // they reach the end.
    if (n > 0)
        index.last[b] = static_cast<int32_t>(n - 1);
    return index;
}

bool ListModel::Sound() const {
    // The first 18 bytes of every new list: the integers 1 and 2066, ten "0".
    static const std::string header =
        std::string("\x01\x00\x00\x00\x12\x08\x00\x00", 8) + "0000000000";
    if (!HasHead() || image_.compare(0, header.size(), header) != 0)
        return false;
    // Fails when bytes of an incomplete record follow the last whole one.
    if (store::RecordOffset(Count()) != Size())
        return false;
    if (!(IndexOnDisk() == IndexOfRecords()))
        return false;
    for (int64_t a = 1; a < Count(); ++a)
        if (!store::MayFollow(NameBytes(a - 1).data(), NameBytes(a).data()))
            return false;
    return true;
}

// Scans from the end for the last record the new name sorts after, comparing only as many bytes as
// that name has. BAKER put into ADAMS, BAKER, BAKERY equals the last two when cut to five bytes
// and passes ADAMS, so it gets place 1, ahead of the names it begins. An empty name equals every
// cut name and gets place 0.
int64_t ListModel::InsertPlace(const std::string& plain) const {
    const std::string name = Trimmed(plain.substr(0, NameWidth));
    const std::size_t len = name.size();
    const int64_t count = Count();
    // fileCount: the records rounded to the nearest whole number, halves to
    // even.
    const int64_t bytes = Size() - store::HeadSize;
    int64_t fileCount = bytes / store::RecordSize;
    const int64_t rest = bytes % store::RecordSize;
    if (rest * 2 > store::RecordSize || (rest * 2 == store::RecordSize && fileCount % 2 == 1))
        ++fileCount;
    int64_t place = 0;
    for (int64_t n = count - 1; n >= 0; --n) {
        if (Compare(name, Trimmed(NameBytes(n, len))) > 0) {
            place = n + 1;
            break;
        }
    }
    // Matters when the records are out of order: for B put into C, A the scan stops at A with
    // place 2, but B sorts before C, so the place becomes 0.
    if (count > 0 && (Compare(name, Trimmed(NameBytes(0, len))) < 0 || fileCount == 0))
        place = 0;
    return place;
}

ListModel ListModel::WithIndex() const {
    std::string image = image_;
    // The new index is as long as the old, so no record moves.
    image.replace(At(store::IndexOffset), At(store::IndexSize), IndexBytes(IndexOfRecords()));
    return ListModel(image);
}

ListModel ListModel::Inserted(const std::string& plain) const {
    // The place is at most Count, so bytes of an incomplete last record stay behind the new one.
    const std::size_t at = At(store::RecordOffset(InsertPlace(plain)));
    std::string image = image_;
    image.insert(at, store::ScrambleRecord(plain));
    return ListModel(image).WithIndex();
}

// Record i must exist; the records after it each move down one number, which is why the index is
// derived again.
ListModel ListModel::Deleted(int64_t i) const {
    std::string image = image_;
    image.erase(At(store::RecordOffset(i)), At(store::RecordSize));
    return ListModel(image).WithIndex();
}

ListModel ListModel::Rewritten(int64_t i, const std::string& plain) const {
    std::string image = image_;
    image.replace(At(store::RecordOffset(i)), At(store::RecordSize), store::ScrambleRecord(plain));
    return ListModel(image);
}

ListModel ListModel::Reindexed() const {
    return WithIndex();
}

} // namespace fuzz
