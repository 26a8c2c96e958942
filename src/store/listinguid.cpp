/*
 * Derives a listing's UID from its first 380 plain bytes, and numbers equal listings by counting
 * their digests while the trimmed name stays the same.
 */
#include "listinguid.h"

#include "store/listformat.h"

namespace store {

namespace {

// The namespace of listings' UUIDs: the version 5 UUID of the address
// "urn:quillon:listing" in the RFC's URL namespace.
constexpr shared::Uuid ListingSpace = {0xba, 0x9f, 0x4e, 0x8d, 0x7e, 0x88, 0x53, 0xb7,
                                       0x82, 0x4f, 0xaa, 0xfc, 0x7f, 0xcc, 0xfe, 0xef};

} // namespace

std::string ListingUid(std::string_view fields, int place) {
    std::string name(fields.substr(0, CardBytes));
    // The first of equal listings hashes the bare bytes; the second hashes them followed by "#2".
    if (place > 1)
        name += "#" + std::to_string(place);
    return "urn:uuid:" + shared::UuidText(shared::NameUuid(ListingSpace, name));
}

std::string ListingUids::Next(const char* plain) {
    const std::string_view fields(plain, CardBytes);
    std::string_view name = fields.substr(0, static_cast<std::size_t>(Fields[Name].width));
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32)
        name.remove_suffix(1);
    // Equal listings must arrive within one run of their name: a name that returns later starts
    // again at place 1.
    if (name != name_) {
        name_.assign(name.data(), name.size());
        seen_.clear();
    }
    const int place = ++seen_[shared::Sha1(fields)];
    return ListingUid(fields, place);
}

} // namespace store
