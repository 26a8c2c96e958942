// Cards and listings for a sync, by the rules of import and export: the
// sync reads the server's cards as qln import reads a vCard file, and writes
// listings as qln export --vcard writes them.
#pragma once

#include "sync/addressbook.h"

namespace qln {

class ImportExportCodec : public listsync::CardCodec {
public:
    bool Read(const std::string& card, listsync::CardListing& out, std::string& why) override;
    std::string Card(const char* plain, listsync::CardVersion version,
                     const std::string& uid) override;
    std::string Properties(const char* plain, listsync::CardVersion version,
                           store::Field f) override;
};

} // namespace qln
