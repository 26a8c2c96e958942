// The costs of qln's vCard import and of qln print, measured on the built
// tool: the import of vCards against the CSV import of the same listings in
// the same run, and the print of the large list against that of the small
// one (pages a second, and the peak memory of the process).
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

// Runs qln to its end; a failure ends the benchmark.
QlnRun Run(const std::vector<std::string>& args) {
    QlnRun run = RunQln(args);
    if (run.status != 0)
        throw std::runtime_error("qln " + args.at(0) + " failed");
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
