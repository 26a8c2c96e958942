#include "catalogue/cataloguefile.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "shared/textfile.h"

#include <utility>

namespace catalogue {

std::string CataloguePath(const std::string& appDir) {
    return appDir + shared::CatalogueFileName;
}

ListCatalogue ParseCatalogue(const std::string& content) {
    shared::TextLineReader reader(content);
    ListCatalogue entries;
    while (!reader.AtEnd()) {
        CatalogueEntry entry;
        entry.name = reader.ReadLine();
        entry.location = reader.ReadLine();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string EncodeCatalogue(const ListCatalogue& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() * 2);
    for (const CatalogueEntry& entry : entries) {
        lines.push_back(entry.name);
        lines.push_back(entry.location);
    }
    return shared::JoinTextLines(lines);
}

ListCatalogue ReadCatalogue(const std::string& path) {
    return ParseCatalogue(platform::ReadWholeFile(path));
}

void AppendCatalogueEntry(const std::string& path, const std::string& name,
                          const std::string& location) {
    // Reading first makes a missing or unreadable file fail before anything is
    // written. The entries are written again rather than the old bytes kept, so
    // that a last line without its CR LF, a name without a location or an
    // end-of-file mark cannot swallow the new entry.
    ListCatalogue entries = ReadCatalogue(path);
    entries.push_back({name, location});
    WriteCatalogue(path, entries);
}

void WriteCatalogue(const std::string& path, const ListCatalogue& entries) {
    platform::ReplaceFile(path, EncodeCatalogue(entries));
}

} // namespace catalogue
