// The catalogue's reader and writers against the line rules: the entries of
// any content, read from memory and from a file as a stream of bounded
// lines; a rewrite that gives back the same entries or is refused with
// nothing written; an added entry after the old ones.
//
// Input: the content of the catalogue file.
#include "support/check.h"
#include "support/textlines.h"

#include "catalogue/cataloguefile.h"
#include "platform/files.h"
#include "shared/textfile.h"
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace {

using catalogue::CatalogueEntry;
using catalogue::ListCatalogue;

// The entries by the rules: line 2k the name and 2k + 1 the location of
// entry k, a missing last location empty.
ListCatalogue EntriesOf(const std::vector<std::string>& lines) {
    ListCatalogue entries;
    for (std::size_t k = 0; k < lines.size(); k += 2)
        entries.push_back({lines[k], k + 1 < lines.size() ? lines[k + 1] : std::string()});
    return entries;
}

std::string Encoded(const ListCatalogue& entries) {
    std::string out;
    for (const CatalogueEntry& e : entries)
        out += e.name + "\r\n" + e.location + "\r\n";
    return out;
}

bool Storable(const ListCatalogue& entries) {
    for (const CatalogueEntry& e : entries)
        if ((e.name + e.location).find_first_of("\r\n\x1A") != std::string::npos)
            return false;
    return true;
}

bool Readable(const ListCatalogue& entries) {
    for (const CatalogueEntry& e : entries)
        if (e.name.size() > shared::MaxTextLineLength ||
            e.location.size() > shared::MaxTextLineLength)
            return false;
    return true;
}

// The entries of the file, or nothing when it cannot be read.
bool ReadFile(const std::string& path, ListCatalogue& entries) {
    try {
        entries = catalogue::ReadCatalogue(path);
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}

// What a writer does to a file: written, or refused with the file as it was
// and no scratch file left.
template <class F>
void CheckWrite(const testsupport::TempDir& folder, const std::string& path, bool allowed,
                const std::string& wanted, F&& write) {
    const std::string before = testsupport::ReadBytes(path);
    const std::vector<std::string> files = folder.Entries();
    bool refused = false;
    try {
        write();
    } catch (const catalogue::EntryRefused&) {
        refused = true;
    } catch (const platform::FileError&) {
        refused = true;
    }
    FUZZ_CHECK(refused == !allowed);
    FUZZ_CHECK(folder.Entries() == files);
    FUZZ_CHECK(testsupport::ReadBytes(path) == (allowed ? wanted : before));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const ListCatalogue entries = EntriesOf(fuzz::LinesOf(content));
    FUZZ_CHECK(catalogue::ParseCatalogue(content) == entries);

    static const testsupport::TempDir folder;
    const std::string path = catalogue::CataloguePath(folder.Path());
    testsupport::WriteBytes(path, content);
    ListCatalogue read;
    FUZZ_CHECK(ReadFile(path, read) == Readable(entries));
    if (Readable(entries))
        FUZZ_CHECK(read == entries);

    // Written again: the same entries, each line ended by CR LF.
    const std::string copy = folder.File("copy");
    testsupport::WriteBytes(copy, "");
    const bool storable = Storable(entries);
    CheckWrite(folder, copy, storable, Encoded(entries),
               [&] { catalogue::WriteCatalogue(copy, entries); });
    if (storable) {
        FUZZ_CHECK(catalogue::EncodeCatalogue(entries) == Encoded(entries));
        FUZZ_CHECK(ReadFile(copy, read) == Readable(entries));
        if (Readable(entries))
            FUZZ_CHECK(read == entries);
    }

    // One entry more after the old ones.
    ListCatalogue more = entries;
    more.push_back({"NEW LIST", folder.File("new.qln")});
    CheckWrite(folder, path, storable && Readable(entries), Encoded(more),
               [&] { catalogue::AppendCatalogueEntry(path, "NEW LIST", folder.File("new.qln")); });
    return 0;
}
