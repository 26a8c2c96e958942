/*
 * Merges sorted insertions into a name-ordered list and drops the records to remove, in one pass
 * from the old file to its replacement. Each scanned record is either matched to a removal and
 * left out, or written after the insertions that belong before it. firstBytes gains one byte for
 * each record put into the buffer, so the index built from it follows the written order. That
 * index goes over the copied head just before the commit.
 */
#include "listbatch.h"

#include "platform/files.h"
#include "shared/error.h"
#include "shared/strings.h"
#include "store/letterindexrule.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "store/recordscanner.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace store {

namespace {

constexpr std::size_t FlushBytes = 8u << 20;

// The trimmed name of a stored record.
std::string NameOf(const std::string& stored) {
    return DecodeLeading(stored.substr(0, static_cast<std::size_t>(Fields[Name].width)), Name);
}

[[noreturn]] void Refuse(const std::string& file, const std::string& why) {
    throw shared::Error(shared::ErrorKind::Corrupt, "The list file \"" + file + "\" " + why);
}

} // namespace

ListBatchOutcome ApplyListBatch(const std::string& file, const ListBatch& batch) {
    ListBatchOutcome outcome;
    // The insertions in name order, equal names last given first.
    struct Insertion {
        std::string name;
        std::size_t at;
    };
    std::vector<Insertion> inserts;
    for (std::size_t i = 0; i < batch.insertions.size(); ++i)
        inserts.push_back({NameOf(batch.insertions[i]), i});
    // For equal names the higher place in the batch goes first: places 0 and 1, both ADAM, come
    // out as 1, 0, as if each had been put before the equals already there.
    std::sort(inserts.begin(), inserts.end(), [](const Insertion& a, const Insertion& b) {
        const int c = shared::CompareBytes(a.name, b.name);
        return c != 0 ? c < 0 : a.at > b.at;
    });
    // Each removal, by its bytes, with the places in the batch that name it.
    std::map<std::string_view, std::vector<std::size_t>> removals;
    // Places are pushed from highest to lowest so that pop_back takes the lowest. Equal removals
    // at places 0 and 2 give {2, 0}; if the file holds one such record, 2 ends up in notFound. The
    // keys are views into batch.
    for (std::size_t i = batch.removals.size(); i-- > 0;)
        removals[batch.removals[i]].push_back(i);

    platform::OpenFile src(file, platform::OpenFile::Mode::Change);
    const uint64_t size = src.Size();
    if (size < static_cast<uint64_t>(HeadSize))
        Refuse(file, "is shorter than its head");
    const int64_t count = RecordCount(static_cast<int64_t>(size));
    if (batch.removals.empty() && inserts.empty()) {
        outcome.count = count;
        return outcome;
    }
    platform::FileReplacement out(src);
    ReadStats stats;
    std::string head(static_cast<std::size_t>(HeadSize), '\0');
    src.ReadAt(0, head.data(), head.size());
    // The old head holds the room at the front; its index part can be filled in only when every
    // record has been placed.
    std::string buffer = head;
    std::vector<uint8_t> firstBytes;
    firstBytes.reserve(static_cast<std::size_t>(count) + inserts.size());
    auto flush = [&](bool always) {
        if (always || buffer.size() >= FlushBytes) {
            out.Write(buffer);
            buffer.clear();
        }
    };
    std::size_t next = 0;
    // An empty key would stop at the first insertion with a name, so the last call sets all to
    // write whatever is left.
    auto insertUpTo = [&](std::string_view key, bool all) {
        while (next < inserts.size() &&
               (all || shared::CompareBytes(inserts[next].name, key) <= 0)) {
            const std::string& stored = batch.insertions[inserts[next++].at];
            buffer += stored;
            firstBytes.push_back(FirstNameByte(stored[0]));
            ++outcome.inserted;
            flush(false);
        }
    };

    std::string prev;
    RecordScanner(src, stats)
        .EachRecord(
            0, count, FieldBit(Name), static_cast<std::size_t>(RecordSize),
            [&](const RecordFields& r) {
                const std::string_view key = r.text[Name];
                const char* name = r.plain + Fields[Name].offset;
                // The key is the trimmed name, so one that starts past the field's first byte had
                // spaces before it. A blank name has an empty key and passes.
                if (!key.empty() && key.data() != name)
                    Refuse(file, "has a name that begins with a space (record " +
                                     std::to_string(r.record) + ")");
                if (r.record > 0 && shared::CompareBytes(key, prev) < 0)
                    Refuse(file, "is not in name order (record " + std::to_string(r.record) + ")");
                // Set before the removal lookup, so that removed records count in the order check
                // too.
                prev.assign(key.data(), key.size());
                auto removal =
                    removals.find(std::string_view(r.stored, static_cast<std::size_t>(RecordSize)));
                // An emptied list means that each request for these bytes has been met; further
                // identical records stay.
                if (removal != removals.end() && !removal->second.empty()) {
                    removal->second.pop_back();
                    ++outcome.removed;
                    // Insertions due here wait for the next kept record. Its name is not lower
                    // than this one, so the order holds.
                    return true;
                }
                insertUpTo(key, false);
                buffer.append(r.stored, static_cast<std::size_t>(RecordSize));
                firstBytes.push_back(static_cast<uint8_t>(name[0]));
                flush(false);
                return true;
            });
    insertUpTo({}, true);
    flush(true);
    // A trailing piece shorter than a record stays at the end, as an
    // insertion copies it.
    const uint64_t tail = static_cast<uint64_t>(RecordOffset(count));
    if (size > tail)
        out.CopyFrom(src, tail, size - tail);
    const std::string index = EncodeLetterIndex(BuildLetterIndex(firstBytes));
    out.WriteAt(static_cast<uint64_t>(IndexOffset), index.data(), index.size());
    out.Commit();
    for (const auto& [bytes, left] : removals)
        outcome.notFound.insert(outcome.notFound.end(), left.begin(), left.end());
    // The map gave the leftovers in the order of their record bytes; the caller gets them by place
    // in the batch.
    std::sort(outcome.notFound.begin(), outcome.notFound.end());
    outcome.count = count - outcome.removed + outcome.inserted;
    return outcome;
}

} // namespace store
