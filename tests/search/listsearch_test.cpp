// The search of a list file: which records match, in which order, the
// progress updates and the stops, the criteria edited while it runs, and the
// same outcome however many threads test the records, and the file calls of
// those threads.
#include "search/listsearch.h"

#include "platform/files.h"
#include "shared/strings.h"
#include "store/listformat.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

using namespace search;

namespace {

// The two lists run in step: names[i] belongs to records[i], in the order the search reported the
// matches. Tests that install their own found hook fill records alone and leave names empty.
struct Found {
    std::vector<int64_t> records;
    std::vector<std::string> names;
};

// A list file of given listings in one temporary folder.
struct ListFile {
    // The order of the members matters: path is built from dir, so dir has to be declared, and
    // thus constructed, first. The folder lasts as long as the ListFile, so a test keeps that
    // object alive through its searches.
    testsupport::TempDir dir;
    std::string path = dir.File("l.qln");
    explicit ListFile(const std::vector<store::ListingFields>& listings,
                      const std::string& tail = "") {
        testsupport::WriteBytes(path, testsupport::ListingsImage(listings, tail));
    }
};

using testsupport::ListingOf;

// A pair puts its field in use even when its text is empty, which is how the tests ask for a
// criterion that every record meets. If a field is given twice, the later text wins.
SearchQuery Query(std::vector<std::pair<store::Field, std::string>> criteria,
                  LetterCase letters = LetterCase::Ignored) {
    SearchQuery q;
    q.letters = letters;
    for (auto& [field, text] : criteria) {
        q.inUse |= store::FieldBit(field);
        q.texts[field] = text;
    }
    return q;
}

// The found hook is replaced here, so a caller's own would be lost; the other hooks pass through.
// The matches come back only on a normal return, so the tests that expect an exception call
// SearchList themselves and collect into a variable that outlives it.
Found Search(const std::string& path, int64_t count, const SearchQuery& q,
             SearchOptions options = {}, SearchHooks hooks = {}) {
    Found out;
    hooks.found = [&](const Match& m) {
        out.records.push_back(m.record);
        // Each name becomes a string of its own here, so the result does not depend on the Match
        // after the callback returns.
        out.names.emplace_back(m.name);
    };
    SearchList(path, count, q, options, hooks);
    return out;
}

// What a loop over the decoded records gives: the reference the engine must
// agree with.
std::vector<int64_t> Reference(const std::vector<store::ListingFields>& listings,
                               const SearchQuery& q) {
    // Works from the listings in memory, without the file, chunks or threads, so it can disagree
    // with the engine if either goes wrong. A query with no field in use lists every record,
    // because nothing then clears the flag.
    std::vector<int64_t> out;
    for (std::size_t i = 0; i < listings.size(); ++i) {
        const std::string plain = store::BuildPlainRecord(listings[i], 1);
        bool all = true;
        for (int f = 0; f < store::FieldCount; ++f) {
            if (!(q.inUse & store::FieldBit(static_cast<store::Field>(f))))
                continue;
            std::string field = store::FieldOf(plain, static_cast<store::Field>(f));
            std::string text = q.texts[static_cast<std::size_t>(f)];
            if (q.letters == LetterCase::Ignored) {
                field = shared::UpperAscii(field);
                text = shared::UpperAscii(text);
            }
            // The sought text is the first argument and the field the second; swapping them would
            // ask whether the criterion contains the field.
            all = all && shared::ContainsText(text, field);
        }
        if (all)
            out.push_back(static_cast<int64_t>(i));
    }
    return out;
}

// Each case is checked twice, against the engine and against Reference. The second check ties the
// reference to results worked out by hand, and the random test further down relies on it.
TEST(ListSearch, MatchesAsTheFieldsHoldTheCriteria) {
    // The expected results below are indexes into this list, so inserting or moving a listing
    // shifts them. The cases lean on small differences: "SMITH " is found in "BLACKSMITH ANN" and
    // "SMITH JOHN" but not in the bare "SMITH", and the spaces before "padded" are not part of the
    // field.
    const std::vector<store::ListingFields> listings = {
        ListingOf({"BLACKSMITH ANN", "DOCTOR", "(123) 555-1234", "555-0000", "1 Main St\r\nTown",
                   "www.SHOP.com", "ann@shop.example", "likes tea"}),
        ListingOf({"SMITH", "PLUMBER", "555-9876", "", "2 Main St Town", "shop.example", "", ""}),
        ListingOf(
            {"SMITH JOHN", "DOCTOR", "(555) 123-4567", "", "Main St\r\nTown", "Shop", "", ""}),
        ListingOf({"\xC9TIENNE", "", "123-4567", "", "", "caf\xE9", "", "  padded"}),
        ListingOf({"ZED", "", "ABC-DEFG", "", "", "CAF\xC9", "zoe@zed.example", "x\r\ny"}),
        // Fields filled to their last byte: a name of 40 letters, a phone
        // number of 20.
        ListingOf({std::string(37, 'Q') + "XYZ", "", "12345678901234567890"}),
    };
    ListFile list(listings);
    using F = store::Field;
    // For the phone cases the letter case is kept: "abc" misses "ABC-DEFG", and " 555" finds
    // "(123) 555-1234" but not "(555) 123-4567", where the digits follow a bracket. A criterion of
    // 21 digits cannot fit a field of 20, so it must match nothing rather than run into the next
    // field.
    struct Case {
        const char* what;
        SearchQuery query;
        std::vector<int64_t> expected;
    } cases[] = {
        {"anywhere in the field", Query({{F::Name, "SMI"}}), {0, 1, 2}},
        {"letters of either case", Query({{F::Website, "shop"}}), {0, 1, 2}},
        {"an accented letter only as it is", Query({{F::Website, "caf\xE9"}}), {3}},
        {"an accented capital only as it is", Query({{F::Name, "\xE9TIENNE"}}), {}},
        {"every criterion together", Query({{F::Name, "SMITH"}, {F::Type, "DOCTOR"}}), {0, 2}},
        {"a trailing space inside the field only", Query({{F::Name, "SMITH "}}), {0, 2}},
        {"a leading space inside the field only", Query({{F::Notes, " p"}}), {}},
        {"a space between words", Query({{F::Notes, " "}}), {0}},
        {"two lines as one text", Query({{F::Address, "St\r\nTown"}}), {0, 2}},
        {"an empty criterion in use holds", Query({{F::Fax, ""}}), {0, 1, 2, 3, 4, 5}},
        {"a lower-case z matches a Z", Query({{F::Email, "ZOE@ZED"}}), {4}},
        {"a Z matches a lower-case z", Query({{F::Name, "zed"}}), {4}},
        {"ending at the field's last byte", Query({{F::Name, "QXYZ"}}), {5}},
        {"as long as its field", Query({{F::Name, std::string(37, 'q') + "xyz"}}), {5}},
        {"a whole phone number of 20",
         Query({{F::Phone, "12345678901234567890"}}, LetterCase::Kept),
         {5}},
        {"longer than the field", Query({{F::Phone, std::string(21, '5')}}), {}},
        {"phone with its case", Query({{F::Phone, "abc"}}, LetterCase::Kept), {}},
        {"phone as typed", Query({{F::Phone, "555"}}, LetterCase::Kept), {0, 1, 2}},
        {"a space in front", Query({{F::Phone, " 555"}}, LetterCase::Kept), {0}},
        {"a line break inside a field", Query({{F::Notes, "\r\n"}}), {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count passed must equal the number of listings above, since the search takes it from
        // the caller.
        EXPECT_EQ(Search(list.path, 6, c.query).records, c.expected);
        EXPECT_EQ(Reference(listings, c.query), c.expected);
    }
    // The names of the matches come trimmed.
    EXPECT_EQ(Search(list.path, 6, Query({{F::Name, "SMITH"}})).names,
              (std::vector<std::string>{"BLACKSMITH ANN", "SMITH", "SMITH JOHN"}));
}

// Random texts of few letters, spaces, line breaks and accented letters, so
// that short criteria often match and the trimmed edges matter.
std::string RandomText(std::mt19937& rng, std::size_t most) {
    // The hyphen after \xC9 also ends that escape: a hexadecimal escape takes every hex digit that
    // follows, so a 5 placed directly after it would be swallowed.
    static const char alphabet[] = "aAbB \r\n\xE9\xC9-5";
    std::string s;
    // The length runs from 0 to most inclusive, so empty fields and empty criteria turn up as
    // well.
    std::size_t n = rng() % (most + 1);
    // One is taken off the array size to leave out the closing zero byte, which must not get into
    // a field.
    for (std::size_t i = 0; i < n; ++i)
        s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

// Texts reach at most a quarter of the field's width, for example 10 bytes of a 40-byte name, so
// they never need cutting to fit. Full fields are covered by the fixed cases above.
std::vector<store::ListingFields> RandomListings(std::mt19937& rng, int n) {
    std::vector<store::ListingFields> listings;
    for (int i = 0; i < n; ++i) {
        store::ListingFields f;
        for (int k = 0; k < store::FieldCount; ++k)
            f.values[static_cast<std::size_t>(k)] =
                RandomText(rng, static_cast<std::size_t>(store::Fields[k].width) / 4);
        listings.push_back(f);
    }
    return listings;
}

// Each field is in use about one time in three, with a text of up to 3 bytes. A query may thus
// have no criterion at all, and then every record has to match.
SearchQuery RandomQuery(std::mt19937& rng) {
    SearchQuery q;
    q.letters = rng() % 2 ? LetterCase::Ignored : LetterCase::Kept;
    for (int f = 0; f < store::FieldCount; ++f)
        if (rng() % 3 == 0) {
            q.inUse |= store::FieldBit(static_cast<store::Field>(f));
            q.texts[static_cast<std::size_t>(f)] = RandomText(rng, 3);
        }
    return q;
}

TEST(ListSearch, AgreesWithTheDecodedFieldsOnRandomLists) {
    // The fixed seed makes each run draw the same lists and queries. The one generator feeds
    // everything, so an extra draw anywhere changes all the rounds after it.
    std::mt19937 rng(12);
    const std::vector<store::ListingFields> listings = RandomListings(rng, 300);
    ListFile list(listings);
    for (int round = 0; round < 200; ++round) {
        const SearchQuery q = RandomQuery(rng);
        SearchOptions several;
        several.threads = 3;
        // Chunks of 1 to 40 records move the chunk edges from round to round. With 40, the 300
        // records make seven full chunks and one of 20, so a short last chunk is covered too.
        several.chunkRecords = 1 + static_cast<int64_t>(rng() % 40);
        const std::vector<int64_t> expected = Reference(listings, q);
        // The round number is printed on failure. As the seed is fixed, the same round fails again
        // when the test is rerun.
        ASSERT_EQ(Search(list.path, 300, q).records, expected) << round;
        ASSERT_EQ(Search(list.path, 300, q, several).records, expected) << round;
    }
}

// The records after which the progress updates came, and their number.
struct Updates {
    // Entry i is the last match reported before update i + 1. It would be -1 if the update came
    // before any match.
    std::vector<int64_t> afterRecord;
    std::vector<int64_t> ks;
};

// Updates come after records 0, step, 2 * step and so on, so their number is the count divided by
// the step, rounded up: 140 records at a step of 4 give 35. An empty list gives none.
TEST(ListSearch, ProgressUpdatesComeAtEveryMultipleOfTheStep) {
    struct Case {
        int64_t count;
        bool reverse;
        int64_t step;
        int64_t updates;
    } cases[] = {
        {39, false, 1, 39}, {40, false, 1, 40}, {79, false, 1, 79}, {100, false, 2, 50},
        {20, true, 1, 20},  {60, true, 2, 30},  {100, true, 2, 50}, {140, true, 4, 35},
        {1, false, 1, 1},   {0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // All names are alike so that every record matches; the last match then tells exactly
        // which record an update followed.
        std::vector<std::string> names(static_cast<std::size_t>(c.count), "N");
        testsupport::TempDir dir;
        testsupport::WriteBytes(dir.File("l.qln"), testsupport::ListImage(names));
        // The direction only chooses the function that computes the step. The search itself is run
        // the same way for both kinds of case.
        const int64_t step = c.reverse ? ReverseProgressStep(c.count) : SearchProgressStep(c.count);
        EXPECT_EQ(step, c.step);
        for (int threads : {1, 4}) {
            SearchOptions options;
            options.step = step;
            options.threads = threads;
            // Chunks of 7 do not line up with steps of 2 or 4, so updates fall inside chunks as
            // well as at their edges.
            options.chunkRecords = 7;
            Updates seen;
            int64_t lastMatch = -1;
            SearchHooks hooks;
            // For one record the match has to be reported before the update. In the other order
            // the first update would note -1 instead of 0.
            hooks.found = [&](const Match& m) { lastMatch = m.record; };
            hooks.progress = [&](int64_t k) {
                seen.afterRecord.push_back(lastMatch);
                seen.ks.push_back(k);
                return true;
            };
            SearchOutcome o =
                SearchList(dir.File("l.qln"), c.count, Query({{store::Name, "N"}}), options, hooks);
            ASSERT_EQ(o.progressUpdates, c.updates);
            // This has to stop the test on failure, because the loop below indexes the lists up to
            // c.updates.
            ASSERT_EQ(static_cast<int64_t>(seen.ks.size()), c.updates);
            for (int64_t k = 0; k < c.updates; ++k) {
                // Every record matches: update k + 1 follows record k * step.
                EXPECT_EQ(seen.afterRecord[static_cast<std::size_t>(k)], k * step);
                EXPECT_EQ(seen.ks[static_cast<std::size_t>(k)], k + 1);
            }
        }
    }
}

TEST(ListSearch, ProgressTextFillsFortyCellsThenGoesOn) {
    // Update k shows k dots, padded with spaces to 40 cells. Past 40 there is no padding and no
    // cap, so 79 updates, as a list of 79 records gives, draw 79 dots.
    EXPECT_EQ(ProgressText(1), "Searching [." + std::string(39, ' ') + "]");
    EXPECT_EQ(ProgressText(40), "Searching [" + std::string(40, '.') + "]");
    EXPECT_EQ(ProgressText(79), "Searching [" + std::string(79, '.') + "]");
}

// A list of n listings named N0000 .. whose notes are all "x".
std::vector<store::ListingFields> Numbered(int n) {
    // Adding 10000 gives every name five digits, from N10000 on. Prefixes then pick neat blocks:
    // "N1003" is records 30 to 39, and "N1012" is records 120 to 129.
    std::vector<store::ListingFields> listings;
    for (int i = 0; i < n; ++i)
        listings.push_back(
            ListingOf({"N" + std::to_string(10000 + i), "", "", "", "", "", "", "x"}));
    return listings;
}

TEST(ListSearch, StopsAtTheLimitAndAtAProgressUpdate) {
    const std::vector<store::ListingFields> listings = Numbered(500);
    ListFile list(listings);
    for (int threads : {1, 5}) {
        SCOPED_TRACE(threads);
        SearchOptions options;
        options.threads = threads;
        options.chunkRecords = 9;
        options.step = 10;
        options.limit = 123;
        int64_t updates = 0;
        SearchHooks hooks;
        // Counts the update and always returns true, so in this first search only the limit can
        // end it.
        hooks.progress = [&](int64_t) { return ++updates > 0; };
        Found found = Search(list.path, 500, Query({{store::Notes, "X"}}), options, hooks);
        // An assertion that ends the test, since back() on an empty list would be undefined.
        ASSERT_EQ(found.records.size(), 123u);
        EXPECT_EQ(found.records.back(), 122);
        // The limit comes before the update of record 120's... 122: updates
        // after records 0, 10, ..., 120.
        EXPECT_EQ(updates, 13);

        // Stopped at update 4, after record 30.
        options.limit = 0;
        // A limit of 0 means no limit, so only this hook stops the search. Updates 1 to 3 follow
        // records 0, 10 and 20; the fourth returns false after record 30, which has already been
        // reported, leaving 31 matches.
        hooks.progress = [](int64_t k) { return k < 4; };
        found = Search(list.path, 500, Query({{store::Notes, "X"}}), options, hooks);
        EXPECT_EQ(found.records.back(), 30);
        EXPECT_EQ(found.records.size(), 31u);
    }
}

// Record 10 is both the eleventh match and a multiple of the step. The limit is looked at first,
// so only the updates after records 0 and 5 arrive; the other order would add a third.
TEST(ListSearch, ALimitReachedAtAMultipleOfTheStepStopsBeforeItsUpdate) {
    ListFile list(Numbered(50));
    SearchOptions options;
    options.step = 5;
    options.limit = 11; // reached at record 10
    std::vector<int64_t> ks;
    SearchHooks hooks;
    hooks.progress = [&](int64_t k) {
        ks.push_back(k);
        return true;
    };
    Found found = Search(list.path, 50, Query({{store::Notes, "x"}}), options, hooks);
    EXPECT_EQ(found.records.back(), 10);
    EXPECT_EQ(ks, (std::vector<int64_t>{1, 2}));
}

// Updates 1 and 6 follow records 0 and 125. Worker threads may already have tested later records
// with the old text, and those results must not show: records 1 to 9 match "N1000" but may not be
// reported after the first edit.
TEST(ListSearch, ACriterionEditedAtAnUpdateAppliesToTheRecordsAfterIt) {
    std::vector<store::ListingFields> listings = Numbered(200);
    ListFile list(listings);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SearchOptions options;
        options.threads = threads;
        // Counted from record 0 in sixteens, record 125 lies within the chunk 112 to 127, so the
        // edit at update 6 has to take effect in the middle of a chunk, from record 126.
        options.chunkRecords = 16;
        options.step = 25;
        CriterionTexts texts;
        texts[store::Name] = "N1000"; // records 0 .. 9
        texts[store::Website] = "never used";
        // Only the name is in use here. The website text changes at each update, yet it must never
        // narrow the result, because rereading the texts does not alter which fields count.
        SearchQuery q = Query({{store::Name, texts[store::Name]}});
        SearchHooks hooks;
        hooks.progress = [&](int64_t k) {
            if (k == 1)
                texts[store::Name] = "N1012"; // record 120 .. 129
            if (k == 6)
                texts[store::Name] = ""; // every record from 126 on
            // A field not in use at the start stays unused.
            texts[store::Website] = "nothing holds this";
            return true;
        };
        // Hands back a copy of the texts as they stand at the call, so later edits reach the
        // search only through another call.
        hooks.reread = [&] { return texts; };
        Found found = Search(list.path, 200, q, options, hooks);
        std::vector<int64_t> expected = {0};
        for (int64_t i = 120; i <= 125; ++i)
            expected.push_back(i);
        for (int64_t i = 126; i < 200; ++i)
            expected.push_back(i);
        EXPECT_EQ(found.records, expected);
    }
}

TEST(ListSearch, ReadsTheFileOnceAndOnlyItsWholeRecords) {
    const std::vector<store::ListingFields> listings = Numbered(30);
    // A partial record after the last whole one is not searched.
    ListFile list(listings, std::string(100, 'x'));
    SearchOutcome o = SearchList(list.path, 30, Query({{store::Phone, ""}}), {}, {});
    EXPECT_EQ(o.matches, 30);
    EXPECT_EQ(o.stats.opens, 1);
    // A ceiling, not an exact figure: reading less than the whole of each record passes too, while
    // reading all of them and the 100 extra bytes would not.
    EXPECT_LE(o.stats.bytes, 30 * store::RecordSize);
}

// The count promises 45 records and the file holds 30. With chunks of 4 the end falls inside one,
// so records 28 and 29 must still be reported before the error is thrown.
TEST(ListSearch, AFileShorterThanItsCountIsSearchedToItsLastRecordThenFails) {
    ListFile list(Numbered(30), std::string(100, 'x'));
    for (int threads : {1, 3}) {
        SearchOptions options;
        options.threads = threads;
        options.chunkRecords = 4;
        Found found;
        SearchHooks hooks;
        hooks.found = [&](const Match& m) { found.records.push_back(m.record); };
        EXPECT_THROW(SearchList(list.path, 45, Query({{store::Notes, "x"}}), options, hooks),
                     platform::FileError);
        EXPECT_EQ(found.records.size(), 30u);
    }
    EXPECT_THROW(SearchList(list.path + ".gone", 3, Query({{store::Notes, "x"}}), {}, {}),
                 platform::FileError);
}

TEST(ListSearch, KeepsTheWholeRecordsOfTheMatchesWhenAsked) {
    std::vector<store::ListingFields> listings = Numbered(40);
    listings[33].values[store::Email] = "who@example.com";
    ListFile list(listings);
    SearchOptions options;
    options.keepRecords = true;
    options.threads = 2;
    options.chunkRecords = 5;
    std::vector<std::string> emails;
    SearchHooks hooks;
    // The stored bytes are still encoded and carry no terminator, so they are copied by their
    // length and decoded before the field is taken. The copy is made inside the callback, while
    // the match is at hand.
    hooks.found = [&](const Match& m) {
        emails.push_back(store::FieldOf(
            store::DecodeRecord(std::string(m.stored, store::RecordSize)), store::Email));
    };
    SearchList(list.path, 40, Query({{store::Name, "N1003"}}), options, hooks);
    // N10030 .. N10039.
    std::vector<std::string> expected(10);
    // The matches are records 30 to 39 in list order, so record 33 is the fourth of them. The
    // other nine have no email address.
    expected[3] = "who@example.com";
    EXPECT_EQ(emails, expected);
}

// The worker threads read through the file layer's hook point like any other
// caller: every read reaches the hooks (several at once), and a read that the
// hooks fail fails the search there, after every match before it.
TEST(ListSearch, WorkerReadsPassTheHookPoint) {
    ListFile list(Numbered(60));
    const uint64_t records = static_cast<uint64_t>(store::RecordOffset(0));
    // Record 60 does not exist; its offset is the position just past the last record.
    const uint64_t end = static_cast<uint64_t>(store::RecordOffset(60));
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SearchOptions options;
        options.threads = threads;
        options.chunkRecords = 5;
        {
            // The log covers only this block, so it is gone before the fault below is set up.
            testsupport::FileCallLog log;
            EXPECT_EQ(Search(list.path, 60, Query({{store::Phone, ""}}), options).records.size(),
                      60u);
            // Each pair is a range from the first byte read up to, but not including, the last.
            std::vector<std::pair<uint64_t, uint64_t>> reads;
            for (const testsupport::LoggedCall& c : log.Only({testsupport::Call::Read}))
                if (c.path == list.path)
                    reads.push_back({c.offset, c.offset + c.size});
            // Several threads read at once, so the calls can be logged in any order; the check
            // below needs them by position.
            std::sort(reads.begin(), reads.end());
            // The records' bytes were read once each, every record's first
            // bytes among them.
            uint64_t at = records;
            for (const auto& [from, to] : reads) {
                // A read that starts before the previous one ended would fetch bytes twice. Gaps
                // are allowed, and since the first limit is record 0, a read of anything before
                // the records fails here as well.
                EXPECT_GE(from, at);
                at = to;
            }
            EXPECT_LE(at, end);
            for (int64_t i = 0; i < 60; ++i) {
                const uint64_t first = static_cast<uint64_t>(store::RecordOffset(i));
                EXPECT_TRUE(std::any_of(reads.begin(), reads.end(), [&](const auto& r) {
                    return r.first <= first && first < r.second;
                })) << i;
            }
        }
        const uint64_t failedAt = static_cast<uint64_t>(store::RecordOffset(15));
        // The fault goes by position rather than by the number of calls, because the order of the
        // workers' reads varies. A read ending exactly at record 15 passes, so chunks of 5 let
        // records 0 to 14 through. The function may run on several threads at once and only reads
        // what it captures.
        testsupport::FileFault fault([&](const testsupport::FileCall& c) {
            return c.call == testsupport::Call::Read && c.path == list.path &&
                           c.offset + c.size > failedAt
                       ? EIO
                       : 0;
        });
        Found found;
        SearchHooks hooks;
        hooks.found = [&](const Match& m) { found.records.push_back(m.record); };
        EXPECT_THROW(SearchList(list.path, 60, Query({{store::Phone, ""}}), options, hooks),
                     platform::FileError);
        EXPECT_EQ(found.records.size(), 15u);
    }
}

// Hooks installed on the caller's thread while the workers read (as a test of
// a dialog may, from a progress update) see the reads that come after.
TEST(ListSearch, HooksInstalledDuringASearchSeeTheLaterReads) {
    struct CountedReads : platform::filehooks::FileHooks {
        // Atomic because the worker threads call Before at the same time.
        std::atomic<int> reads{0};
        int Before(const testsupport::FileCall& c) override {
            if (c.call == testsupport::Call::Read)
                ++reads;
            // Zero lets the call go ahead; another value would make it fail, as the EIO does in
            // the test above.
            return 0;
        }
    } counted;
    ListFile list(Numbered(200));
    SearchOptions options;
    options.threads = 4;
    options.chunkRecords = 5;
    options.step = 5;
    // Holds the hooks that were in place before, so they can be put back after the search. The
    // counting object is declared ahead of the search and outlives it, as the workers use it until
    // the end.
    platform::filehooks::FileHooks* before = nullptr;
    SearchHooks hooks;
    hooks.progress = [&](int64_t k) {
        if (k == 1)
            before = platform::filehooks::InstallFileHooks(&counted);
        return true;
    };
    const SearchOutcome o = SearchList(list.path, 200, Query({{store::Phone, ""}}), options, hooks);
    platform::filehooks::InstallFileHooks(before);
    EXPECT_EQ(o.matches, 200);
    // The workers run a few chunks ahead of the caller, never all forty.
    EXPECT_GT(counted.reads.load(), 0);
}

} // namespace
