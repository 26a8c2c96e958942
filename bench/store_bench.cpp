// The costs of the list store and of qln import, each beside the plain file
// operation that bounds it, measured in the same run.
#include "benchlists.h"
#include "benchstore.h"
#include "peakmemory.h"
#include "qlnrun.h"
#include "results.h"

#include "platform/files.h"
#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace bench {

namespace {

// Samples per benchmark fall as the list grows, to hold down the length of the run: 15 up to
// 100000 listings, 5 up to 1000000 and 3 beyond, so a list of ten million gets 3.
int64_t HeavyIterations(int64_t n) {
    return n <= 100000 ? 15 : (n <= 1000000 ? 5 : 3);
}

// Works on medians, so one slow sample does not move the result. Both vectors are in seconds and
// the counter shows milliseconds: medians of 0.023 and 0.020 give a bound_ms of 20 and a ratio of
// 1.15. A bound of zero gives a ratio of 0 instead of a division by zero.
void Report(benchmark::State& st, const std::string& operation, int64_t n,
            const std::vector<double>& ops, const std::vector<double>& bounds, double limit) {
    double cost = Median(ops);
    double bound = Median(bounds);
    st.counters["bound_ms"] = bound * 1e3;
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record(operation, SizeText(n) + " listings", cost, bound, limit);
}

// A change of the list against a plain copy of the same file; the order of
// the two alternates so that neither always runs on a warmer cache.
void BM_Change(benchmark::State& st, int64_t n, Change change) {
    // The changes write to the list, so they get a working copy; BM_Read takes the pristine list.
    std::string path = WorkingCopy(n);
    // Opened once, outside the loop: opening is not timed, and each iteration works on the file as
    // the one before it left it.
    Store s(path, n);
    std::vector<double> ops, bounds;
    bool copyFirst = true;
    for (auto _ : st) {
        if (copyFirst)
            bounds.push_back(Seconds([&] { PlainCopy(path); }));
        double t = Seconds([&] { s.Make(change); });
        if (!copyFirst)
            bounds.push_back(Seconds([&] { PlainCopy(path); }));
        copyFirst = !copyFirst;
        ops.push_back(t);
        st.SetIterationTime(t);
    }
    // A change at the start moves every record, in one pass over the list.
    Report(st, std::string(OperationOf(change)) + " / copy", n, ops, bounds,
           change == Change::InsertLast ? 1.3 : 1.15);
}

void BM_RebuildLetterIndex(benchmark::State& st, int64_t n) {
    const std::string& path = PristineList(n);
    Store s(path, n);
    std::vector<double> ops, bounds;
    for (auto _ : st) {
        // The plain read comes first each time, so the rebuild is timed on a file that has just
        // been read.
        bounds.push_back(Seconds([&] { PlainRead(path); }));
        double t = Seconds([&] { s.store.RebuildLetterIndex(path); });
        ops.push_back(t);
        st.SetIterationTime(t);
    }
    Report(st, "RebuildLetterIndex / read", n, ops, bounds, 1.5);
}

// Direct reads, far apart in the list; their cost should not grow with it.
enum class Read { NameWindow, Card };

// Finds the mean cost of one read at this size. The small run only stores its figure and a larger
// run is recorded against it, with a limit of 2, so the small size must run first; if it did not
// run, nothing is recorded.
void BM_Read(benchmark::State& st, int64_t n, Read read) {
    const std::string& path = PristineList(n);
    Store s(path, n);
    // Keeps a window of 18 names that starts below span inside the list, and the minimum of 1
    // keeps the modulo below from dividing by zero when there are 18 listings or fewer.
    int64_t span = std::max<int64_t>(1, n - 18);
    int64_t at = n / 2;
    int64_t done = 0;
    // One measurement spans the whole loop, since timing each short read would add the cost of the
    // clock to it.
    double t = Seconds([&] {
        for (auto _ : st) {
            if (read == Read::NameWindow)
                benchmark::DoNotOptimize(s.store.ReadNameWindow(static_cast<int32_t>(at), 18));
            else
                benchmark::DoNotOptimize(s.store.ReadCard(static_cast<int32_t>(at)));
            // Steps through the list in long jumps that wrap at span. With 10000 listings span is
            // 9982 and the positions run 5000, 9909, 4836, so successive reads land far apart.
            at = (at + 104729) % span;
            ++done;
        }
    });
    double each = done > 0 ? t / static_cast<double>(done) : 0;
    // Static because the small and large sizes are separate calls of this function. With no fixed
    // iteration count the library may also call it several times with growing counts, and the
    // figure of the last small call stands.
    static double smallCost[2] = {0, 0};
    const Sizes& sizes = RunSizes();
    int slot = read == Read::NameWindow ? 0 : 1;
    if (n == sizes.small)
        smallCost[slot] = each;
    else if (smallCost[slot] > 0)
        Record(read == Read::NameWindow ? "ReadNameWindow, 18 names / same at small"
                                        : "ReadCard / same at small",
               SizeText(n) + " vs " + SizeText(sizes.small), each, smallCost[slot], 2.0);
}

// qln import of the rows into a list: a blank one, or (into > 0) a copy of
// the list of that many listings, which the rows are merged with. Against a
// plain write of a file of the result's size.
void BM_QlnImport(benchmark::State& st, int64_t rows, int64_t into) {
    const std::string& csv = ImportCsv(rows);
    std::vector<double> ops, bounds;
    std::string list;
    for (auto _ : st) {
        if (into > 0) {
            list = WorkingCopy(into);
        } else {
            // A new blank file for each iteration; without the deletion the second import would
            // meet the rows of the first.
            list = Folder() + "imported.qln";
            platform::DeleteFile(list);
            platform::CreateNewFile(list, store::BlankFileImage());
        }
        double t = Seconds([&] {
            if (RunQln({"import", list, csv}).status != 0)
                throw std::runtime_error("qln import failed");
        });
        // Taken after the import, because the bound is a write of the finished file; in a merge
        // that size includes the listings that were already there.
        uint64_t size = platform::FileSize(list);
        bounds.push_back(Seconds([&] { PlainWrite(Folder() + "plain-write.bin", size); }));
        ops.push_back(t);
        st.SetIterationTime(t);
    }
    platform::DeleteFile(list);
    platform::DeleteFile(Folder() + "plain-write.bin");
    double cost = Median(ops), bound = Median(bounds);
    st.counters["bound_ms"] = bound * 1e3;
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record(into > 0 ? "qln import into a list / write of the result"
                    : "qln import / write of the result",
           SizeText(rows) + (into > 0 ? " into " + SizeText(into) : std::string(" rows")), cost,
           bound, 3.0);
}

// The growth of the peak resident memory over one insertion.
double InsertionPeakMiB(const std::string& path, int64_t count) {
    return ChildPeakGrowthMiB([&] {
        // Opened inside the measured function, so the memory for opening the store counts as well
        // as that for the insertion.
        Store s(path, count);
        s.store.InsertListing(s.first);
    });
}

void BM_InsertionMemory(benchmark::State& st, int64_t n) {
    std::string blank = Folder() + "blank.qln";
    double large = 0, small = 0;
    for (auto _ : st) {
        platform::DeleteFile(blank);
        platform::CreateNewFile(blank, store::BlankFileImage());
        small = InsertionPeakMiB(blank, 0);
        large = InsertionPeakMiB(WorkingCopy(n), n);
    }
    st.counters["blank_MiB"] = small;
    st.counters["large_MiB"] = large;
    Record("peak memory of InsertListing / into blank", SizeText(n) + " listings", large, small,
           16.0, Kind::ExtraMiB);
}

} // namespace

void RegisterAll() {
    const Sizes& z = RunSizes();
    for (int64_t n : {z.small, z.medium, z.large}) {
        const std::pair<const char*, Change> changes[] = {{"InsertLast", Change::InsertLast},
                                                          {"InsertFirst", Change::InsertFirst},
                                                          {"DeleteFirst", Change::DeleteFirst}};
        for (const auto& [label, change] : changes)
            benchmark::RegisterBenchmark((std::string(label) + "/" + SizeText(n)).c_str(),
                                         BM_Change, n, change)
                ->Iterations(HeavyIterations(n))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RebuildLetterIndex/" + SizeText(n)).c_str(),
                                     BM_RebuildLetterIndex, n)
            ->Iterations(HeavyIterations(n) * 2)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // The changes at the start of a list of ten million listings (3.8 GB),
    // where the run asks for them.
    if (z.huge > 0)
        for (const auto& [label, change] :
             {std::pair<const char*, Change>{"InsertFirst", Change::InsertFirst},
              {"DeleteFirst", Change::DeleteFirst}})
            benchmark::RegisterBenchmark((std::string(label) + "/" + SizeText(z.huge)).c_str(),
                                         BM_Change, z.huge, change)
                ->Iterations(HeavyIterations(z.huge))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    // The sizes must be registered in this order: BM_Read compares the large size with the figure
    // the small one left behind. No iteration count is set, so the library picks one.
    for (int64_t n : {z.small, z.large}) {
        benchmark::RegisterBenchmark(("ReadNameWindow/" + SizeText(n)).c_str(), BM_Read, n,
                                     Read::NameWindow)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ReadCard/" + SizeText(n)).c_str(), BM_Read, n, Read::Card)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("QlnImport/" + SizeText(z.importRows)).c_str(), BM_QlnImport,
                                 z.importRows, int64_t{0})
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("QlnImportMerge/" + SizeText(z.importRows) + "/" + SizeText(z.medium)).c_str(),
        BM_QlnImport, z.importRows, z.medium)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("InsertionMemory/" + SizeText(z.large)).c_str(),
                                 BM_InsertionMemory, z.large)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
