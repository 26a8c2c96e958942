/*
 * Creates, extends, shortens, exports and checks list files for the handlers, which pass paths
 * already in the code page. Adding, deleting and exporting all go through CountListings, which
 * refuses a path that is no list before a listing is changed or printed. Texts are turned into the
 * code page on the way in and back into UTF-8 on the way out. The one state the commands share is
 * a flag that MarkChanged raises once a change is in its file; Main reads it to choose the exit
 * status of a failure.
 */
#include "commands.h"

#include "csv.h"
#include "refusal.h"
#include "vcardout.h"

#include "platform/files.h"
#include "shared/browserstate.h"
#include "shared/codepage.h"
#include "shared/strings.h"
#include "shared/uppercase.h"
#include "store/listcheck.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "store/listinguid.h"
#include "store/recordscanner.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>

namespace qln {

namespace {

// Output gathered before one write to standard output.
constexpr std::size_t OutputBytes = 1u << 20;

// The store reports its messages on standard error.
class StderrMessages : public store::StoreMessages {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "qln: %s\n", shared::CodePageToUtf8(text).c_str());
    }
};

// qln keeps no view of the list: its changes take every record the file
// holds under its lock.
struct OpenStore {
    // Members are built in the order they stand here: store is constructed with state and
    // messages, so both must come before it.
    shared::BrowserState state;
    StderrMessages messages;
    store::ListingStore store{state, messages, store::Counting::FollowFile};

    explicit OpenStore(const std::string& file) {
        // Counted before the store gets the path, so a path that is no list throws here.
        // DeleteListing also uses the count as the bound for a record number.
        state.ListingCount = CountListings(file);
        store.CurrentListFile = file;
    }
};

} // namespace

std::string ToBytes(const std::string& utf8, const std::string& what) {
    std::optional<std::string> bytes = shared::Utf8ToCodePage(utf8);
    if (!bytes)
        throw Refusal(shared::CannotHold(what));
    return *bytes;
}

namespace {

// Starts false in each process and is never cleared, so a failure that comes after a change still
// counts as one after a change.
bool changeMade = false;

// The path as messages name it (main escapes what they hold).
std::string Shown(const std::string& file) {
    return shared::CodePageToUtf8(file);
}

// Refuses a path that names no regular file, saying what it names.
void RequireListFile(const std::string& file) {
    if (platform::FileExists(file))
        return;
    // Looked up only to word the refusal: a missing path and a path to something else carry
    // different error kinds.
    const platform::FileType type = platform::WhatIsAt(file);
    if (type == platform::FileType::Nothing)
        throw Refusal(shared::ErrorKind::NotFound, Shown(file) + ": no such list file");
    throw Refusal(shared::ErrorKind::NotAFile,
                  Shown(file) + ": it is " + platform::Describe(type) + ", not a list file");
}

} // namespace

void MarkChanged() {
    changeMade = true;
}

bool ChangeMade() {
    return changeMade;
}

// Works byte by byte and lets the other bytes of multi-byte characters through unchanged. Doubling
// the backslash keeps an escape apart from text that looks like one: a tab becomes \x09, while a
// typed \x09 becomes \\x09.
std::string Printable(const std::string& utf8) {
    std::string out;
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        char hex[8];
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else if (c == 0xC2 && k + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[k + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[k + 1]) <= 0x9F) {
            // A C1 control, which terminals take as the start of a sequence.
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned char>(utf8[++k]));
            out += hex;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += utf8[k];
        }
    }
    return out;
}

int32_t CountListings(const std::string& file) {
    RequireListFile(file);
    platform::OpenFile f(file, platform::OpenFile::Mode::Read);
    uint64_t size = f.Size();
    // The length is tested before the header is read, so a short file gets its own message.
    if (size < static_cast<uint64_t>(store::HeadSize))
        throw Refusal(Shown(file) + ": not a list file (shorter than " +
                      std::to_string(store::HeadSize) + " bytes)");
    // The program never reads these bytes, but a file that does not begin
    // as every list does is no list.
    std::string header(static_cast<std::size_t>(store::HeaderSize), '\0');
    f.ReadAt(0, header.data(), header.size());
    if (header != store::BlankFileImage().substr(0, header.size()))
        throw Refusal(Shown(file) + ": not a list file (its first " +
                      std::to_string(store::HeaderSize) + " bytes are not a list's head)");
    int64_t count = store::RecordCount(static_cast<int64_t>(size));
    // The largest int32_t itself is refused too, so the cast below cannot overflow and the count
    // plus one still fits.
    if (count >= std::numeric_limits<int32_t>::max())
        throw Refusal(Shown(file) + ": too many listings");
    return static_cast<int32_t>(count);
}

void WriteOut(const std::string& bytes) {
    // A full count says only that stdout took the bytes, perhaps into its buffer; a failure to
    // pass them on shows at the later fflush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        throw Refusal(shared::ErrorKind::Io, "cannot write to standard output");
}

void NewList(const std::string& file) {
    const platform::FileType type = platform::WhatIsAt(file);
    if (type == platform::FileType::File)
        throw Refusal(shared::ErrorKind::Exists, Shown(file) + ": file already exists");
    if (type != platform::FileType::Nothing)
        throw Refusal(shared::ErrorKind::Exists, Shown(file) + ": it is " +
                                                     platform::Describe(type) +
                                                     "; a new list needs a free name");
    // Written whole under a scratch name, then put in place only where
    // nothing of that name is.
    platform::CreateNewFile(file, store::BlankFileImage());
    MarkChanged();
}

// The index f picks both the column name and the field width, so CsvColumns and store::Fields must
// keep the same order.
std::string LongerThanItsField(int f, std::size_t bytes) {
    return "the " + CsvColumns[static_cast<std::size_t>(f)] + " is " + std::to_string(bytes) +
           " bytes in " + shared::CodePageName() + ", longer than its field of " +
           std::to_string(store::Fields[static_cast<std::size_t>(f)].width);
}

void SayCut(int64_t values) {
    if (values > 0)
        std::fprintf(stderr, "qln: cut %lld %s to the width of %s\n",
                     static_cast<long long>(values), values == 1 ? "value" : "values",
                     values == 1 ? "its field" : "their fields");
}

// Values come in the order of CsvColumns; those past the last field are ignored, and fields
// without a value stay as ListingFields sets them up. All checks of the values come before the
// list is opened, so a refused value never touches the file.
int32_t AddListing(const std::string& file, const std::vector<std::string>& values,
                   const RowRules& rules) {
    store::ListingFields fields;
    int64_t cut = 0;
    for (std::size_t f = 0; f < values.size() && f < store::FieldCount; ++f) {
        std::string bytes = ToBytes(f == store::Name && rules.nameCase == NameCase::Capitals
                                        ? shared::UpperCaseAsTyped(values[f])
                                        : values[f],
                                    "the " + CsvColumns[f]);
        // What a read of the field keeps must fit: its blanks at the end go
        // (those at its start are stored as given, and count).
        const std::size_t width = static_cast<std::size_t>(store::Fields[f].width);
        std::size_t kept = bytes.size();
        while (kept > 0 && shared::IsTrimmedByte(static_cast<unsigned char>(bytes[kept - 1])))
            --kept;
        // With a width of 40, a value of 43 bytes that ends in three blanks has kept == 40 and
        // passes without --cut and without being counted.
        if (kept > width) {
            if (!rules.cut)
                throw Refusal(LongerThanItsField(static_cast<int>(f), kept) +
                              "; --cut cuts it to its field");
            ++cut;
        }
        // When kept fits the width, all that lies past the width is blanks, so this shortens the
        // value without losing text.
        fields.values[f] = shared::LeftChars(bytes, width);
    }
    // Tested on the cut value: a name that starts with a field's width of blanks is empty once
    // cut, even if letters followed.
    if (shared::IsTrimmedEmpty(fields.values[store::Name]))
        throw Refusal("the name is empty");
    OpenStore list(file);
    // The new copy carries its index.
    const store::ListChange change = list.store.InsertListing(store::BuildPlainRecord(fields, 1));
    // Marked before the notice about cut values, which is given only for a listing that has been
    // stored.
    MarkChanged();
    SayCut(cut);
    return change.record;
}

// The list is opened first because the check needs its count. In a list of 10 listings "9" removes
// the last one, "10" is refused as too high and "-1" as negative.
void DeleteListing(const std::string& file, const std::string& n) {
    OpenStore list(file);
    int64_t i = -1;
    const char* end = n.data() + n.size();
    auto [ptr, ec] = std::from_chars(n.data(), end, i);
    // The whole text must be a number: from_chars stops at the x of "12x", so ptr falls short of
    // end, and it takes neither a leading space nor a "+".
    if (n.empty() || ec == std::errc::invalid_argument || ptr != end)
        throw Refusal("record number \"" + n + "\" is not a number");
    // On overflow from_chars leaves i as it was, so the sign in the text decides which refusal a
    // number of too many digits gets.
    if (ec == std::errc::result_out_of_range && n[0] == '-')
        i = -1;
    else if (ec == std::errc::result_out_of_range || i >= list.state.ListingCount)
        throw Refusal("record number " + n + " is not below the count of listings (" +
                      std::to_string(list.state.ListingCount) + ")");
    if (i < 0)
        throw Refusal("record number " + n + " is negative");
    // Here i is at least 0 and below ListingCount, so the cast loses nothing.
    list.store.DeleteListing(static_cast<int32_t>(i));
    MarkChanged();
}

// Every format shares one pass over the records: each record is converted to UTF-8, appended to
// out as a row or a card, and out is written whenever it reaches OutputBytes. Memory use therefore
// does not grow with the list.
void ExportList(const std::string& file, ExportFormat format) {
    int32_t count = CountListings(file);
    platform::OpenFile src(file, platform::OpenFile::Mode::Read);
    store::ReadStats stats;
    const bool csv = format == ExportFormat::Csv || format == ExportFormat::Spreadsheet;
    std::string out = format == ExportFormat::Spreadsheet ? Utf8ByteOrderMark : "";
    if (csv)
        out += CsvRow(CsvColumns);
    std::vector<std::string> row(store::FieldCount);
    CardFields card;
    store::ListingUids uids;
    store::RecordScanner(src, stats)
        .EachFields(0, count, store::AllFields, [&](const store::RecordFields& fields) {
            for (int f = 0; f < store::FieldCount; ++f) {
                row[f] = shared::CodePageToUtf8(fields.text[f]);
                if (format == ExportFormat::Spreadsheet)
                    row[f] = SpreadsheetValue(row[f]);
            }
            if (csv) {
                out += CsvRow(row);
            } else {
                for (int f = 0; f < store::FieldCount; ++f)
                    card[f] = row[f];
                // uids lives as long as the whole export and is asked once for each record, in the
                // order of the scan.
                AppendCard(card,
                           format == ExportFormat::Vcard3 ? VcardVersion::V3 : VcardVersion::V4,
                           uids.Next(fields.plain), out);
            }
            if (out.size() >= OutputBytes) {
                WriteOut(out);
                out.clear();
            }
            return true;
        });
    // Writes what is left below the threshold; for a list without listings that is the header row
    // in CSV and nothing in vCard.
    WriteOut(out);
    // Flushed here so that a full disk or a closed pipe is reported as a failed export.
    if (std::fflush(stdout) != 0)
        throw Refusal(shared::ErrorKind::Io, "cannot write to standard output");
}

std::size_t CheckListFile(const std::string& file) {
    // Only the path is checked here, not the head as in CountListings, so that a damaged file
    // still reaches CheckList.
    RequireListFile(file);
    std::vector<std::string> problems = store::CheckList(file);
    // The names of a list may hold any byte: none reaches the terminal as a
    // control character.
    for (const std::string& p : problems)
        WriteOut(Printable(shared::CodePageToUtf8(p)) + "\n");
    return problems.size();
}

} // namespace qln
