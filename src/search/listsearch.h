// A search of a list file: every record whose fields hold the criteria, in
// record order, read through one opening in large blocks. The records are
// tested on worker threads ahead of the caller; the caller sees the matches,
// the progress updates and the stops exactly as a loop over the records one
// by one gives them.
#pragma once

#include "search/recordmatcher.h"
#include "store/readstats.h"
#include "store/recordscanner.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace search {

// The number of matches at which a dialog's search stops.
inline constexpr int64_t MatchLimit = 32736;
inline constexpr const char* TooManyMatches =
    "Number of matches is too large! Limit search for best results!";

// The records between progress updates: count / 40 rounded down (Advanced
// Search) or to the nearest with halves to even (Reverse Look-up); 1 when
// that is 0.
int64_t SearchProgressStep(int64_t count);
int64_t ReverseProgressStep(int64_t count);
// The caption of progress update k: "Searching [", k full stops, 40 - k
// spaces while k is below 40, "]".
std::string ProgressText(int64_t k);

struct SearchQuery {
    // The fields tested, fixed for the whole search, and their texts.
    store::FieldSet inUse = 0;
    CriterionTexts texts;
    LetterCase letters = LetterCase::Ignored;
};

// One match as the search hands it over.
struct Match {
    int64_t record = 0;
    std::string_view name; // trimmed, as stored (the code page)
    // The whole stored record when the search keeps records, else null.
    const char* stored = nullptr;
};

struct SearchHooks {
    // Each match in record order; the texts are valid during the call.
    std::function<void(const Match&)> found;
    // Progress update k (1, 2, ...), after the record whose number is a
    // multiple of the step; false stops the search there.
    std::function<bool(int64_t k)> progress;
    // The criteria's texts as they stand after a progress update; those of
    // the fields in use apply from the next record on. Null: they never
    // change.
    std::function<CriterionTexts()> reread;
};

struct SearchOptions {
    int64_t step = 1;
    // The search stops when this many matches are found; 0: no limit.
    int64_t limit = 0;
    // Hand over each match's whole stored record.
    bool keepRecords = false;
    // Worker threads; 0: as many as suit the list and the machine.
    int threads = 0;
    // Records a worker tests at a time; 0: one block of the record scanner.
    int64_t chunkRecords = 0;
};

enum class SearchEnd { Finished, LimitReached, Stopped };

struct SearchOutcome {
    SearchEnd end = SearchEnd::Finished;
    int64_t matches = 0;
    int64_t progressUpdates = 0;
    store::ReadStats stats;
};

// Searches records 0 .. count - 1 of the list file. A file that holds fewer
// whole records is searched up to its last one, and then the search fails
// with a file error, as the read of the first missing record does; a file
// that cannot be opened or read fails the same way. Hooks run on the
// caller's thread.
SearchOutcome SearchList(const std::string& path, int64_t count, const SearchQuery& query,
                         const SearchOptions& options, const SearchHooks& hooks);

} // namespace search
