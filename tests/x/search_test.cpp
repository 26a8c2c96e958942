// The search dialogs in a real X server while a search runs: what the user
// does then comes from the window system to the dialog's native window
// before any widget, and only a test through the server sees whether a
// result choice and typing into the criteria get through.
#include "platform/filehooks.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "store/listformat.h"
#include "store/recordscanner.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "x/xsession.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fh = platform::filehooks;

constexpr int64_t Blocks = 4;
constexpr int64_t BlockBytes = store::BlockRecords * store::RecordSize;

// Holds every read of the list past its first block until the test lets
// that block go, so that a search runs for as long as the test needs it to.
class BlockGate : public fh::FileHooks {
public:
    explicit BlockGate(std::string path) : path_(std::move(path)) {
        before_ = fh::InstallFileHooks(this);
    }
    ~BlockGate() override {
        ReleaseAll();
        fh::InstallFileHooks(before_);
    }
    int Before(const fh::FileCall& call) override {
        if (call.call != fh::Call::Read || call.path != path_ ||
            call.offset < static_cast<uint64_t>(store::RecordOffset(store::BlockRecords)))
            return 0;
        const auto block = static_cast<int64_t>((call.offset - store::HeadSize) / BlockBytes);
        held_ = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (released_ < block && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
    }
    // Lets the reads of the blocks up to this one go.
    void Release(int64_t block) { released_ = block; }
    void ReleaseAll() { released_ = Blocks; }
    bool Held() const { return held_; }

private:
    std::string path_;
    fh::FileHooks* before_ = nullptr;
    std::atomic<int64_t> released_{0};
    std::atomic<bool> held_{false};
};

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SearchOnXTest : public testsupport::XSessionTest {};

} // namespace

// A double-click on a result while the search runs is the result chosen (the
// dialog stays open until Close), and a click into a criterion and the keys
// typed there change it, in both dialogs.
TEST_F(SearchOnXTest, AChoiceAndTypingWhileASearchRunsReachTheDialog) {
    struct Case {
        const char* title;
        std::function<SearchForm*(platform::Desktop&, QWidget*)> make;
        const char* field;
        const char* criterion; // typed before the search; every listing holds it
    };
    const std::vector<Case> cases = {
        {"Advanced Search",
         [](platform::Desktop& d, QWidget* owner) { return new SearchDialog(d, owner); }, "rname",
         "A"},
        {"Reverse Look-up",
         [](platform::Desktop& d, QWidget* owner) { return new ReverseLookupDialog(d, owner); },
         "rphone", "5"},
    };

    // A list of a few blocks, every listing named with an A and numbered
    // with a 5, in name order.
    testsupport::TempDir dir;
    const std::string list = dir.File("city.qln");
    std::vector<store::ListingFields> listings;
    for (int64_t i = 0; i < Blocks * store::BlockRecords; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "A%06lld", static_cast<long long>(i));
        listings.push_back(testsupport::Listing(name, "555-0100"));
    }
    testsupport::WriteBytes(list, testsupport::ListingsImage(listings));
    const auto count = static_cast<int32_t>(listings.size());

    QWidget owner;
    owner.setFixedSize(600, 400);
    owner.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::RecordingDesktop desktop;
        SearchForm* dialog = c.make(desktop, &owner);
        auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        auto* results = dialog->findChild<QListWidget*>(QStringLiteral("resultlist"));
        ASSERT_TRUE(field && results);
        // Where the user clicks, in the dialog's client area.
        const QPoint inField = field->mapTo(dialog, field->rect().center());
        const QPoint onRow5 = results->viewport()->mapTo(dialog, QPoint(20, 5 * 13 + 6));

        // What reached the dialog while it searched.
        const QString typed = QString::fromLatin1(c.criterion) + QLatin1Char('7');
        std::atomic<bool> typedWhileSearching{false}, openAfterTheSearch{false};
        std::atomic<int> rows{0};
        QObject::connect(field, &QLineEdit::textEdited, dialog, [&](const QString& text) {
            if (text == typed && dialog->windowTitle().startsWith(QLatin1Char('S')))
                typedWhileSearching = true;
        });
        QObject::connect(results->model(), &QAbstractItemModel::rowsInserted, dialog,
                         [&] { rows = results->count(); });

        BlockGate gate(list);
        const testsupport::XServer& x = this->x();
        auto xdotool = [&x](std::vector<std::string> args) {
            args.insert(args.begin(), "xdotool");
            x.X(args);
        };
        auto at = [](const QPoint& p) {
            return std::vector<std::string>{std::to_string(p.x()), std::to_string(p.y())};
        };
        const std::string title = c.title;
        std::thread user([&] {
            const std::string w = x.WaitForWindow("^" + title + "$");
            if (w.empty())
                return;
            xdotool({"windowactivate", "--sync", w});
            std::vector<std::string> click = {"mousemove", "--sync", "--window", w};
            for (const std::string& n : at(inField))
                click.push_back(n);
            click.insert(click.end(), {"click", "1"});
            xdotool(click);
            xdotool({"type", "--delay", "50", c.criterion});
            xdotool({"key", "--clearmodifiers", "alt+s"});
            // The search has shown results and waits for the next block.
            testsupport::WaitUntil([&] { return rows >= 6 && gate.Held(); });

            std::vector<std::string> twice = {"mousemove", "--sync", "--window", w};
            for (const std::string& n : at(onRow5))
                twice.push_back(n);
            twice.insert(twice.end(), {"click", "--repeat", "2", "--delay", "80", "1"});
            xdotool(twice);
            xdotool(click);
            xdotool({"key", "End"});
            xdotool({"type", "7"});
            // The search goes on one block at a time until what the user did
            // has come through (or the list is done).
            Pause(300);
            for (int64_t b = 1; b < Blocks && !typedWhileSearching; ++b) {
                gate.Release(b);
                testsupport::WaitUntil([&] { return typedWhileSearching.load(); }, 3000);
            }
            gate.ReleaseAll();
            testsupport::WaitUntil([&] {
                return x.X({"xdotool", "getwindowname", w}) == title + "\n";
            });
            openAfterTheSearch = x.Shown("^" + title + "$");
            xdotool({"windowactivate", "--sync", w});
            xdotool({"key", "--clearmodifiers", "alt+c"});
        });
        // A dialog the test could not close ends the wait all the same.
        QTimer::singleShot(120000, dialog, [dialog] { dialog->done(0); });
        const std::optional<int32_t> chosen = dialog->Ask(list, count);
        user.join();

        EXPECT_TRUE(typedWhileSearching) << "the keys typed during the search were lost";
        EXPECT_TRUE(openAfterTheSearch) << "a choice during the search closed the dialog";
        EXPECT_EQ(chosen, std::optional<int32_t>(5)) << "the double-click on row 5 was lost";
        delete dialog;
    }
}
