// qln import against repeated adds, with the tool's own code called as a
// library: an import that succeeds gives the same file, byte for byte, as
// adding its rows one by one (each value trimmed, as a read of the field
// trims it); one that is refused leaves the list as it was. Every list built
// by adds and deletes passes the check.
//
// Input: a byte choosing the code page (0 Windows-1252, 1 Windows-1251,
// 2 Windows-932, other values 1252) in its low five bits; with 0x80 added,
// each call of the file layer that the import makes fails in turn, which
// leaves the list as it was and no scratch file; with 0x40, the import and
// the adds cut values longer than their fields (--cut); with 0x20, the import
// sorts in runs of a kilobyte, written beside the list and merged, instead of
// in memory. Then the changes that make the list to
// start from, each ended by a 0 byte, the last by two: a name to add, or the
// byte 0x7F and a listing number as typed to delete it; then the CSV text.
// Without two 0 bytes in a row the list starts blank and all of it is CSV.
#include "support/check.h"
#include "support/listmodel.h"

#include "commands.h"
#include "csv.h"
#include "refusal.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "store/listcheck.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/tempdir.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Changes made before the import, at most.
constexpr std::size_t MaxFirstChanges = 32;
constexpr char DeleteMark = '\x7F';
// The calls of one import that fail in turn, at most.
constexpr int MaxCalls = 400;

int CodePageOf(uint8_t selector) {
    switch (selector) {
    case 1:
        return 1251;
    case 2:
        return 932;
    default:
        return 1252;
    }
}

void UseCodePageOnce(int number) {
    static int inForce = 0;
    if (number == inForce)
        return;
    FUZZ_CHECK(shared::UseCodePage(number));
    inForce = number;
}

// True when qln refuses the command, which then changes nothing.
template <class F> bool Refused(F&& f) {
    try {
        f();
        return false;
    } catch (const qln::Refusal&) {
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    UseCodePageOnce(CodePageOf(data[0] & 0x1F));
    const bool failEachCall = data[0] & 0x80;
    qln::RowRules rules;
    rules.cut = data[0] & 0x40;
    const std::size_t runBytes = (data[0] & 0x20) ? 1024 : std::size_t{16} << 20;
    auto import = [&](const std::string& list, const std::string& path) {
        qln::ImportFile(list, path, rules, runBytes);
    };
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> firstChanges;
    std::string csv = input;
    const std::size_t end = input.find(std::string("\0\0", 2));
    if (end != std::string::npos) {
        csv = input.substr(end + 2);
        for (std::size_t at = 0; at <= end && firstChanges.size() < MaxFirstChanges;) {
            const std::size_t stop = input.find('\0', at);
            firstChanges.push_back(input.substr(at, stop - at));
            at = stop + 1;
        }
    }

    static const testsupport::TempDir folder;
    const std::string base = folder.File("base");
    const std::string imported = folder.File("imported");
    const std::string added = folder.File("added");
    const std::string csvPath = folder.File("rows.csv");

    // The list to start from, built by adds and deletes; what qln refuses is
    // left out.
    testsupport::WriteBytes(base, store::BlankFileImage());
    for (const std::string& change : firstChanges) {
        if (!change.empty() && change[0] == DeleteMark)
            Refused([&] { qln::DeleteListing(base, change.substr(1)); });
        else
            Refused([&] { qln::AddListing(base, {change}); });
    }
    const std::string start = testsupport::ReadBytes(base);
    FUZZ_CHECK(store::CheckList(base).empty());

    testsupport::WriteBytes(imported, start);
    testsupport::WriteBytes(csvPath, csv);
    const std::vector<std::string> files = folder.Entries();
    // The lists of imports that went through although a call failed.
    std::vector<std::string> despiteFailure;
    for (int failAt = 1; failEachCall && failAt <= MaxCalls; ++failAt) {
        bool faulted = false;
        bool failed = false;
        // A removal of a scratch file failed: it stays until the next change
        // of the list removes it, which a change made at once shows (the
        // next round may fail before its own change of the list).
        bool removalFailed = false;
        {
            testsupport::FileFault fault([&, calls = 0](const testsupport::FileCall& call) mutable {
                if (++calls != failAt)
                    return 0;
                faulted = true;
                removalFailed = call.call == testsupport::Call::Remove;
                return EIO;
            });
            try {
                import(imported, csvPath);
            } catch (const qln::Refusal&) {
                failed = true;
            } catch (const platform::FileError&) {
                failed = true;
            }
        }
        if (!removalFailed)
            FUZZ_CHECK(folder.Entries() == files);
        const std::string bytes = testsupport::ReadBytes(imported);
        testsupport::WriteBytes(imported, start);
        if (removalFailed) {
            FUZZ_CHECK(!Refused([&] { qln::AddListing(imported, {"DEBRIS"}); }));
            FUZZ_CHECK(folder.Entries() == files);
            testsupport::WriteBytes(imported, start);
        }
        if (!faulted)
            break;
        if (failed)
            FUZZ_CHECK(bytes == start);
        else
            despiteFailure.push_back(bytes);
    }
    if (Refused([&] { import(imported, csvPath); })) {
        FUZZ_CHECK(testsupport::ReadBytes(imported) == start);
        FUZZ_CHECK(folder.Entries() == files);
        FUZZ_CHECK(despiteFailure.empty());
        return 0;
    }
    FUZZ_CHECK(folder.Entries() == files);
    for (const std::string& list : despiteFailure)
        FUZZ_CHECK(list == testsupport::ReadBytes(imported));

    // The same rows added one by one, each accepted since the import took
    // them all.
    testsupport::WriteBytes(added, start);
    qln::CsvReader reader(csv);
    std::vector<std::string> row;
    // A text that begins as a vCard was imported as cards, which this
    // harness does not add one by one.
    bool header = false;
    try {
        header = reader.Next(row) && row == qln::CsvColumns;
    } catch (const qln::Refusal&) {
    }
    if (!header)
        return 0;
    while (reader.Next(row)) {
        for (std::string& value : row)
            value = fuzz::Trimmed(value);
        FUZZ_CHECK(!Refused([&] { qln::AddListing(added, row, rules); }));
    }
    FUZZ_CHECK(testsupport::ReadBytes(imported) == testsupport::ReadBytes(added));
    FUZZ_CHECK(store::CheckList(added).empty());
    return 0;
}
