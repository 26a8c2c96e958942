// The sync of a list with an address book, against an address book in
// memory: the three-way reconcile, the pairing of edits, conflicts, 412s,
// failures at every call, and cards that cannot be taken.
#include "sync/listsync.h"

#include "sync/memorybook.h"

#include "qln/synccodec.h"
#include "store/listbatch.h"
#include "store/listformat.h"
#include "store/listinguid.h"
#include "support/listimage.h"
#include "support/scopedcodepage.h"
#include "support/tempdir.h"
#include "sync/syncstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using listsync::Prefer;
using listsync::SyncReport;
using testsupport::MemoryBook;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

using Fields = std::array<std::string, store::FieldCount>;

// Sets positions 0, 2 and 7 and leaves the rest empty: L("ADAMS", "555-0100") has the phone third
// and seven more fields or blanks around it in the order of the stored record.
Fields L(const std::string& name, const std::string& phone = "", const std::string& notes = "") {
    return {name, "", phone, "", "", "", "", notes};
}

// Sorts by name, in byte order, before building the image, so a test may give its listings in any
// order. The sort is stable: listings of the same name keep the order they were given in.
std::string ListFile(const std::vector<Fields>& listings) {
    std::vector<Fields> sorted = listings;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Fields& a, const Fields& b) { return a[0] < b[0]; });
    std::vector<store::ListingFields> stored;
    for (const Fields& f : sorted) {
        store::ListingFields l;
        for (int i = 0; i < store::FieldCount; ++i)
            l.values[i] = f[i];
        stored.push_back(l);
    }
    return testsupport::ListingsImage(stored);
}

// The way back from ListFile; the listings come out in the order of the file, which lets a test
// check that order too.
std::vector<Fields> ListingsIn(const std::string& image) {
    std::vector<Fields> out;
    for (const store::ListingFields& f : testsupport::ListingsIn(image))
        out.push_back(f.values);
    return out;
}

// An empty tel leaves the TEL line out altogether. The additional lines must end in CRLF, as they
// are put directly before END:VCARD.
std::string Card(const std::string& uid, const std::string& fn, const std::string& tel,
                 const std::string& more = "") {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + fn + "\r\n" +
           (tel.empty() ? "" : "TEL;TYPE=CELL:" + tel + "\r\n") + more + "END:VCARD\r\n";
}

// A card of a phone: a photo, a birthday, three numbers and a group.
const std::string PhoneExtras = "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
                                "BDAY:1980-04-01\r\n"
                                "TEL;TYPE=HOME:555-0901\r\n"
                                "TEL;TYPE=WORK:555-0902\r\n"
                                "CATEGORIES:Family\r\n"
                                "X-PHONE-GROUP:garden club\r\n";

// Each test gets a folder, a book and a codec of its own. The order of the members matters: list
// is made from dir, and page comes first so that the code page is in force before the others are
// built and given back after they are gone.
class ListSync : public ::testing::Test {
protected:
    testsupport::ScopedCodePage page{1252};
    TempDir dir;
    std::string list = dir.File("home.qln");
    MemoryBook book;
    qln::ImportExportCodec codec;

    // The batch of 2 is smaller than the number of cards in several tests. The report is the
    // return value; failures of the book come out as exceptions.
    SyncReport Sync(Prefer prefer = Prefer::Both) {
        listsync::SyncOptions options;
        options.prefer = prefer;
        options.fetchBatch = 2;
        return listsync::SyncList(list, book, codec, options);
    }
    // Reads the file afresh at each call, so it shows what the last sync or edit left on disk.
    std::vector<Fields> Listings() const { return ListingsIn(ReadBytes(list)); }
    // The listings the book's cards give, sorted.
    std::vector<Fields> CardListings() {
        // A card that cannot be read fails the test but does not stop the loop. The result is
        // sorted by all fields, so a comparison with Listings() also needs the list in that order.
        std::vector<Fields> out;
        for (const auto& [href, card] : book.cards) {
            listsync::CardListing read;
            std::string why;
            EXPECT_TRUE(codec.Read(card.text, read, why)) << why;
            const store::ListingFields f = store::FieldsOf(read.plain);
            Fields l;
            for (int k = 0; k < store::FieldCount; ++k)
                l[k] = f.values[k];
            out.push_back(l);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Replaces listing `from` (by name) with `to`, as an edit here does.
    void EditHere(const std::string& from, const Fields& to) {
        // Only the list file is rewritten. The state file keeps what the last sync saw, and the
        // next sync has to find the edit by comparing the two. A name that is not in the list
        // changes nothing.
        std::vector<Fields> now = Listings();
        for (Fields& f : now)
            if (f[0] == from)
                f = to;
        WriteBytes(list, ListFile(now));
    }
    void RemoveHere(const std::string& name) {
        std::vector<Fields> now = Listings();
        // Takes out every listing of that name, again without touching the state file.
        now.erase(
            std::remove_if(now.begin(), now.end(), [&](const Fields& f) { return f[0] == name; }),
            now.end());
        WriteBytes(list, ListFile(now));
    }
    std::string HrefOf(const std::string& fn) {
        // Matches the whole FN line, so "BAKER" does not find "BAKER\, BOB". The name has to be
        // given as the card writes it, with its commas escaped.
        for (const auto& [href, card] : book.cards)
            if (card.text.find("\r\nFN:" + fn + "\r\n") != std::string::npos)
                return href;
        return "";
    }
};

std::string Counts(const SyncReport& r) {
    return listsync::CountsLine(r);
}

TEST_F(ListSync, FirstSyncGoesEachWayAndASecondFindsNothingToDo) {
    WriteBytes(list, ListFile({L("ADAMS", "555-0100"), L("BAKER", "555-0200")}));
    book.Put("/book/phone-1.vcf", Card("phone-1", "Carol Cole", "555-0300", PhoneExtras));
    const SyncReport first = Sync();
    // The two listings go up as new cards and the one card comes down as a new listing.
    EXPECT_EQ(Counts(first),
              "added 1, changed 0, removed 0 here; added 2, changed 0, removed 0 on the server");
    EXPECT_TRUE(first.notes.empty());
    // The name arrives in capitals, the category becomes the type, and the CELL number is the
    // phone although the card has HOME and WORK numbers as well.
    Fields carol = {"CAROL COLE", "Family", "555-0300", "", "", "", "", ""};
    EXPECT_EQ(Listings(),
              (std::vector<Fields>{L("ADAMS", "555-0100"), L("BAKER", "555-0200"), carol}));
    EXPECT_EQ(CardListings(), Listings());
    // The new cards have the UIDs of an export, at addresses made of them.
    const std::string image = ReadBytes(list);
    // ADAMS sorts first, so its record is number 0. Working the UID out from the stored record
    // shows that the card's UID follows from the listing and is not random.
    const std::string adamsUid =
        store::ListingUid(store::DecodeRecord(image.substr(
                              static_cast<std::size_t>(store::RecordOffset(0)), store::RecordSize)),
                          1);
    // The address leaves out the first nine characters of the UID; the card itself carries the UID
    // whole.
    const std::string href = "/book/" + adamsUid.substr(9) + ".vcf";
    ASSERT_TRUE(book.cards.count(href));
    EXPECT_NE(book.cards[href].text.find("\r\nUID:" + adamsUid + "\r\n"), std::string::npos);
    EXPECT_NE(book.cards[href].text.find("VERSION:4.0"), std::string::npos);

    // The next runs find their own cards among the changes, and nothing to
    // do: one request each, and no write.
    const int writes = book.writes, fetched = book.fetched, calls = book.calls;
    for (int run = 0; run < 2; ++run) {
        const std::string state = ReadBytes(listsync::StatePathOf(list));
        EXPECT_EQ(
            Counts(Sync()),
            "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
        // The first repeat may still change the state, as it meets the cards this side wrote. From
        // the second on, the state has to stay the same byte for byte.
        if (run == 1) {
            EXPECT_EQ(ReadBytes(listsync::StatePathOf(list)), state);
        }
    }
    EXPECT_EQ(book.writes, writes);
    EXPECT_EQ(book.fetched, fetched);
    // One call for each of the two runs, with no card fetched and none written.
    EXPECT_EQ(book.calls, calls + 2);
    EXPECT_EQ(ReadBytes(list), image);
    // Only the list and its state may remain; a left-over temporary file would show up here.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"home.qln", "home.qln.sync"}));
}

TEST_F(ListSync, AChangeOnOneSideReachesTheOtherAndKeepsWhatTheCardHoldsBesides) {
    WriteBytes(list, ListFile({L("ADAMS", "555-0100"), L("BAKER", "555-0200")}));
    book.Put("/book/phone-1.vcf", Card("phone-1", "Carol Cole", "555-0300", PhoneExtras));
    Sync();
    // Kept before the edit, as the merged card is compared with this text and not with one written
    // out by hand.
    const std::string carolCard = book.cards["/book/phone-1.vcf"].text;

    // An edit here of the phone: the same card, its other lines as they were.
    EditHere("CAROL COLE", {"CAROL COLE", "Family", "555-0399", "", "", "", "", ""});
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 0, removed 0 here; added 0, changed 1, removed 0 on the server");
    ASSERT_EQ(book.cards.size(), 3u);
    const std::string merged = book.cards["/book/phone-1.vcf"].text;
    std::string expected = carolCard;
    // 24 is the length of the CELL line with its CRLF. The new line takes its place, and the
    // photo, the birthday, the other numbers and the group have to stay as they were.
    expected.replace(expected.find("TEL;TYPE=CELL:555-0300\r\n"), 24,
                     "TEL;TYPE=WORK,VOICE,PREF:555-0399\r\n");
    EXPECT_EQ(merged, expected);

    // A new name of the same phone is an edit of the same card.
    EditHere("BAKER", L("BAKER, BOB", "555-0200"));
    // The address is looked up before the sync, while the card still has the old name. Finding the
    // same address under the new name afterwards proves that the card was edited and not replaced
    // by another.
    const std::string bakerHref = HrefOf("BAKER");
    ASSERT_NE(bakerHref, "");
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 0, removed 0 here; added 0, changed 1, removed 0 on the server");
    // The comma is escaped in FN but divides the name in N, where BAKER and BOB become separate
    // parts.
    EXPECT_EQ(HrefOf("BAKER\\, BOB"), bakerHref);
    EXPECT_NE(book.cards[bakerHref].text.find("\r\nN:BAKER;BOB;;;\r\n"), std::string::npos);

    // Another device changes a card, and removes one.
    const std::string adamsHref = HrefOf("ADAMS");
    std::string adams = book.cards[adamsHref].text;
    adams.replace(adams.find("555-0100"), 8, "555-0111");
    // The change and the removal are both waiting when the next sync starts, so one run has to
    // bring both into the list.
    book.Put(adamsHref, adams);
    book.Drop(bakerHref);
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 1, removed 1 here; added 0, changed 0, removed 0 on the server");
    EXPECT_EQ(Listings(),
              (std::vector<Fields>{L("ADAMS", "555-0111"),
                                   {"CAROL COLE", "Family", "555-0399", "", "", "", "", ""}}));

    // A removal here.
    RemoveHere("ADAMS");
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 0, removed 0 here; added 0, changed 0, removed 1 on the server");
    // BAKER went on the server and ADAMS here, which leaves Carol's card alone.
    EXPECT_EQ(book.cards.size(), 1u);
    EXPECT_EQ(CardListings(), Listings());
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
}

TEST_F(ListSync, BothSidesChangedKeepsBothUnlessASideIsPreferred) {
    struct Case {
        Prefer prefer;
        std::vector<Fields> listings;
        const char* counts;
    };
    // Keeping both counts as an addition on each side: the server's version becomes a new listing
    // and the edit made here a new card. A preferred side counts as one change on the other side.
    const Case cases[] = {
        {Prefer::Both,
         {L("ADAMS", "555-0122"), L("ADAMS", "555-0133")},
         "added 1, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server"},
        {Prefer::Here,
         {L("ADAMS", "555-0122")},
         "added 0, changed 0, removed 0 here; added 0, changed 1, removed 0 on the server"},
        {Prefer::Server,
         {L("ADAMS", "555-0133")},
         "added 0, changed 1, removed 0 here; added 0, changed 0, removed 0 on the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prefer));
        // Book, list and state all start afresh for each case; a state kept from the case before
        // would describe cards that the new book does not hold.
        book = MemoryBook();
        WriteBytes(list, ListFile({L("ADAMS", "555-0100")}));
        std::remove(listsync::StatePathOf(list).c_str());
        Sync();
        EditHere("ADAMS", L("ADAMS", "555-0122"));
        // The book holds a single card at this point, so the first one is that of ADAMS.
        const std::string href = book.cards.begin()->first;
        std::string card = book.cards[href].text;
        // Both edits start from 555-0100, which the last sync recorded: here it became 555-0122,
        // on the server 555-0133. Neither side still matches the record, and that makes it a
        // conflict.
        card.replace(card.find("555-0100"), 8, "555-0133");
        book.Put(href, card);
        const SyncReport r = Sync(c.prefer);
        EXPECT_EQ(Counts(r), c.counts);
        std::vector<Fields> got = Listings();
        // Two listings may share the name ADAMS here, and their order in the file is not what this
        // test checks.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.listings);
        EXPECT_EQ(CardListings(), got);
        if (c.prefer == Prefer::Both) {
            ASSERT_EQ(r.notes.size(), 1u);
            EXPECT_EQ(r.notes[0], "ADAMS: changed here and on the server; both versions are kept");
            EXPECT_TRUE(book.cards.count(href)) << "the server's card stays";
        }
        // A conflict is settled once; the next run must not find it again and add more copies.
        EXPECT_EQ(
            Counts(Sync()),
            "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
    }
}

TEST_F(ListSync, ACardChangedJustBeforeTheWriteIsReadAgainAndReconciled) {
    WriteBytes(list, ListFile({L("ADAMS", "555-0100"), L("BAKER", "555-0200")}));
    Sync();
    EditHere("ADAMS", L("ADAMS", "555-0122"));
    RemoveHere("BAKER");
    // Both addresses are taken before the sync. BAKER is gone only from the list so far, so its
    // card can still be found.
    const std::string adamsHref = HrefOf("ADAMS"), bakerHref = HrefOf("BAKER");
    // Another device changes each card the moment before this run writes it.
    book.beforeWrite = [&](const std::string& href) {
        // A card that is being added has no entry yet and is let through; only writes to existing
        // cards are disturbed.
        if (!book.cards.count(href))
            return;
        std::string card = book.cards[href].text;
        card.insert(card.find("END:VCARD"), "NOTE:from the phone\r\n");
        book.Put(href, card);
    };
    // Two listings are added here, the server's ADAMS and BAKER with the note from the phone. One
    // card is added there, the edit of ADAMS to 555-0122. The removal of BAKER is dropped, since
    // the card had changed after it was read.
    const SyncReport r = Sync();
    book.beforeWrite = nullptr;
    // Neither 412 overwrote the other device's change: ADAMS is kept both
    // ways, BAKER's change comes back.
    EXPECT_EQ(Counts(r),
              "added 2, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server");
    std::vector<Fields> got = Listings();
    EXPECT_EQ(got,
              (std::vector<Fields>{L("ADAMS", "555-0100", "from the phone"), L("ADAMS", "555-0122"),
                                   L("BAKER", "555-0200", "from the phone")}));
    // The cards at the old addresses still hold the other device's note, so neither the edit nor
    // the removal went through against them.
    EXPECT_NE(book.cards[adamsHref].text.find("NOTE:from the phone"), std::string::npos);
    EXPECT_NE(book.cards[bakerHref].text.find("NOTE:from the phone"), std::string::npos);
    EXPECT_EQ(CardListings(), got);
}

// A run stopped at any call to the server leaves the list and the state as
// they were; the next run finishes the work, and the list and the book end
// as after an unbroken run, with no listing or card twice.
TEST_F(ListSync, ARunStoppedAtAnyCallIsFinishedByTheNextWithoutDuplicates) {
    // Builds the same starting point each time, stops the run at call number failAt and, if it was
    // stopped, lets a second run finish. Returns whether the run was stopped; -1 stops none.
    auto scenario = [&](int failAt) {
        book = MemoryBook();
        WriteBytes(list, ListFile({L("ADAMS", "555-0100"), L("BAKER", "555-0200"),
                                   L("CLARK", "555-0300")}));
        std::remove(listsync::StatePathOf(list).c_str());
        Sync();
        // Here: an edit, a removal and a new listing; there: a change, a
        // removal and a new card.
        EditHere("ADAMS", L("ADAMS", "555-0111"));
        RemoveHere("BAKER");
        std::vector<Fields> now = Listings();
        now.push_back(L("DAVIS", "555-0400"));
        WriteBytes(list, ListFile(now));
        const std::string clark = HrefOf("CLARK");
        std::string card = book.cards[clark].text;
        card.replace(card.find("555-0300"), 8, "555-0333");
        book.Put(clark, card);
        book.Put("/book/new.vcf", Card("new", "Evans", "555-0500"));
        const std::string listBefore = ReadBytes(list);
        const std::string stateBefore = ReadBytes(listsync::StatePathOf(list));
        // The first sync made calls of its own. Counting from 0 here makes failAt refer to the
        // calls of the run being tested.
        book.calls = 0;
        book.failAt = failAt;
        bool failed = false;
        try {
            Sync();
        } catch (const shared::Error&) {
            failed = true;
            // Cards may already have been written when the call failed, but the list and the state
            // must be unchanged to the byte, so that the next run starts from the same knowledge.
            EXPECT_EQ(ReadBytes(list), listBefore);
            EXPECT_EQ(ReadBytes(listsync::StatePathOf(list)), stateBefore);
        }
        // Cleared before the next run, which has to go through undisturbed.
        book.failAt = -1;
        if (failed)
            Sync();
        return failed;
    };
    // The unbroken run gives the result that the interrupted ones are measured against.
    scenario(-1);
    const std::vector<Fields> listings = Listings();
    EXPECT_EQ(listings, (std::vector<Fields>{L("ADAMS", "555-0111"), L("CLARK", "555-0333"),
                                             L("DAVIS", "555-0400"), L("EVANS", "555-0500")}));
    int failures = 0;
    // Fails call 1, then call 2 and so on. The loop ends at the first k beyond the number of calls
    // a run makes, because nothing is stopped then.
    for (int k = 1; scenario(k); ++k) {
        SCOPED_TRACE(k);
        ++failures;
        EXPECT_EQ(Listings(), listings);
        // A card sent twice, once by the stopped run and once by the next, would show up here as a
        // second listing.
        EXPECT_EQ(CardListings(), listings);
        EXPECT_EQ(
            Counts(Sync()),
            "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"home.qln", "home.qln.sync"}));
    }
    // A loop that ended at once would have checked nothing, so a least number of failures is
    // required.
    EXPECT_GE(failures, 5) << "every call of the run was failed once";
}

TEST_F(ListSync, ACardThatGivesNoListingIsNotedAndTheRestGoesOn) {
    WriteBytes(list, ListFile({L("ADAMS", "555-0100")}));
    // Two cards are unusable in different ways, one without a name and one without its end; the
    // third is in order and must still be taken.
    book.Put("/book/a.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555-0700\r\nEND:VCARD\r\n");
    book.Put("/book/b.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Open card\r\n");
    book.Put("/book/c.vcf", Card("c", "Good", "555-0800"));
    const SyncReport r = Sync();
    EXPECT_EQ(Counts(r),
              "added 1, changed 0, removed 0 here; added 1, changed 0, removed 0 on the server");
    // Each note names the card's address and the reason, which is what someone needs to find and
    // mend it.
    EXPECT_EQ(r.notes,
              (std::vector<std::string>{
                  "card /book/a.vcf not taken: line 1: the card has no name (FN, N or ORG)",
                  "card /book/b.vcf not taken: line 1: the card has no END:VCARD"}));
    EXPECT_EQ(Listings(), (std::vector<Fields>{L("ADAMS", "555-0100"), L("GOOD", "555-0800")}));
    // Taken once it is mended on the server.
    book.Put("/book/a.vcf", Card("a", "Mended", "555-0700"));
    // The mended card comes in as a new listing. The card without an end has not changed since,
    // and it is not noted a second time.
    const SyncReport again = Sync();
    EXPECT_TRUE(again.notes.empty());
    EXPECT_EQ(Counts(again),
              "added 1, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
}

TEST_F(ListSync, AServerWithoutTokensIsReadWholeAndAStateOfAnotherBookStartsAfresh) {
    book.tokens = false;
    WriteBytes(list, ListFile({L("ADAMS", "555-0100")}));
    book.Put("/book/c.vcf", Card("c", "Good", "555-0800"));
    Sync();
    // Without tokens the book cannot list what changed, so the removal has to be seen from the
    // card's absence in the whole listing.
    book.Drop("/book/c.vcf");
    EXPECT_EQ(Counts(Sync()),
              "added 0, changed 0, removed 1 here; added 0, changed 0, removed 0 on the server");
    // The same cards in another book: the listings and cards pair up by
    // their fields; nothing is sent twice.
    MemoryBook other = book;
    // Only the address of the collection differs, so the state on disk belongs to another book
    // although the cards are the same.
    struct Elsewhere : MemoryBook {
        std::string Collection() const override { return "http://127.0.0.1/other/"; }
    } elsewhere;
    // Only the cards are taken over. The counters of the new book start fresh, so the check of its
    // writes covers this one run.
    elsewhere.cards = other.cards;
    listsync::SyncOptions options;
    EXPECT_EQ(Counts(listsync::SyncList(list, elsewhere, codec, options)),
              "added 0, changed 0, removed 0 here; added 0, changed 0, removed 0 on the server");
    EXPECT_EQ(elsewhere.writes, 0);
}

} // namespace
