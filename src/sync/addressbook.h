// The two things a sync works with besides the list and its state, as
// interfaces: the address book on the server (the CardDAV client gives it;
// tests give one in memory) and the rules that turn cards into listings and
// listings into cards (qln's import and export give them).
#pragma once

#include "store/listformat.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace listsync {

enum class CardVersion { V3, V4 };

// A card as the server holds it.
struct ServerCard {
    std::string href;
    std::string etag;
    std::string text;
};

// What changed in the address book since a sync token.
struct Changes {
    struct Item {
        std::string href;
        std::string etag; // "" when removed
        bool removed = false;
    };
    std::vector<Item> items;
    // Every card of the collection is listed (there was no token, or the
    // server no longer knew it): a card that is not listed is gone.
    bool complete = false;
    // The token to keep for the next run; "" when the server offers none.
    std::string token;
};

// How a conditional write ended.
enum class WriteStatus {
    Done,
    // 412: the card changed (If-Match), or a card is there (If-None-Match).
    Changed,
    // 404: the card is not there.
    Missing,
    // The server refused the card as it is (a UID that another of its cards
    // has, a card too large).
    Refused,
};
struct WriteResult {
    WriteStatus status = WriteStatus::Done;
    // The card's new ETag where the server gave one.
    std::string etag;
};

// The address book. Its failures (the network, the server's refusals, an
// answer that is not well-formed) are thrown as shared::Error, with a text
// that says what failed.
class AddressBook {
public:
    virtual ~AddressBook() = default;
    // The collection's address, as the state keeps it.
    virtual std::string Collection() const = 0;
    // The version of the cards it takes.
    virtual CardVersion Version() const = 0;
    // What changed since token; everything when token is "".
    virtual Changes ChangesSince(const std::string& token) = 0;
    // The cards at these addresses; an address without a card is left out.
    virtual std::vector<ServerCard> Fetch(const std::vector<std::string>& hrefs) = 0;
    // A new card where none is (If-None-Match: *).
    virtual WriteResult Create(const std::string& href, const std::string& card) = 0;
    // The same for several cards (address, card) at once, sent side by side
    // where the address book can; the results in their order.
    virtual std::vector<WriteResult>
    CreateAll(const std::vector<std::pair<std::string, std::string>>& cards) {
        std::vector<WriteResult> results;
        for (const auto& [href, card] : cards)
            results.push_back(Create(href, card));
        return results;
    }
    // The card replaced while its ETag is still etag (If-Match).
    virtual WriteResult Replace(const std::string& href, const std::string& etag,
                                const std::string& card) = 0;
    // The card removed while its ETag is still etag (If-Match).
    virtual WriteResult Remove(const std::string& href, const std::string& etag) = 0;
    // The address a new card of this UID takes.
    virtual std::string NewHref(const std::string& uid) const = 0;
};

// The listing a card gives, and where in the card each field was read.
struct CardListing {
    // The plain 382-byte record, as an import would store it.
    std::string plain;
    // For each field the line of the card (1 for the first) at which the
    // property it was read from begins; 0 where the field is from none.
    std::array<std::size_t, store::FieldCount> lines{};
};

class CardCodec {
public:
    virtual ~CardCodec() = default;
    // The listing of a card by the import's rules; false, with the reason
    // in why, when the card gives none.
    virtual bool Read(const std::string& card, CardListing& out, std::string& why) = 0;
    // The whole card of a listing (a plain record) with this UID, as an
    // export writes it.
    virtual std::string Card(const char* plain, CardVersion version, const std::string& uid) = 0;
    // The content lines that one field of a listing gives a card, folded and
    // each ended by CR LF; "" for an empty field.
    virtual std::string Properties(const char* plain, CardVersion version, store::Field f) = 0;
};

} // namespace listsync
