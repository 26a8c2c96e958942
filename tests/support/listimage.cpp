/*
 * List files are put together as strings, and read back from strings, with the store's own
 * encoders and decoders. Building starts from a blank image, appends one record per listing and
 * then fills in the letter index; reading derives the record count from the image's size and
 * decodes at each record's offset.
 */
#include "support/listimage.h"

#include "shared/strings.h"
#include "store/letterindexrule.h"
#include "store/listingstore.h"

namespace testsupport {

store::ListingFields Listing(const std::string& name, const std::string& phone) {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Phone] = phone;
    return f;
}

store::ListingFields ListingOf(const std::vector<std::string>& values) {
    store::ListingFields f;
    // Surplus values are ignored and missing ones leave their fields as they were built.
    for (std::size_t i = 0; i < values.size() && i < f.values.size(); ++i)
        f.values[i] = values[i];
    return f;
}

std::string ListingsImage(const std::vector<store::ListingFields>& listings,
                          const std::string& tail, uint8_t marker) {
    std::string image = store::BlankFileImage();
    std::vector<uint8_t> first;
    for (const store::ListingFields& l : listings) {
        // The first byte of the name as stored, padding included.
        const std::string name = shared::PadOrCut(l.values[store::Name], 1);
        // Padding to one byte means that an empty name still has a first byte to index. The cast
        // keeps bytes above 127 positive.
        first.push_back(static_cast<uint8_t>(name[0]));
        image += store::EncodeListing(l, marker);
    }
    // The index needs the first bytes of all records, so it is written last, over its place in the
    // blank image. The records keep their offsets only if the encoded index is exactly IndexSize
    // long.
    image.replace(static_cast<std::size_t>(store::IndexOffset),
                  static_cast<std::size_t>(store::IndexSize),
                  store::EncodeLetterIndex(store::BuildLetterIndex(first)));
    return image + tail;
}

std::string ListImage(const std::vector<std::string>& names, const std::string& tail) {
    std::vector<store::ListingFields> listings;
    for (const std::string& n : names)
        listings.push_back(Listing(n));
    return ListingsImage(listings, tail);
}

std::vector<std::string> NamesOf(const std::string& image) {
    std::vector<std::string> names;
    const int64_t count = store::RecordCount(static_cast<int64_t>(image.size()));
    // Only the leading 40 bytes of each record are cut out, enough for DecodeLeading to give the
    // name.
    for (int64_t i = 0; i < count; ++i)
        names.push_back(store::DecodeLeading(
            image.substr(static_cast<std::size_t>(store::RecordOffset(i)), 40), store::Name));
    return names;
}

std::vector<store::ListingFields> ListingsIn(const std::string& image) {
    std::vector<store::ListingFields> listings;
    const int64_t count = store::RecordCount(static_cast<int64_t>(image.size()));
    for (int64_t i = 0; i < count; ++i)
        listings.push_back(store::FieldsOf(store::DecodeRecord(
            image.substr(static_cast<std::size_t>(store::RecordOffset(i)), store::RecordSize))));
    return listings;
}

} // namespace testsupport
