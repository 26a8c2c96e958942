// The readers of a list file against the format's rules: the check, the
// letter index, the browser's direct reads (the typed-name look-up gives the
// record that reading its run from the start gives wherever the run is in
// name order, and a matching record or none elsewhere) and the record
// scanner, on any bytes as a list file.
//
// Input: a head of 24 bytes, then the list file.
//   0  count mode         1  record parameter a (u32)   5  parameter b (u32)
//   9  parameter c (u32)  13 typed length               14 flags
//   15 count parameter (u32)                            19 typed bytes (5)
// Flags: 1 wide record numbers, 2 typed text from a record's name, 4 the
// scanner stops after its first block.
#include "support/check.h"
#include "support/fuzzinput.h"
#include "support/listmodel.h"
#include "support/storeharness.h"

#include "commands.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "shared/constants.h"
#include "store/listcheck.h"
#include "store/listformat.h"
#include "store/recordscanner.h"
#include "support/tempdir.h"

#include <cstdint>
#include <string>

namespace {

using fuzz::FailsWithFileError;
using fuzz::ListModel;
using store::RecordOffset;
using store::RecordSize;

constexpr std::size_t HeadBytes = 24;

// A text as qln shows it on a terminal holds no control character: no C0
// byte, no DEL and no C1 control (0xC2 0x80..0x9F in UTF-8).
bool Printable(const std::string& utf8) {
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == 0xC2 && k + 1 < utf8.size() &&
            (static_cast<unsigned char>(utf8[k + 1]) & 0xE0) == 0x80)
            return false;
    }
    return true;
}

void CheckTheCheck(const std::string& path, const ListModel& list) {
    const std::vector<std::string> problems = store::CheckList(path);
    FUZZ_CHECK(problems.empty() == list.Sound());
    if (!list.HasHead())
        FUZZ_CHECK(problems.size() == 1);
    // qln check prints each problem so.
    for (const std::string& p : problems)
        FUZZ_CHECK(Printable(qln::Printable(shared::CodePageToUtf8(p))));
}

void CheckIndexReads(const std::string& path, const ListModel& list, int32_t listingCount) {
    fuzz::StoreOn s(path);
    s.state.ListingCount = listingCount;
    const bool loadFails = FailsWithFileError([&] { s.store.LoadLetterIndex(path); });
    FUZZ_CHECK(loadFails == !list.HasHead());
    if (!loadFails)
        FUZZ_CHECK(s.store.Index == list.IndexOnDisk());

    const int64_t n = std::max<int32_t>(0, listingCount);
    const bool rebuildFails = FailsWithFileError([&] { s.store.RebuildLetterIndex(path); });
    FUZZ_CHECK(rebuildFails == (n > list.Count()));
    if (!rebuildFails)
        FUZZ_CHECK(s.store.Index == list.IndexOfRecords(n));
    FUZZ_CHECK(s.messages.shown.empty());
}

void CheckDirectReads(const std::string& path, const ListModel& list, int32_t listingCount,
                      int32_t i, int32_t top, int32_t n) {
    fuzz::StoreOn s(path);
    s.state.ListingCount = listingCount;
    const int64_t count = list.Count();

    std::vector<std::string> names;
    const bool windowFails = FailsWithFileError([&] { names = s.store.ReadNameWindow(top, n); });
    const bool windowFits = n <= 0 || (top >= 0 && int64_t{top} + n <= count);
    FUZZ_CHECK(windowFails == !windowFits);
    if (!windowFails) {
        FUZZ_CHECK(names.size() == static_cast<std::size_t>(std::max(n, 0)));
        for (std::size_t k = 0; k < names.size(); ++k)
            FUZZ_CHECK(names[k] == list.Name(top + static_cast<int64_t>(k)));
    }

    store::ListingFields card;
    const bool cardFails = FailsWithFileError([&] { card = s.store.ReadCard(i); });
    if (i < 0 || i >= listingCount) {
        FUZZ_CHECK(!cardFails);
        for (const std::string& v : card.values)
            FUZZ_CHECK(v.empty());
    } else {
        // The card reads the 380 bytes of the fields.
        FUZZ_CHECK(cardFails == (RecordOffset(i) + store::MarkerOffset > list.Size()));
        if (!cardFails) {
            std::string stored = list.Stored(i);
            stored.resize(static_cast<std::size_t>(RecordSize), '\0');
            FUZZ_CHECK(card.values == ListModel(store::BlankFileImage() + stored).Fields(0).values);
        }
    }

    std::string name;
    const bool nameFails = FailsWithFileError([&] { name = s.store.ReadListingName(i); });
    FUZZ_CHECK(nameFails == (i < 0 || RecordOffset(i) + 40 > list.Size()));
    if (!nameFails)
        FUZZ_CHECK(name == list.Name(i));

    std::string plain;
    const std::size_t shownBefore = s.messages.shown.size();
    const bool listingFails = FailsWithFileError([&] { plain = s.store.ReadListing(i); });
    if (listingCount <= i) {
        FUZZ_CHECK(!listingFails && plain.empty());
        FUZZ_CHECK(s.messages.shown.size() == shownBefore + 1);
        FUZZ_CHECK(s.messages.shown.back() == shared::msg::InvalidRecordRead);
    } else {
        FUZZ_CHECK(s.messages.shown.size() == shownBefore);
        FUZZ_CHECK(listingFails == (i < 0 || RecordOffset(i) + RecordSize > list.Size()));
        if (!listingFails)
            FUZZ_CHECK(plain == store::ScrambleRecord(list.Stored(i)));
    }
}

void CheckTypedLookup(const std::string& path, const ListModel& list, int32_t listingCount,
                      const std::string& typed, int32_t start, int32_t end) {
    fuzz::StoreOn s(path);
    s.state.ListingCount = listingCount;
    int32_t found = -2;
    FUZZ_CHECK(!FailsWithFileError([&] { found = s.store.FindTypedName(typed, start, end); }));
    int64_t expected = -1;
    // Whether the leading parts of the run, as long as the text, are in
    // ascending order, none of them beginning with a space or holding a
    // control byte: a run in name order.
    bool ordered = true;
    const int64_t first = std::max<int32_t>(start, 0);
    const int64_t last = std::min({int64_t{end}, int64_t{listingCount} - 1, list.Count() - 1});
    if (typed.size() <= 40) {
        std::string before;
        for (int64_t r = first; r <= last; ++r) {
            const std::string bytes = list.NameBytes(r, typed.size());
            const std::string part = fuzz::Trimmed(bytes);
            for (std::size_t k = 0; k < bytes.size(); ++k)
                ordered = ordered && static_cast<unsigned char>(bytes[k]) >= (k == 0 ? 33 : 32);
            ordered = ordered && fuzz::Compare(before, part) <= 0;
            before = part;
            if (expected < 0 && fuzz::Compare(typed, part) == 0)
                expected = r;
        }
    }
    // In name order the look-up gives the scan's record; out of order, a
    // record of the run that matches, or none.
    if (ordered)
        FUZZ_CHECK(found == expected);
    else
        FUZZ_CHECK(found == -1 ||
                   (found >= first && found <= last &&
                    fuzz::Compare(typed, fuzz::Trimmed(list.NameBytes(found, typed.size()))) == 0));
}

void CheckScanner(const std::string& path, const ListModel& list, int32_t from, int32_t to,
                  std::size_t prefix, bool backward, bool stopEarly) {
    const int64_t count = list.Count();
    const bool refused = from < 0 || from > to || (from < to && to > count);
    std::unique_ptr<platform::OpenFile> file;
    if (FailsWithFileError([&] {
            file = std::make_unique<platform::OpenFile>(path, platform::OpenFile::Mode::Read);
        }))
        fuzz::Fail("the list file cannot be opened", __FILE__, __LINE__);
    store::ReadStats stats;
    store::RecordScanner scanner(*file, stats);
    FUZZ_CHECK(scanner.Count() == count);
    const std::size_t read = std::min(prefix, static_cast<std::size_t>(RecordSize));

    // The records handed over, in the order of the pass.
    int64_t next = backward ? to : from;
    int64_t blocks = 0;
    bool ended = true;
    auto visit = [&](const store::RecordBlock& b) {
        FUZZ_CHECK(b.count > 0);
        if (backward) {
            FUZZ_CHECK(b.first + b.count == next);
            next = b.first;
        } else {
            FUZZ_CHECK(b.first == next);
            next = b.first + b.count;
        }
        for (int64_t k = 0; k < b.count; ++k) {
            // Whole records but the last, of which the prefix.
            const std::size_t whole = k + 1 < b.count ? static_cast<std::size_t>(RecordSize) : read;
            FUZZ_CHECK(std::string(b.Record(k), whole) ==
                       list.Stored(b.first + k).substr(0, whole));
        }
        ++blocks;
        if (stopEarly) {
            ended = false;
            return false;
        }
        return true;
    };
    bool result = false;
    const bool failed = FailsWithFileError([&] {
        result = backward ? scanner.Backward(from, to, prefix, visit)
                          : scanner.Forward(from, to, prefix, visit);
    });
    FUZZ_CHECK(failed == refused);
    if (failed)
        return;
    FUZZ_CHECK(result == ended);
    if (ended)
        FUZZ_CHECK(next == (backward ? from : to));

    // The fields of each record, decoded and trimmed; the others empty.
    if (refused || from == to)
        return;
    const store::FieldSet chosen = static_cast<store::FieldSet>(prefix) & store::AllFields;
    int64_t expected = from;
    scanner.EachFields(from, to, chosen, [&](const store::RecordFields& r) {
        FUZZ_CHECK(r.record == expected);
        const store::ListingFields fields = list.Fields(expected);
        for (int f = 0; f < store::FieldCount; ++f) {
            if (chosen & store::FieldBit(static_cast<store::Field>(f)))
                FUZZ_CHECK(r.text[f] == fields.values[f]);
            else
                FUZZ_CHECK(r.text[f].empty());
        }
        ++expected;
        return true;
    });
    FUZZ_CHECK(expected == to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t countMode = in.U8();
    const uint32_t a = in.U32();
    const uint32_t b = in.U32();
    const uint32_t c = in.U32();
    const uint8_t typedLength = in.U8();
    const uint8_t flags = in.U8();
    const uint32_t countRaw = in.U32();
    const std::string typedBytes = in.Bytes(5);
    in.SkipTo(HeadBytes);
    const ListModel list(in.Rest());

    const std::string path = fuzz::RunFolder().File("list");
    testsupport::WriteBytes(path, list.Image());
    const int64_t count = list.Count();
    const bool wide = flags & 1;
    const int32_t listingCount = fuzz::PickCount(countMode, countRaw, count);
    const int32_t i = fuzz::PickRecord(a, wide, count);
    const int32_t j = fuzz::PickRecord(b, wide, count);

    CheckTheCheck(path, list);
    CheckIndexReads(path, list, listingCount);
    CheckDirectReads(path, list, listingCount, i, i, wide ? j : static_cast<int32_t>(b % 24));

    std::string typed = typedBytes.substr(0, std::min<std::size_t>(typedLength % 8, 5));
    if ((flags & 2) && count > 0)
        typed = fuzz::Trimmed(list.NameBytes(a % static_cast<uint64_t>(count), typedLength % 41));
    if (typedLength >= 200)
        typed.append(typedLength - 159, 'A'); // longer than a name can be
    CheckTypedLookup(path, list, listingCount, typed, i, j);

    CheckScanner(path, list, std::min(i, j), std::max(i, j), c % 400, c & 0x10000, flags & 4);
    CheckScanner(path, list, i, j, c % 400, !(c & 0x10000), false);
    return 0;
}
