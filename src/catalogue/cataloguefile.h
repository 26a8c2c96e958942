// The catalogue of lists, ListDefs.dat in the application folder: two lines
// per entry, the name and then the location, each ended by CR LF.
#pragma once

#include "shared/error.h"

#include <string>
#include <vector>

namespace catalogue {

struct CatalogueEntry {
    std::string name;
    std::string location;
    bool operator==(const CatalogueEntry& o) const {
        return name == o.name && location == o.location;
    }
};
// Position 0 is the startup list.
using ListCatalogue = std::vector<CatalogueEntry>;

// Shown after the startup list's name where the lists are managed; never
// stored.
inline constexpr const char* StartupMark = " (Startup List)";

// AppDir + "ListDefs.dat".
std::string CataloguePath(const std::string& appDir);

// The entries of the file content by the text-file line rules.
ListCatalogue ParseCatalogue(const std::string& content);
std::string EncodeCatalogue(const ListCatalogue& entries);

// A name or location that the catalogue cannot hold: a CR or an LF would
// split its line, the byte 0x1A would end the file. Its text names it; its
// kind is InvalidInput.
class EntryRefused : public shared::Error {
public:
    explicit EntryRefused(const std::string& message)
        : shared::Error(shared::ErrorKind::InvalidInput, message) {}
};

// Each throws platform::FileError with the system's reason.
// Reads the file as a stream of lines; a line longer than a path can be
// (shared::MaxTextLineLength) fails, naming the file and the line.
ListCatalogue ReadCatalogue(const std::string& path);
// Fails when the file does not exist; replaces the file atomically with its
// entries followed by the new one.
void AppendCatalogueEntry(const std::string& path, const std::string& name,
                          const std::string& location);
void WriteCatalogue(const std::string& path, const ListCatalogue& entries);
// Both refuse (EntryRefused) a name or location holding a CR, an LF or the
// byte 0x1A, before anything is written.

} // namespace catalogue
