#include "catalogue/cataloguefile.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "shared/textfile.h"

#include <utility>

namespace catalogue {

namespace {

// The catalogue is written in blocks of about this size.
constexpr std::size_t WriteBlock = 64 * 1024;

ListCatalogue ParseLines(shared::TextLineReader& reader) {
    ListCatalogue entries;
    while (!reader.AtEnd()) {
        CatalogueEntry entry;
        entry.name = reader.ReadLine();
        entry.location = reader.ReadLine();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A line of the catalogue holds no line break and no end-of-file mark.
void CheckLine(const char* what, const std::string& text) {
    const std::size_t at = text.find_first_of("\r\n\x1A");
    if (at == std::string::npos)
        return;
    throw EntryRefused(std::string("The list ") + what + " \"" + text + "\" holds " +
                       (text[at] == '\x1A' ? "the end-of-file mark 0x1A" : "a line break") +
                       ", which the list catalogue cannot hold");
}

void CheckEntry(const CatalogueEntry& entry) {
    CheckLine("name", entry.name);
    CheckLine("location", entry.location);
}

void AppendEntry(std::string& out, const CatalogueEntry& entry) {
    shared::AppendTextLine(out, entry.name);
    shared::AppendTextLine(out, entry.location);
}

} // namespace

std::string CataloguePath(const std::string& appDir) {
    return appDir + shared::CatalogueFileName;
}

ListCatalogue ParseCatalogue(const std::string& content) {
    shared::TextLineReader reader(content);
    return ParseLines(reader);
}

std::string EncodeCatalogue(const ListCatalogue& entries) {
    std::string out;
    for (const CatalogueEntry& entry : entries)
        AppendEntry(out, entry);
    return out;
}

ListCatalogue ReadCatalogue(const std::string& path) {
    platform::OpenFile file(path, platform::OpenFile::Mode::Read);
    shared::TextLineReader reader = shared::TextLineReader::OfFile(file, shared::MaxTextLineLength);
    try {
        return ParseLines(reader);
    } catch (const shared::LineTooLong& e) {
        // No line of the catalogue can be longer than a path.
        throw platform::FileError(
            shared::ErrorKind::Corrupt,
            "Cannot read file \"" + path + "\": line " + std::to_string(e.LineNumber()) +
                " is longer than a path can be (" + std::to_string(e.MaxLength()) + " bytes)");
    }
}

void AppendCatalogueEntry(const std::string& path, const std::string& name,
                          const std::string& location) {
    // Reading first makes a missing or unreadable file fail before anything is
    // written. The entries are written again rather than the old bytes kept, so
    // that a last line without its CR LF, a name without a location or an
    // end-of-file mark cannot swallow the new entry.
    CheckEntry({name, location});
    ListCatalogue entries = ReadCatalogue(path);
    entries.push_back({name, location});
    WriteCatalogue(path, entries);
}

void WriteCatalogue(const std::string& path, const ListCatalogue& entries) {
    for (const CatalogueEntry& entry : entries)
        CheckEntry(entry);
    platform::FileReplacement out(path);
    std::string block;
    for (const CatalogueEntry& entry : entries) {
        AppendEntry(block, entry);
        if (block.size() >= WriteBlock) {
            out.Write(block);
            block.clear();
        }
    }
    out.Write(block);
    out.Commit();
}

} // namespace catalogue
