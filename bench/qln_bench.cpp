// The costs of qln's import and of qln print, measured on the built tool: the
// peak memory of an import against that of an import of no rows, the CSV
// import against a plain sort of the same file, the import of vCards against
// the CSV import of the same listings, all in the same run, and the print of
// the large list against that of the small one (pages a second, and the peak
// memory of the process).
#include "benchlists.h"
#include "qlnrun.h"
#include "results.h"

#include "platform/files.h"
#include "store/listformat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

// Runs qln (or, with other, the program args begin with) to its end; a
// failure ends the benchmark.
QlnRun Run(const std::vector<std::string>& args, bool other = false, Peak peak = Peak::AtEnd) {
    QlnRun run =
        other ? RunQlnAt(args.at(0), std::vector<std::string>(args.begin() + 1, args.end()), peak)
              : RunQln(args, peak);
    if (run.status != 0)
        throw std::runtime_error((other ? "" : "qln ") + args.at(0) + " failed");
    return run;
}

void BM_QlnImportVcards(benchmark::State& st, int64_t rows) {
    const std::string& cards = ImportVcards(rows);
    const std::string& csv = ImportCsv(rows);
    const std::string list = Folder() + "imported.qln";
    std::vector<double> fromCards, fromCsv;
    for (auto _ : st) {
        for (bool vcard : {true, false}) {
            platform::DeleteFile(list);
            platform::CreateNewFile(list, store::BlankFileImage());
            const double t = Run({"import", list, vcard ? cards : csv}).seconds;
            (vcard ? fromCards : fromCsv).push_back(t);
        }
        st.SetIterationTime(fromCards.back());
    }
    platform::DeleteFile(list);
    const double cost = Median(fromCards), bound = Median(fromCsv);
    st.counters["csv_ms"] = bound * 1e3;
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record("qln import of vCards / of the same CSV", SizeText(rows) + " cards", cost, bound, 3.0);
}

// The peak memory of importing rows into a blank list, CSV and cards, against
// importing none, each qln's own (watched while it runs): the import sorts in
// runs of a fixed size, so its memory stays the same for any number of rows.
void BM_QlnImportMemory(benchmark::State& st, int64_t rows) {
    const std::string list = Folder() + "imported.qln";
    const std::string none = Folder() + "no-rows.csv";
    platform::DeleteFile(none);
    platform::CreateNewFile(none, "name,type,phone,fax,address,website,email,notes\r\n");
    auto peakMiB = [&](const std::string& file) {
        platform::DeleteFile(list);
        platform::CreateNewFile(list, store::BlankFileImage());
        return static_cast<double>(Run({"import", list, file}, false, Peak::Watched).peakKiB) /
               1024.0;
    };
    double blank = 0, csv = 0, cards = 0;
    for (auto _ : st) {
        blank = peakMiB(none);
        csv = peakMiB(ImportCsv(rows));
        cards = peakMiB(ImportVcards(rows));
    }
    platform::DeleteFile(list);
    st.counters["blank_MiB"] = blank;
    st.counters["csv_MiB"] = csv;
    st.counters["cards_MiB"] = cards;
    Record("peak memory of qln import / of no rows", SizeText(rows) + " rows", csv, blank, 64.0,
           Kind::ExtraMiB);
    Record("peak memory of qln import, cards / no rows", SizeText(rows) + " cards", cards, blank,
           64.0, Kind::ExtraMiB);
}

// The CSV import into a blank list against a plain sort of the same file by
// its first column, bytes as they are, into a file of its own, in the same
// run.
void BM_QlnImportVsSort(benchmark::State& st, int64_t rows) {
    const std::string& csv = ImportCsv(rows);
    const std::string list = Folder() + "imported.qln";
    const std::string sorted = Folder() + "sorted.csv";
    std::vector<double> imports, sorts;
    for (auto _ : st) {
        sorts.push_back(
            Run({"/usr/bin/env", "LC_ALL=C", "sort", "-t,", "-k1,1", "-o", sorted, csv}, true)
                .seconds);
        platform::DeleteFile(list);
        platform::CreateNewFile(list, store::BlankFileImage());
        imports.push_back(Run({"import", list, csv}).seconds);
        st.SetIterationTime(imports.back());
    }
    platform::DeleteFile(list);
    platform::DeleteFile(sorted);
    const double cost = Median(imports), bound = Median(sorts);
    st.counters["sort_ms"] = bound * 1e3;
    st.counters["ratio"] = bound > 0 ? cost / bound : 0;
    Record("qln import / sort of the CSV by name", SizeText(rows) + " rows", cost, bound, 1.5);
}

#ifdef QLN_PRINTS
// Pages a second and the peak memory of printing the list of n listings.
struct Printing {
    double pagesPerSecond = 0;
    double peakMiB = 0;
};

Printing Print(int64_t n, int times) {
    const std::string pdf = Folder() + "directory.pdf";
    std::vector<double> rates, peaks;
    for (int i = 0; i < times; ++i) {
        const QlnRun run = Run({"print", PristineList(n), pdf});
        const long pages = std::strtol(run.out.c_str(), nullptr, 10);
        if (pages <= 0)
            throw std::runtime_error("qln print said no pages");
        rates.push_back(static_cast<double>(pages) / run.seconds);
        peaks.push_back(static_cast<double>(run.peakKiB) / 1024.0);
    }
    platform::DeleteFile(pdf);
    return {Median(rates), Median(peaks)};
}

void BM_QlnPrint(benchmark::State& st, int64_t small, int64_t large) {
    Printing a, b;
    for (auto _ : st) {
        a = Print(small, 5);
        b = Print(large, 1);
    }
    st.counters["pages_per_s"] = b.pagesPerSecond;
    st.counters["peak_MiB"] = b.peakMiB;
    const std::string size = SizeText(large) + " vs " + SizeText(small);
    Record("qln print, pages a second / same at small", size, b.pagesPerSecond, a.pagesPerSecond,
           1.5, Kind::Rate);
    Record("peak memory of qln print / same at small", size, b.peakMiB, a.peakMiB, 16.0,
           Kind::ExtraMiB);
}
#endif

} // namespace

void RegisterQln() {
    const Sizes& z = RunSizes();
    std::vector<int64_t> importSizes = {z.importRows};
    if (z.huge > 0)
        importSizes.push_back(z.huge);
    for (int64_t rows : importSizes) {
        benchmark::RegisterBenchmark(("QlnImportMemory/" + SizeText(rows)).c_str(),
                                     BM_QlnImportMemory, rows)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("QlnImportVsSort/" + SizeText(rows)).c_str(),
                                     BM_QlnImportVsSort, rows)
            ->Iterations(rows > 1000000 ? 1 : 3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("QlnImportVcards/" + SizeText(z.importRows)).c_str(),
                                 BM_QlnImportVcards, z.importRows)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#ifdef QLN_PRINTS
    benchmark::RegisterBenchmark(("QlnPrint/" + SizeText(z.medium)).c_str(), BM_QlnPrint, z.small,
                                 z.medium)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#endif
}

} // namespace bench
