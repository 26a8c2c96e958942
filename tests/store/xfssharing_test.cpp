// On a file system that shares blocks between files (XFS with reflink, on an
// image the test mounts): the new copy of a list shares the blocks it keeps
// with the old file, gives the bytes of a copy that reads and writes
// everything, and a failure or a kill at any moment leaves the old or the new
// file.
#include "store/listcopy.h"

#include "platform/files.h"
#include "store/listcheck.h"
#include "store/listingstore.h"
#include "storefixture.h"
#include "support/filefaults.h"
#include "support/process.h"
#include "support/xfsimage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace store;
using platform::filehooks::KeptRecords;
using storetest::KeptWay;
using storetest::Plain;
using testsupport::ListImage;
using testsupport::ReadBytes;
using testsupport::WriteBytes;
using Names = std::vector<std::string>;

namespace {

constexpr uint64_t ImageBytes = uint64_t{512} << 20;

// Sorted names, one run per letter.
Names SortedNames(int n) {
    Names names;
    for (int k = 0; k < n; ++k)
        names.push_back(std::string(1, static_cast<char>('A' + k * 26 / n)) +
                        std::to_string(1000000 + k));
    return names;
}

// A store on a list file at path.
struct StoreAt {
    shared::BrowserState state;
    storetest::RecordedMessages messages;
    ListingStore store{state, messages};
    explicit StoreAt(const std::string& path) {
        store.CurrentListFile = path;
        state.ListingCount =
            static_cast<int32_t>(RecordCount(static_cast<int64_t>(platform::FileSize(path))));
    }
};

using Change = std::function<void(ListingStore&)>;

// The folder of the list on the image, fresh for each use.
std::string FreshFolder(const testsupport::XfsImage& image, const std::string& name) {
    const std::string folder = image.Path() + name + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    return folder;
}

std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class ListSharingOnXfs : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = std::make_unique<testsupport::XfsImage>(ImageBytes);
        if (!image_->Mounted())
            GTEST_SKIP() << "no XFS image with reflink: " << image_->WhyNot();
    }
    void TearDown() override { image_.reset(); }
    std::unique_ptr<testsupport::XfsImage> image_;
};

// Each change keeps the old file open, so that the blocks the new copy shares
// with it stay shared once it is replaced; FIEMAP then shows them.
TEST_F(ListSharingOnXfs, TheNewCopySharesTheBlocksItKeeps) {
    const Names names = SortedNames(20000);
    const std::string image = ListImage(names);
    const int64_t size = static_cast<int64_t>(image.size());
    const std::string moved = names[19000] + "A";
    struct Case {
        const char* what;
        Change change;
        // Bytes that move, at most.
        int64_t moving;
    } cases[] = {
        {"insert last", [](ListingStore& s) { s.InsertListing(Plain("ZZ")); }, 382},
        {"delete late", [](ListingStore& s) { s.DeleteListing(19990); }, 10 * 382},
        {"replace, moving 1000 places",
         [&](ListingStore& s) { EXPECT_EQ(s.ReplaceListing(18000, Plain(moved)).record, 19000); },
         1001 * 382},
    };
    testsupport::TempDir plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes of the way that reads and writes everything, elsewhere.
        std::string expected;
        {
            KeptWay copied(KeptRecords::Copied);
            WriteBytes(plain.File("list.qln"), image);
            StoreAt s(plain.File("list.qln"));
            c.change(s.store);
            expected = ReadBytes(plain.File("list.qln"));
        }
        for (KeptRecords how : {KeptRecords::Blocks, KeptRecords::Copied}) {
            KeptWay way(how);
            const std::string folder = FreshFolder(*image_, "list");
            const std::string path = folder + "list.qln";
            WriteBytes(path, image);
            const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(old, 0);
            StoreAt s(path);
            c.change(s.store);
            const int64_t shared = testsupport::SharedBytes(path);
            ::close(old);
            EXPECT_TRUE(ReadBytes(path) == expected);
            EXPECT_TRUE(CheckList(path).empty());
            EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"list.qln"});
            if (how == KeptRecords::Blocks) {
                // All but the head block, the moving bytes and the blocks at
                // their edges.
                EXPECT_GE(shared, size - c.moving - 4 * 4096) << shared << " of " << size;
            } else {
                EXPECT_EQ(shared, 0);
            }
        }
    }
}

// qln import takes the records before its first new row so too.
TEST_F(ListSharingOnXfs, ImportSharesThePrefixBeforeItsFirstRow) {
    const Names names = SortedNames(20000);
    const std::string image = ListImage(names);
    const std::string csv = "name,type,phone,fax,address,website,email,notes\r\n"
                            "ZED,,1,,,,,\r\n"
                            "ZACH,,2,,,,,\r\n";
    testsupport::TempDir plain;
    WriteBytes(plain.File("list.qln"), image);
    WriteBytes(plain.File("rows.csv"), csv);
    ASSERT_EQ(testsupport::RunProgram(
                  {QLN_PATH, "import", plain.File("list.qln"), plain.File("rows.csv")})
                  .status,
              0);
    const std::string expected = ReadBytes(plain.File("list.qln"));

    const std::string folder = FreshFolder(*image_, "import");
    const std::string path = folder + "list.qln";
    WriteBytes(path, image);
    WriteBytes(folder + "rows.csv", csv);
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    const auto outcome = testsupport::RunProgram({QLN_PATH, "import", path, folder + "rows.csv"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const int64_t shared = testsupport::SharedBytes(path);
    ::close(old);
    EXPECT_TRUE(ReadBytes(path) == expected);
    EXPECT_GE(shared, static_cast<int64_t>(image.size()) - 4 * 4096);
}

// A failure at each step of a change in turn, then kills at random moments of
// an insertion into a long list: always the old file or the new one, whole,
// and no copy left but by the kill.
TEST_F(ListSharingOnXfs, AFailureOrAKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    const Names names = SortedNames(20000);
    const std::string image = ListImage(names);
    const std::string moved = names[19000] + "A";
    const std::pair<const char*, Change> changes[] = {
        {"insert last", [](ListingStore& s) { s.InsertListing(Plain("ZZ")); }},
        {"replace, moving 1000 places",
         [&](ListingStore& s) { s.ReplaceListing(18000, Plain(moved)); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const std::string folder = FreshFolder(*image_, "steps");
        const std::string path = folder + "list.qln";
        WriteBytes(path, image);
        int failures = 0;
        for (int step = 1;; ++step) {
            StoreAt s(path);
            testsupport::FailAtStep(step);
            try {
                change(s.store);
                testsupport::ResetSteps();
                break;
            } catch (const platform::FileError&) {
                ++failures;
            }
            testsupport::ResetSteps();
            ASSERT_TRUE(ReadBytes(path) == image) << "step " << step;
            ASSERT_EQ(EntriesOf(folder), std::vector<std::string>{"list.qln"});
        }
        EXPECT_GT(failures, 3);
        EXPECT_TRUE(CheckList(path).empty());
    }

    const std::string folder = FreshFolder(*image_, "kill");
    const std::string path = folder + "big.qln";
    const std::string old = ListImage(SortedNames(100000));
    WriteBytes(path, old);
    const auto start = std::chrono::steady_clock::now();
    {
        StoreAt s(path);
        s.store.InsertListing(Plain("ZZ"));
    }
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const std::string changed = ReadBytes(path);
    storetest::KillDuringChange(
        path, old, changed,
        [&] {
            StoreAt s(path);
            s.store.InsertListing(Plain("ZZ"));
        },
        span, 6, 7);
}
