// The two searches of a list, each beside one sequential read of the same
// file and beside SQLite answering the same query over the same texts, all in
// the same run; and the peak memory of a search.
#include "benchlists.h"
#include "peakmemory.h"
#include "results.h"

#include "platform/files.h"
#include "search/listsearch.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "store/recordscanner.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// The Advanced Search of the benchmark: a piece of a name that few listings
// hold, and an address and notes that every one holds.
search::SearchQuery AdvancedQuery() {
    search::SearchQuery q;
    q.inUse = store::FieldBit(store::Name) | store::FieldBit(store::Address) |
              store::FieldBit(store::Notes);
    q.texts[store::Name] = "qzx";
    q.texts[store::Address] = "road";
    q.texts[store::Notes] = "gene";
    return q;
}

// The Reverse Look-up: a piece of a number that few listings hold.
search::SearchQuery ReverseQuery() {
    search::SearchQuery q;
    q.inUse = store::FieldBit(store::Phone);
    q.texts[store::Phone] = "12345";
    q.letters = search::LetterCase::Kept;
    return q;
}

enum class Which { Advanced, Reverse };

const search::SearchQuery& QueryOf(Which w) {
    static const search::SearchQuery advanced = AdvancedQuery(), reverse = ReverseQuery();
    return w == Which::Advanced ? advanced : reverse;
}

// A search as a dialog runs it: its progress step and the match limit, the
// matches' names kept as the result list keeps them.
int64_t DialogSearch(const std::string& path, int64_t n, Which w) {
    search::SearchOptions options;
    options.step =
        w == Which::Advanced ? search::SearchProgressStep(n) : search::ReverseProgressStep(n);
    options.limit = search::MatchLimit;
    std::vector<std::string> names;
    search::SearchHooks hooks;
    hooks.found = [&](const search::Match& m) { names.emplace_back(m.name); };
    hooks.progress = [](int64_t) { return true; };
    search::SearchList(path, n, QueryOf(w), options, hooks);
    return static_cast<int64_t>(names.size());
}

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The eight trimmed texts of every listing of the list in a table of an
// SQLite database beside it, made once per run.
class Peer {
public:
    explicit Peer(int64_t n) {
        const std::string path = Folder() + "peer-" + std::to_string(n) + ".sqlite";
        Check(sqlite3_open(path.c_str(), &db_), db_, "open");
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "CREATE TABLE listings(name TEXT, type TEXT, phone TEXT, fax TEXT, address TEXT,"
             " website TEXT, email TEXT, notes TEXT)");
        Exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        Check(sqlite3_prepare_v2(db_, "INSERT INTO listings VALUES(?,?,?,?,?,?,?,?)", -1, &insert,
                                 nullptr),
              db_, "prepare");
        const std::string& list = PristineList(n);
        platform::OpenFile file(list, platform::OpenFile::Mode::Read);
        store::ReadStats stats;
        store::RecordScanner(file, stats)
            .EachFields(0, n, store::AllFields, [&](const store::RecordFields& r) {
                for (int f = 0; f < store::FieldCount; ++f)
                    sqlite3_bind_text(insert, f + 1, r.text[static_cast<std::size_t>(f)].data(),
                                      static_cast<int>(r.text[static_cast<std::size_t>(f)].size()),
                                      SQLITE_TRANSIENT);
                Check(sqlite3_step(insert), db_, "insert");
                sqlite3_reset(insert);
                return true;
            });
        sqlite3_finalize(insert);
        Exec("COMMIT");
        Check(sqlite3_prepare_v2(db_,
                                 "SELECT rowid, name FROM listings WHERE name LIKE ?1 AND"
                                 " address LIKE ?2 AND notes LIKE ?3",
                                 -1, &advanced_, nullptr),
              db_, "prepare");
        // LIKE ignores the case of a..z; GLOB keeps it, as the look-up does.
        Check(sqlite3_prepare_v2(db_, "SELECT rowid, name FROM listings WHERE phone GLOB ?1", -1,
                                 &reverse_, nullptr),
              db_, "prepare");
    }
    ~Peer() {
        sqlite3_finalize(advanced_);
        sqlite3_finalize(reverse_);
        sqlite3_close(db_);
    }

    // The rows of the same query, their names taken as the results are.
    int64_t Query(Which w) {
        const search::SearchQuery& q = QueryOf(w);
        sqlite3_stmt* s = w == Which::Advanced ? advanced_ : reverse_;
        sqlite3_reset(s);
        if (w == Which::Advanced) {
            const store::Field fields[] = {store::Name, store::Address, store::Notes};
            for (int k = 0; k < 3; ++k) {
                const std::string pattern = "%" + q.texts[fields[k]] + "%";
                sqlite3_bind_text(s, k + 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
            }
        } else {
            const std::string pattern = "*" + q.texts[store::Phone] + "*";
            sqlite3_bind_text(s, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        }
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        Check(rc, db_, "query");
        return static_cast<int64_t>(names.size());
    }

private:
    void Exec(const char* sql) {
        Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* advanced_ = nullptr;
    sqlite3_stmt* reverse_ = nullptr;
};

Peer& PeerOf(int64_t n) {
    static std::map<int64_t, std::unique_ptr<Peer>> peers;
    std::unique_ptr<Peer>& p = peers[n];
    if (!p)
        p = std::make_unique<Peer>(n);
    return *p;
}

const char* NameOf(Which w) {
    return w == Which::Advanced ? "Advanced Search, 3 criteria" : "Reverse Look-up";
}

// The search against one sequential read of the file and against SQLite,
// taken in turn so that none always runs on a warmer cache.
void BM_Search(benchmark::State& st, int64_t n, Which w) {
    const std::string& path = PristineList(n);
    Peer& peer = PeerOf(n);
    std::vector<double> ops, reads, peers;
    int64_t ours = 0, theirs = 0;
    for (auto _ : st) {
        reads.push_back(Seconds([&] { PlainRead(path); }));
        double t = Seconds([&] { ours = DialogSearch(path, n, w); });
        peers.push_back(Seconds([&] { theirs = peer.Query(w); }));
        ops.push_back(t);
        st.SetIterationTime(t);
    }
    if (ours != theirs)
        throw std::runtime_error(std::string(NameOf(w)) + ": " + std::to_string(ours) +
                                 " matches, SQLite finds " + std::to_string(theirs));
    const double cost = Median(ops), read = Median(reads), sqlite = Median(peers);
    st.counters["matches"] = static_cast<double>(ours);
    st.counters["read_ms"] = read * 1e3;
    st.counters["sqlite_ms"] = sqlite * 1e3;
    const std::string size = SizeText(n) + " listings";
    Record(std::string(NameOf(w)) + " / read", size, cost, read, w == Which::Advanced ? 1.5 : 1.2);
    Record(std::string(NameOf(w)) + (w == Which::Advanced ? " / SQLite LIKE" : " / SQLite GLOB"),
           size, cost, sqlite, 1.0);
}

void BM_SearchMemory(benchmark::State& st, int64_t n) {
    std::string blank = Folder() + "blank-search.qln";
    double large = 0, small = 0;
    for (auto _ : st) {
        platform::DeleteFile(blank);
        platform::CreateNewFile(blank, store::BlankFileImage());
        small = ChildPeakGrowthMiB([&] { DialogSearch(blank, 0, Which::Advanced); });
        large = ChildPeakGrowthMiB([&] { DialogSearch(PristineList(n), n, Which::Advanced); });
    }
    platform::DeleteFile(blank);
    st.counters["blank_MiB"] = small;
    st.counters["large_MiB"] = large;
    Record("peak memory of Advanced Search / blank list", SizeText(n) + " listings", large, small,
           8.0, Kind::ExtraMiB);
}

} // namespace

void RegisterSearch() {
    const Sizes& z = RunSizes();
    for (int64_t n : {z.medium, z.large})
        for (Which w : {Which::Advanced, Which::Reverse})
            benchmark::RegisterBenchmark(
                (std::string(w == Which::Advanced ? "AdvancedSearch/" : "ReverseLookup/") +
                 SizeText(n))
                    .c_str(),
                BM_Search, n, w)
                ->Iterations(7)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SearchMemory/" + SizeText(z.large)).c_str(), BM_SearchMemory,
                                 z.large)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
