// Generated lists and CSV files for the benchmarks, written straight as bytes
// into one temporary folder and kept for the whole run.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Sizes {
    int64_t small = 10000;
    int64_t medium = 1000000;
    int64_t large = 2000000;
    int64_t importRows = 1000000;
    // The list of the changes at the start and of the import that only a
    // run that asks for them makes (3.8 GB at ten million); 0 for none.
    int64_t huge = 0;
};
// The sizes of this run: QUILLON_BENCH_SIZES="small,medium,large",
// QUILLON_BENCH_IMPORT_ROWS and QUILLON_BENCH_HUGE override the defaults.
const Sizes& RunSizes();

// The folder of the run's files (QUILLON_BENCH_DIR, else the system's
// temporary folder), removed at the end of the run.
const std::string& Folder();
void RemoveFolder();

// A pristine sorted list of n listings, made once per run in the run's folder
// (or in the folder given); never change it.
const std::string& PristineList(int64_t n);
const std::string& PristineListIn(const std::string& folder, int64_t n);
// A fresh copy of the pristine list that a benchmark may change.
std::string WorkingCopy(int64_t n);
std::string WorkingCopyIn(const std::string& folder, int64_t n);
// A CSV of n rows in no particular order, made once per run.
const std::string& ImportCsv(int64_t n);
// The same listings as vCards, as qln export --vcard writes them.
const std::string& ImportVcards(int64_t n);

// The bounds: a plain copy of a file into a new file in the same folder,
// flushed and renamed as a list replacement is; one sequential read of a
// file; a sequential write of n bytes into a new file, flushed the same way.
void PlainCopy(const std::string& path);
// The same with every byte read and written, on a file system whose copy
// inside the kernel shares the blocks instead of copying them.
void PlainByteCopy(const std::string& path);
// A durable replacement that shares every block with the file, as
// cp --reflink=always makes it: the copy, flushed, renamed, the folder
// flushed. False when the file system cannot share blocks.
bool SharedCopy(const std::string& path);
void PlainRead(const std::string& path);
void PlainWrite(const std::string& path, uint64_t n);

template <class F> double Seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
double Median(std::vector<double> v);

} // namespace bench
