// Changes of a list whose records mostly keep their offsets, on the ordinary
// folder and on an XFS image with reflink (made on a loop device when the run
// is root, with Debian's xfsprogs), where the new copy shares the blocks it
// keeps: each beside a durable replacement that shares every block
// (cp --reflink=always), or beside a durable copy of every byte where every
// record moves.
#include "benchlists.h"
#include "benchstore.h"
#include "results.h"

#include "platform/files.h"
#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/xfsimage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace bench {

namespace {

// Large enough for the lists of two million listings, their copies and the
// bounds; the image takes on disk only what is written into it.
constexpr uint64_t XfsBytes = uint64_t{8} << 30;

// The folder on the XFS image, mounted at its first use; nullptr (and a note
// under the table) where the run cannot mount one.
const std::string* XfsFolder() {
    static std::unique_ptr<testsupport::XfsImage> image;
    static std::string folder;
    if (!image) {
        image = std::make_unique<testsupport::XfsImage>(XfsBytes);
        if (image->Mounted())
            folder = image->Path();
    }
    if (!image->Mounted()) {
        Note("The rows on XFS are left out: no XFS image with reflink (" + image->WhyNot() + ").");
        return nullptr;
    }
    return &folder;
}

// Where the new copy keeps almost every block, its bound is a replacement
// that shares them all; where every record moves, a copy of every byte.
bool KeepsBlocks(Change change) {
    return change == Change::InsertLast || change == Change::Rename;
}

// A renaming edit near the end of the list, moving one listing 1000 places
// on and, the next time, back.
class Rename {
public:
    Rename(Store& s, int64_t n) : s_(s) {
        at_ = n - 2000;
        to_ = n - 1000;
        own_ = s.store.ReadListingName(static_cast<int32_t>(at_));
        // Right after the listing 1000 places on.
        moved_ = s.store.ReadListingName(static_cast<int32_t>(to_)) + "A";
    }
    void Next() {
        const bool on = !there_;
        const int64_t from = on ? at_ : to_;
        const int64_t place =
            s_.store.ReplaceListing(static_cast<int32_t>(from), PlainRecord(on ? moved_ : own_))
                .record;
        if (place != (on ? to_ : at_))
            throw std::runtime_error("the renamed listing went elsewhere");
        there_ = on;
    }

private:
    Store& s_;
    int64_t at_ = 0, to_ = 0;
    std::string own_, moved_;
    bool there_ = false;
};

void BM_Sharing(benchmark::State& st, int64_t n, Change change, bool xfs) {
    std::string folder = Folder();
    if (xfs) {
        const std::string* on = XfsFolder();
        if (!on) {
            st.SkipWithError("no XFS image with reflink");
            return;
        }
        folder = *on;
    }
    const std::string path = WorkingCopyIn(folder, n);
    Store s(path, n);
    std::optional<Rename> rename;
    if (change == Change::Rename)
        rename.emplace(s, n);
    auto bound = [&] {
        if (!xfs)
            PlainCopy(path);
        else if (!KeepsBlocks(change))
            PlainByteCopy(path);
        else if (!SharedCopy(path))
            throw std::runtime_error("the XFS image shares no blocks");
    };
    std::vector<double> ops, bounds;
    bool boundFirst = true;
    for (auto _ : st) {
        if (boundFirst)
            bounds.push_back(Seconds(bound));
        const double t = Seconds([&] {
            if (rename)
                rename->Next();
            else
                s.Make(change);
        });
        if (!boundFirst)
            bounds.push_back(Seconds(bound));
        boundFirst = !boundFirst;
        ops.push_back(t);
        st.SetIterationTime(t);
    }
    for (const char* suffix : {".copy", ".shared"})
        platform::DeleteFile(path + suffix);
    const double cost = Median(ops), limit = Median(bounds);
    st.counters["bound_ms"] = limit * 1e3;
    st.counters["ratio"] = limit > 0 ? cost / limit : 0;
    const bool shared = xfs && KeepsBlocks(change);
    Record(std::string(OperationOf(change)) + (shared ? " / shared" : " / copy"),
           SizeText(n) + (xfs ? " on XFS" : " listings"), cost, limit, shared ? 3.0 : 1.3);
}

int64_t Iterations(int64_t n) {
    return n <= 100000 ? 15 : (n <= 1000000 ? 6 : 4);
}

} // namespace

void RegisterSharing() {
    const Sizes& z = RunSizes();
    auto add = [](const std::string& name, int64_t n, Change change, bool xfs) {
        benchmark::RegisterBenchmark(name.c_str(), BM_Sharing, n, change, xfs)
            ->Iterations(Iterations(n))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    for (int64_t n : {z.small, z.medium, z.large})
        add("Rename/" + SizeText(n), n, Change::Rename, false);
    const std::pair<const char*, Change> changes[] = {{"InsertLast", Change::InsertLast},
                                                      {"Rename", Change::Rename},
                                                      {"InsertFirst", Change::InsertFirst},
                                                      {"DeleteFirst", Change::DeleteFirst}};
    for (int64_t n : {z.medium, z.large})
        for (const auto& [label, change] : changes)
            add(std::string("Xfs") + label + "/" + SizeText(n), n, change, true);
}

} // namespace bench
