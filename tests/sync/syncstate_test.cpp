// The sync state file: what is written is read back, whatever bytes the
// values hold, and a file that is no state is refused.
#include "sync/syncstate.h"

#include "shared/error.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// The values are picked to collide with the file's own syntax, where a space parts values, a line
// end closes an entry and % starts an escape: "/book/x%41.vcf" must come back with its %41 intact,
// not as "xA". Empty values must keep their place among the six. Two entries share a name, and the
// keys ascend because the reader refuses entries out of order.
TEST(SyncState, ReadsBackWhatWasWrittenWhateverTheValuesHold) {
    TempDir dir;
    const std::string path = dir.File("l.qln.sync");
    listsync::StateHead head{"https://dav.example/u/book/", "http://token/ 1%", "4.0"};
    std::vector<listsync::StateEntry> entries = {
        {"k1", "", "", "/a b.vcf", "\"1\"", ""},
        {"k2", "O'BRIEN %20\t\xE9", "555 0100", "/book/x%41.vcf", "W/\"2\"", "urn:uuid:x"},
        {"k3", "O'BRIEN %20\t\xE9", "", "/c\n.vcf", "", "u\r\n"},
    };
    {
        // The inner block ends the writer's life before the reader opens the same path.
        listsync::StateWriter w(path);
        w.Start(head);
        for (const auto& e : entries)
            w.Add(e);
        w.Commit();
    }
    listsync::StateReader r(path);
    EXPECT_EQ(r.Head().collection, head.collection);
    EXPECT_EQ(r.Head().token, head.token);
    EXPECT_EQ(r.Head().cards, head.cards);
    listsync::StateEntry e;
    for (const auto& want : entries) {
        ASSERT_TRUE(r.Next(e));
        EXPECT_EQ(e.key, want.key);
        EXPECT_EQ(e.name, want.name);
        EXPECT_EQ(e.phone, want.phone);
        EXPECT_EQ(e.href, want.href);
        EXPECT_EQ(e.etag, want.etag);
        EXPECT_EQ(e.uid, want.uid);
    }
    EXPECT_FALSE(r.Next(e));
    // No state yet is an empty one.
    listsync::StateReader none(dir.File("other.sync"));
    EXPECT_EQ(none.Head().collection, "");
    EXPECT_FALSE(none.Next(e));
}

TEST(SyncState, RefusesAFileThatIsNoState) {
    const std::string good = "Quillon sync state 1\ncollection c\ntoken t\ncards 3.0\n";
    // Each of these breaks the head: nothing at all, another version number, lines in the wrong
    // order, or lines left out. An empty file is refused, although a file that does not exist
    // reads as an empty state.
    const char* const bad[] = {
        "",
        "Quillon sync state 2\ncollection c\ntoken t\n",
        "Quillon sync state 1\ntoken t\ncollection c\n",
        "Quillon sync state 1\ncollection c\n",
        "Quillon sync state 1\ncollection c\ntoken t\n",
    };
    const std::string badEntries[] = {
        "k n p h e\n",                // five values
        "k n p h e u",                // no line end
        "k n%G1 p h e u\n",           // not %XX
        " n p h e u\n",               // no key
        "k B p h e u\nk A p h e u\n", // out of order
    };
    TempDir dir;
    std::vector<std::string> texts(std::begin(bad), std::end(bad));
    // The entries follow a good head, so only the entry itself can be the reason for the refusal.
    for (const std::string& e : badEntries)
        texts.push_back(good + e);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        testsupport::WriteBytes(dir.File("s"), text);
        // Opening and reading share one try block, because the error may come from the constructor
        // or from a later Next.
        try {
            listsync::StateReader r(dir.File("s"));
            listsync::StateEntry e;
            while (r.Next(e)) {
            }
            ADD_FAILURE() << "refused";
        } catch (const shared::Error& e) {
            EXPECT_EQ(e.Kind(), shared::ErrorKind::Corrupt);
            EXPECT_NE(std::string(e.what()).find("The sync state"), std::string::npos);
        }
    }
}

} // namespace
