// The memory of reading the catalogue and the preferences file: the
// catalogue takes memory for the entries it keeps, the preferences file
// none that grows with the file, whatever the size of either.
#include "benchlists.h"
#include "peakmemory.h"
#include "results.h"

#include "catalogue/cataloguefile.h"
#include "platform/files.h"
#include "prefs/preffile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// About 200 MB of catalogue, and as much of lines the preferences skip.
constexpr int64_t CatalogueEntries = 4000000;
// With junk lines of 100 bytes this comes to exactly 2097152 skipped lines.
constexpr uint64_t PreferencesBytes = 200ull << 20;

double MiBOf(uint64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Writes the file from blocks that fill() appends to; fill returns false when
// the file is complete.
template <class Fill> void WriteBlocks(const std::string& path, Fill fill) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::string block;
    bool more = true;
    while (more) {
        block.clear();
        // The block is written after fill has returned, even when it returned false, so the last
        // part may come along with the end signal. Clearing and refilling one string keeps the
        // memory near that of a single block.
        more = fill(block);
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size())
            throw std::runtime_error("cannot write " + path);
    }
    std::fclose(f);
}

std::string CatalogueFile(int64_t entries) {
    std::string path = Folder() + "ListDefs-" + SizeText(entries) + ".dat";
    // Kept outside the lambda, so each block goes on where the last one stopped. An entry is a
    // name line and a path line, 52 bytes together for a seven-digit number, and a block ends with
    // the first entry that brings it to 8 MiB.
    int64_t i = 0;
    WriteBlocks(path, [&](std::string& block) {
        for (; i < entries && block.size() < (8u << 20); ++i)
            block += "List " + std::to_string(i) + "\r\n/home/someone/lists/list-" +
                     std::to_string(i) + ".qln\r\n";
        return i < entries;
    });
    return path;
}

std::string PreferencesFile(uint64_t bytes) {
    std::string path = Folder() + "Pref-" + std::to_string(bytes) + ".dat";
    const std::string junk = std::string(98, 'j') + "\r\n";
    uint64_t written = 0;
    WriteBlocks(path, [&](std::string& block) {
        for (; written < bytes && block.size() < (8u << 20); written += junk.size())
            block += junk;
        // The setting goes in only after the last junk line, so a reader has to pass all of the
        // junk to find it. With bytes at 0 no junk is written and the file is just the two lines,
        // 17 bytes.
        if (written < bytes)
            return true;
        block += "LOCAL DIAL\r\nYES\r\n";
        return false;
    });
    return path;
}

void BM_CatalogueMemory(benchmark::State& st) {
    const std::string path = CatalogueFile(CatalogueEntries);
    const uint64_t size = platform::FileSize(path);
    double grown = 0;
    for (auto _ : st)
        grown = ChildPeakGrowthMiB([&] {
            catalogue::ListCatalogue entries = catalogue::ReadCatalogue(path);
            // The entries are still held here, so the peak includes the whole catalogue; a wrong
            // count throws, lest a reader that stopped early look cheap.
            if (static_cast<int64_t>(entries.size()) != CatalogueEntries)
                throw std::runtime_error("the catalogue did not read back");
        });
    platform::DeleteFile(path);
    st.counters["file_MiB"] = MiBOf(size);
    st.counters["peak_MiB"] = grown;
    Record("peak memory of ReadCatalogue / file size", SizeText(CatalogueEntries) + " entries",
           grown, MiBOf(size), 3.0, Kind::RatioMiB);
}

void BM_PreferencesMemory(benchmark::State& st) {
    const std::string large = PreferencesFile(PreferencesBytes);
    const std::string small = PreferencesFile(0);
    double largeGrown = 0, smallGrown = 0;
    auto load = [](const std::string& path) {
        return ChildPeakGrowthMiB([&] {
            prefs::Preferences p;
            prefs::LoadPreferences(path, p);
            // The setting stands in the last two lines of the file, and a load that ends without
            // it throws instead of passing as a measurement.
            if (!p.LocalDial)
                throw std::runtime_error("the preferences did not read back");
        });
    };
    // The small file gives the cost of a load as such; what the large one adds is due to its
    // length.
    for (auto _ : st) {
        smallGrown = load(small);
        largeGrown = load(large);
    }
    platform::DeleteFile(large);
    platform::DeleteFile(small);
    st.counters["small_MiB"] = smallGrown;
    st.counters["large_MiB"] = largeGrown;
    Record("peak memory of LoadPreferences / of 2 lines",
           std::to_string(PreferencesBytes >> 20) + " MiB", largeGrown, smallGrown, 1.0,
           Kind::ExtraMiB);
}

} // namespace

// Both benchmarks write their files before their loop starts, so the reported time is that of the
// measured loads alone.
void RegisterTextFiles() {
    benchmark::RegisterBenchmark(("CatalogueMemory/" + SizeText(CatalogueEntries)).c_str(),
                                 BM_CatalogueMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("PreferencesMemory/" + std::to_string(PreferencesBytes >> 20) + "MiB").c_str(),
        BM_PreferencesMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
