// Lists built straight from bytes, and a store on a temporary folder whose
// messages are recorded.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace storetest {

// The little-endian integer at a byte offset.
inline int32_t Int32At(const std::string& s, std::size_t at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
    return static_cast<int32_t>(u);
}

inline std::string Plain(const std::string& name, const std::string& phone = "",
                         uint8_t marker = 1) {
    store::ListingFields f;
    f.values[store::Name] = name;
    f.values[store::Phone] = phone;
    return store::BuildPlainRecord(f, marker);
}

// The decoded first bytes of the names, as the index rule sees them.
inline std::vector<uint8_t> FirstBytes(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    for (const auto& n : names)
        out.push_back(static_cast<uint8_t>(n.empty() ? ' ' : n[0]));
    return out;
}

// A list file holding these names in this order, with the index they give.
inline std::string ListBytes(const std::vector<std::string>& names) {
    std::string bytes = store::BlankFileImage();
    bytes.replace(static_cast<std::size_t>(store::IndexOffset),
                  static_cast<std::size_t>(store::IndexSize),
                  store::EncodeLetterIndex(store::BuildLetterIndex(FirstBytes(names))));
    for (const auto& n : names)
        bytes += store::ScrambleRecord(Plain(n));
    return bytes;
}

// The trimmed names of a list file, straight from its bytes.
inline std::vector<std::string> NamesOf(const std::string& bytes) {
    std::vector<std::string> names;
    const int64_t count = store::RecordCount(static_cast<int64_t>(bytes.size()));
    for (int64_t i = 0; i < count; ++i)
        names.push_back(store::DecodeLeading(
            bytes.substr(static_cast<std::size_t>(store::RecordOffset(i)), 40), store::Name));
    return names;
}

struct RecordedMessages : store::StoreMessages {
    std::vector<std::string> texts;
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
};

// One list file "list.qln" in a fresh folder, with a store open on it.
struct StoreOnFile {
    testsupport::TempDir dir;
    shared::BrowserState state;
    RecordedMessages messages;
    store::ListingStore store{state, messages};
    std::string path = dir.File("list.qln");

    explicit StoreOnFile(const std::string& bytes) {
        testsupport::WriteBytes(path, bytes);
        store.CurrentListFile = path;
        state.ListingCount =
            static_cast<int32_t>(store::RecordCount(static_cast<int64_t>(bytes.size())));
    }
    explicit StoreOnFile(const std::vector<std::string>& names) : StoreOnFile(ListBytes(names)) {}
    std::string Bytes() const { return testsupport::ReadBytes(path); }
    std::vector<std::string> Names() const { return NamesOf(Bytes()); }
};

} // namespace storetest
