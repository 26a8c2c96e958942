/*
 * Compares a list file with what its own records imply and gathers the differences as texts. The
 * size and head come first, then one pass over the names both checks their order and feeds the
 * letter-index rule. The index built that way is compared with the stored one entry by entry.
 * Apart from a file too short for its head, a problem does not stop the later checks, so one call
 * can report several kinds.
 */
#include "store/listcheck.h"

#include "platform/files.h"
#include "shared/strings.h"
#include "store/letterindexrule.h"
#include "store/listformat.h"
#include "store/nameorder.h"
#include "store/recordscanner.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

// Out-of-order pairs reported one by one before the rest are only counted.
constexpr int64_t ListedDisorders = 20;

} // namespace

std::vector<std::string> CheckList(const std::string& path) {
    std::vector<std::string> problems;
    try {
        platform::OpenFile f(path, platform::OpenFile::Mode::Read);
        const int64_t size = static_cast<int64_t>(f.Size());
        // Everything below reads inside the head or counts the records behind it, so a shorter
        // file ends the check here.
        if (size < HeadSize) {
            problems.push_back("The file is " + std::to_string(size) +
                               " bytes long, shorter than the 2066-byte head");
            return problems;
        }
        // The head a new list carries; no reader of the program looks at it,
        // but a file without it is no list.
        std::string header(static_cast<std::size_t>(HeaderSize), '\0');
        f.ReadAt(0, header.data(), header.size());
        if (header != BlankFileImage().substr(0, header.size()))
            problems.push_back("The first " + std::to_string(HeaderSize) +
                               " bytes are not the head of a list file");
        const int64_t count = RecordCount(size);
        const int64_t partial = size - RecordOffset(count);
        if (partial > 0)
            problems.push_back("A partial record of " + std::to_string(partial) +
                               " bytes follows record " + std::to_string(count - 1));

        std::string stored(static_cast<std::size_t>(IndexSize), '\0');
        f.ReadAt(static_cast<uint64_t>(IndexOffset), stored.data(), stored.size());

        LetterIndexRule rule;
        int64_t disorders = 0;
        ReadStats stats;
        const uint8_t mask = FieldMask(Name);
        // The two buffers take turns by record parity, which keeps the previous name without
        // copying it: record 5 is written to names[1] while names[0] still holds record 4. At
        // record 0 the other buffer is unset, so the order test needs a > 0.
        char names[2][40];
        RecordScanner(f, stats).EachStored(0, count, 40, [&](int64_t a, const char* rec) {
            char* name = names[a % 2];
            const char* previous = names[(a + 1) % 2];
            for (std::size_t k = 0; k < 40; ++k)
                name[k] = static_cast<char>(static_cast<uint8_t>(rec[k]) ^ mask);
            // Fed for each record, also one out of order, because the rebuilt index must cover the
            // names as they stand in the file.
            rule.Feed(static_cast<uint8_t>(name[0]));
            // Exactly the neighbours that insertions can make pass.
            if (a > 0 && !MayFollow(previous, name)) {
                // Counting goes on past the limit: 25 disorders give 20 texts and, after the pass,
                // one that speaks of 5 more.
                if (disorders < ListedDisorders)
                    problems.push_back("Record " + std::to_string(a) + " \"" +
                                       std::string(shared::Trimmed(name, 40)) +
                                       "\" sorts before record " + std::to_string(a - 1) + " \"" +
                                       std::string(shared::Trimmed(previous, 40)) + "\"");
                ++disorders;
            }
            return true;
        });
        if (disorders > ListedDisorders)
            problems.push_back(std::to_string(disorders - ListedDisorders) +
                               " more records sort before the record ahead of them");

        const LetterIndex onDisk = DecodeLetterIndex(stored);
        const LetterIndex rebuilt = rule.Finish();
        for (int c = 0; c < 256; ++c) {
            // Either bound being off reports the entry once, with both pairs. A misplaced record
            // can therefore show up here as well as among the disorders, if the stored index does
            // not reflect it.
            if (onDisk.first[c] != rebuilt.first[c] || onDisk.last[c] != rebuilt.last[c])
                problems.push_back("Letter index entry " + std::to_string(c) + " holds " +
                                   std::to_string(onDisk.first[c]) + ".." +
                                   std::to_string(onDisk.last[c]) + ", the records give " +
                                   std::to_string(rebuilt.first[c]) + ".." +
                                   std::to_string(rebuilt.last[c]));
        }
    } catch (const platform::FileError& e) {
        // A file that cannot be opened or read becomes one more text after those already found.
        // Exceptions of other types pass to the caller.
        problems.push_back(e.what());
    }
    return problems;
}

} // namespace store
