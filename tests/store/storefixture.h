// Lists built straight from bytes, and a store on a temporary folder whose
// messages are recorded.
#pragma once

#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/listimage.h"
#include "support/tempdir.h"

#include "platform/filehooks.h"

#include <chrono>
#include <functional>
#include <random>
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
    return store::BuildPlainRecord(testsupport::Listing(name, phone), marker);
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
    explicit StoreOnFile(const std::vector<std::string>& names)
        : StoreOnFile(testsupport::ListImage(names)) {}
    std::string Bytes() const { return testsupport::ReadBytes(path); }
    std::vector<std::string> Names() const { return testsupport::NamesOf(Bytes()); }
};

// The way a change takes the records that keep their offsets, for as long as
// it lives.
class KeptWay {
public:
    explicit KeptWay(platform::filehooks::KeptRecords how)
        : before_(platform::filehooks::SetKeptRecords(how)) {}
    ~KeptWay() { platform::filehooks::SetKeptRecords(before_); }

private:
    platform::filehooks::KeptRecords before_;
};

// Runs the change in a child process killed at a random moment within span,
// rounds times, each from the old bytes: the list file is then the old bytes
// or the changed ones and passes the check. A killed change may leave its
// scratch copy, so every other file of the list's folder is removed after
// each round.
void KillDuringChange(const std::string& path, const std::string& old, const std::string& changed,
                      const std::function<void()>& change, std::chrono::microseconds span,
                      int rounds, unsigned seed);

// Names over a small alphabet with spaces, so that runs, equal names and
// leading spaces are common; sorted by their trimmed text or not at all.
std::vector<std::string> RandomNames(std::mt19937& rng, std::size_t n, bool sorted);

} // namespace storetest
