/*
 * Cuts a list file's records into chunks, tests them on worker threads and replays the results to
 * the caller in record order. SearchList drives a Pipeline: it waits for a chunk, merges that
 * chunk's matches with the progress updates due in it, then releases it so that its slot can be
 * filled again. Workers and caller share a ring of slots under one mutex, so chunks must be waited
 * for and released in ascending order. When a reread changes the criteria, the pipeline is torn
 * down and a new one starts at the next record.
 */
#include "search/listsearch.h"

#include "platform/files.h"
#include "shared/strings.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace search {

namespace {

// Both the number of cells in the progress caption and the divisor of the step, so that the
// caption fills up at about the end of the list.
constexpr int64_t ProgressCells = 40;
// Each worker holds one block of records (1 MiB): six of them read the file
// in a third of the time of one sequential read, and keep the search within
// 8 MiB of memory.
constexpr int MaxThreads = 6;

// The matches of one run of records [first, end).
struct ChunkResult {
    int64_t first = 0;
    int64_t end = 0;
    std::vector<int64_t> records;
    std::vector<std::size_t> nameEnds; // names[nameEnds[i-1] .. nameEnds[i])
    std::string names;
    std::string stored; // RecordSize bytes a match, when records are kept
    // Set under the pipeline's mutex once the chunk is tested; the inline path does not use it.
    bool done = false;
    std::exception_ptr error;

    // Readies a slot for another chunk. Resetting done matters most: the slot still holds the
    // finished result of the chunk before it.
    void Clear(int64_t a, int64_t b) {
        first = a;
        end = b;
        records.clear();
        nameEnds.clear();
        names.clear();
        stored.clear();
        done = false;
        error = nullptr;
    }
    // The name and the stored record point into this slot, so a match is valid only until the slot
    // is cleared. With nameEnds {5, 9}, match 1 is names[5..9).
    Match At(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : nameEnds[i - 1];
        Match m;
        m.record = records[i];
        m.name = std::string_view(names).substr(from, nameEnds[i] - from);
        if (!stored.empty())
            m.stored = stored.data() + i * static_cast<std::size_t>(store::RecordSize);
        return m;
    }
};

// Tests the records of one chunk and keeps its matches.
void ScanChunk(store::RecordScanner& scanner, RecordMatcher& matcher, bool keepRecords,
               ChunkResult& out) {
    // A match's name is copied even when no criterion tests the name field, so the bytes asked for
    // cover both the matcher's prefix and the name.
    const std::size_t prefix =
        keepRecords ? static_cast<std::size_t>(store::RecordSize)
                    : std::max(matcher.Prefix(),
                               static_cast<std::size_t>(store::Fields[store::Name].width));
    const uint8_t nameMask = store::FieldMask(store::Name);
    // The name field's width must fit in these 64 bytes.
    char name[64];
    const int nameWidth = store::Fields[store::Name].width;
    scanner.EachStored(out.first, out.end, prefix, [&](int64_t i, const char* stored) {
        if (!matcher.Matches(stored))
            return true;
        for (int k = 0; k < nameWidth; ++k)
            name[k] = static_cast<char>(static_cast<uint8_t>(stored[k]) ^ nameMask);
        out.records.push_back(i);
        out.names += shared::Trimmed(name, static_cast<std::size_t>(nameWidth));
        out.nameEnds.push_back(out.names.size());
        if (keepRecords)
            out.stored.append(stored, static_cast<std::size_t>(store::RecordSize));
        return true;
    });
}

// The chunks of records [from, to), tested on worker threads that run at
// most a window of chunks ahead of the caller, or on the caller's thread
// when there are no workers.
class Pipeline {
public:
    Pipeline(const platform::OpenFile& file, int64_t from, int64_t to, int64_t chunkRecords,
             const RecordMatcher& matcher, bool keepRecords, int threads, store::ReadStats& total)
        : file_(file), from_(from), to_(to), chunk_(chunkRecords), matcher_(matcher),
          keep_(keepRecords), total_(total) {
        // Rounds up, so a short last chunk counts: 1000 records in chunks of 300 make 4. More
        // threads than chunks would have nothing to do.
        chunks_ = (to - from + chunk_ - 1) / chunk_;
        threads = static_cast<int>(std::min<int64_t>(threads, chunks_));
        if (threads <= 1) {
            slots_.resize(1);
            inline_ = std::make_unique<store::RecordScanner>(file_, stats_.emplace_back());
            inlineMatcher_ = std::make_unique<RecordMatcher>(matcher);
            return;
        }
        // Six threads get 13 slots: two for each worker and one for the chunk the caller is
        // reading.
        window_ = 2 * threads + 1;
        slots_.resize(static_cast<std::size_t>(window_));
        // Sized before the first thread starts, because each worker keeps a reference to its
        // element.
        stats_.resize(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t)
            workers_.emplace_back([this, t] { Work(stats_[static_cast<std::size_t>(t)]); });
    }

    // Also runs when a hook or a read error throws out of the search. A worker in the middle of a
    // chunk finishes it before it sees the stop flag.
    ~Pipeline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& w : workers_)
            w.join();
        // After the joins nothing else writes these counts, so no lock is needed. Chunks read
        // ahead but not handed over are counted too.
        for (const store::ReadStats& s : stats_) {
            total_.bytes += s.bytes;
            total_.scanned += s.scanned;
        }
    }

    int64_t Chunks() const { return chunks_; }

    // Chunk c's matches, once tested; an error of its reading is thrown here.
    const ChunkResult& Wait(int64_t c) {
        ChunkResult& r = Slot(c);
        if (inline_) {
            r.Clear(First(c), End(c));
            ScanChunk(*inline_, *inlineMatcher_, keep_, r);
            return r;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Being done is not enough: with 13 slots, chunk 13 shares a slot with chunk 0, whose done
        // flag stays true until a worker claims chunk 13. The first record tells them apart.
        done_.wait(lock, [&] { return r.done && r.first == First(c); });
        // Thrown at the chunk's turn, so the matches of earlier chunks have been handed over by
        // then.
        if (r.error)
            std::rethrow_exception(r.error);
        return r;
    }

    // The caller is done with chunk c: its slot may take a later chunk.
    void Release(int64_t c) {
        if (inline_)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken_ = c + 1;
        }
        wake_.notify_all();
    }

private:
    int64_t First(int64_t c) const { return from_ + c * chunk_; }
    int64_t End(int64_t c) const { return std::min(to_, First(c) + chunk_); }
    ChunkResult& Slot(int64_t c) {
        return slots_[static_cast<std::size_t>(c % static_cast<int64_t>(slots_.size()))];
    }

    // Each worker has its own scanner and its own copy of the matcher, whose failure counts change
    // while it tests.
    void Work(store::ReadStats& stats) {
        store::RecordScanner scanner(file_, stats);
        RecordMatcher matcher = matcher_;
        for (;;) {
            int64_t c = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // A chunk may be claimed once the chunk a whole window earlier, which used the
                // same slot, is released. With a window of 13 and nothing released, chunks 0 to 12
                // can go and chunk 13 waits.
                wake_.wait(lock,
                           [&] { return stop_ || next_ >= chunks_ || next_ < taken_ + window_; });
                if (stop_ || next_ >= chunks_)
                    return;
                c = next_++;
                // Cleared under the same lock as the claim, since the caller's wait reads done and
                // first.
                Slot(c).Clear(First(c), End(c));
            }
            ChunkResult& r = Slot(c);
            // The scan runs without the lock, as the slot is this worker's until done is set. An
            // exception leaving a thread would end the program, so it is kept for Wait.
            try {
                ScanChunk(scanner, matcher, keep_, r);
            } catch (...) {
                r.error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                r.done = true;
            }
            done_.notify_all();
        }
    }

    // The file, the matcher and the total are held by reference and must outlive the pipeline.
    const platform::OpenFile& file_;
    const int64_t from_, to_, chunk_;
    const RecordMatcher& matcher_;
    const bool keep_;
    store::ReadStats& total_; // what was read, added up when the pipeline ends
    int64_t chunks_ = 0;
    int64_t window_ = 1;
    std::vector<ChunkResult> slots_;
    std::vector<store::ReadStats> stats_;
    std::unique_ptr<store::RecordScanner> inline_;
    std::unique_ptr<RecordMatcher> inlineMatcher_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The mutex guards this flag and the two counters below.
    bool stop_ = false;
    int64_t next_ = 0;  // the next chunk a worker takes
    int64_t taken_ = 0; // chunks the caller is done with
};

int AutoThreads() {
    // The library may report 0 when it cannot tell; the clamp makes that 1. A machine with 16
    // gives 6.
    const unsigned hardware = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(hardware, 1, MaxThreads));
}

// An edit to a field that is not in use does not count as a change, so it causes no restart.
bool SameTexts(store::FieldSet inUse, const CriterionTexts& a, const CriterionTexts& b) {
    for (int f = 0; f < store::FieldCount; ++f)
        if ((inUse & store::FieldBit(static_cast<store::Field>(f))) &&
            a[static_cast<std::size_t>(f)] != b[static_cast<std::size_t>(f)])
            return false;
    return true;
}

} // namespace

int64_t SearchProgressStep(int64_t count) {
    return std::max<int64_t>(1, count / ProgressCells);
}

int64_t ReverseProgressStep(int64_t count) {
    // 100 listings give 2.5 and so a step of 2; 60 give 1.5 and also a step of 2.
    return std::max<int64_t>(1, shared::DivRoundHalfEven(count, ProgressCells));
}

std::string ProgressText(int64_t k) {
    std::string text = "Searching [";
    text.append(static_cast<std::size_t>(k), '.');
    // Updates can outnumber the cells: 1010 records at a step of 25 make 41. Without this test the
    // negative difference would become a huge length.
    if (k < ProgressCells)
        text.append(static_cast<std::size_t>(ProgressCells - k), ' ');
    return text + "]";
}

SearchOutcome SearchList(const std::string& path, int64_t count, const SearchQuery& query,
                         const SearchOptions& options, const SearchHooks& hooks) {
    SearchOutcome outcome;
    // Returns before the file is opened, so an empty list reports no file error.
    if (count <= 0)
        return outcome;
    platform::OpenFile file(path, platform::OpenFile::Mode::Read);
    outcome.stats.opens = 1;
    const int64_t held = store::RecordCount(static_cast<int64_t>(file.Size()));
    const int64_t to = std::min(count, held);
    const int64_t step = std::max<int64_t>(1, options.step);
    const int64_t chunk = options.chunkRecords > 0 ? options.chunkRecords : store::BlockRecords;
    const int threads = options.threads > 0 ? options.threads : AutoThreads();
    CriterionTexts texts = query.texts;

    int64_t from = 0;
    bool ended = false; // by the limit or by the progress hook
    while (from < to && !ended) {
        const RecordMatcher matcher(query.inUse, texts, query.letters);
        // The pipeline adds what it read to the outcome when it ends.
        Pipeline pipe(file, from, to, chunk, matcher, options.keepRecords, threads, outcome.stats);
        bool restart = false;
        for (int64_t c = 0; c < pipe.Chunks() && !restart && !ended; ++c) {
            const ChunkResult& r = pipe.Wait(c);
            // The next progress update: the first multiple of the step in the chunk.
            int64_t at = hooks.progress ? (r.first + step - 1) / step * step
                                        : std::numeric_limits<int64_t>::max();
            // With a step of 25, a chunk that starts at record 310 has its first update at 325.
            // Without a progress hook the update lies past the chunk's end and the loop just hands
            // over matches.
            std::size_t m = 0;
            for (;;) {
                const bool match = m < r.records.size();
                const bool update = at < r.end;
                if (!match && !update)
                    break;
                // A record's match comes before the update after it.
                if (match && (!update || r.records[m] <= at)) {
                    if (hooks.found)
                        hooks.found(r.At(m));
                    ++m;
                    ++outcome.matches;
                    // The match that reaches the limit has been handed over already; an update due
                    // at the same record is not made.
                    if (options.limit > 0 && outcome.matches >= options.limit) {
                        outcome.end = SearchEnd::LimitReached;
                        ended = true;
                        break;
                    }
                    continue;
                }
                // Counted across restarts, so the caption goes on from where it was.
                ++outcome.progressUpdates;
                if (!hooks.progress(outcome.progressUpdates)) {
                    outcome.end = SearchEnd::Stopped;
                    ended = true;
                    break;
                }
                if (hooks.reread) {
                    CriterionTexts now = hooks.reread();
                    if (!SameTexts(query.inUse, texts, now)) {
                        // The records after this one are tested anew with the
                        // edited criteria.
                        texts = std::move(now);
                        // Matches up to this record are with the caller and are not repeated;
                        // those later in the chunk came from the old texts and are dropped.
                        from = at + 1;
                        restart = true;
                        break;
                    }
                }
                at += step;
            }
            pipe.Release(c);
        }
        // A restart keeps the new start, which equals the end if the update followed the last
        // record; the outer loop then stops too.
        if (!restart)
            from = to;
    }
    // A search that ended early does not fail for records it had no need to reach.
    if (ended)
        return outcome;
    if (held < count)
        throw platform::FileError(shared::ErrorKind::Changed,
                                  "The list file \"" + path +
                                      "\" holds fewer records than the list counts");
    return outcome;
}

} // namespace search
