// The Search popup's Advanced Search and Reverse Look-up through the main
// window: where the dialog opens, and what the main window shows after a
// result was chosen or none.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "support/listimage.h"
#include "support/otherprogram.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Child;

class SearchActions : public ::testing::Test {
protected:
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    // The main window on a list of n listings N10000 .. with phone numbers
    // 555-0 .., the name edit holding "N".
    PhoneBookWindow& Open(int n) {
        std::vector<store::ListingFields> listings;
        for (int i = 0; i < n; ++i)
            listings.push_back(
                testsupport::Listing("N" + std::to_string(10000 + i), "555-" + std::to_string(i)));
        const std::string list = dir.File("test.qln");
        testsupport::WriteBytes(list, testsupport::ListingsImage(listings));
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()), {{"Test", list}});
        windows = CreateProgramWindows(desktop, dir.Path());
        Child<QTimer>(windows.get(), "Timer1")->stop();
        windows->SetResidentNameQuietly(QStringLiteral("N"));
        return *windows;
    }

    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
};

TEST_F(SearchActions, AChosenResultBecomesTheCurrentListing) {
    struct Case {
        const char* item;
        const char* field;
        QString typed;
        int row;         // chosen from the results, -1 none
        int32_t current; // in the main window after
        int32_t top;
    } cases[] = {
        {"AdvancedSearch1", "rname", "N1001", 3, 13, 13},
        {"ReverseLookup1", "rphone", "555-2", 1, 20, 20},
        // Near the end the window ends with the last listing.
        {"AdvancedSearch1", "rname", "N1004", 8, 48, 50 - 18},
        // None chosen: the main window shows what it showed.
        {"ReverseLookup1", "rphone", "555-4", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PhoneBookWindow& f = Open(50);
        QRect placed;
        testsupport::AnswerNextModal([&](QDialog* d) {
            placed = d->frameGeometry();
            auto* field = Child<QLineEdit>(d, c.field);
            field->setFocus();
            QTest::keyClicks(field, c.typed);
            Child<QPushButton>(d, "searchbtn")->click();
            auto* results = Child<QListWidget>(d, "resultlist");
            if (c.row < 0) {
                Child<QPushButton>(d, "closebtn")->click();
                return;
            }
            const QPoint at = results->visualItemRect(results->item(c.row)).center();
            QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
        Child<QAction>(&f, c.item)->trigger();
        const QRect o = f.frameGeometry();
        const shared::Placement p = shared::CentreOver(placed.width(), placed.height(), o.left(),
                                                       o.top(), o.width(), o.height());
        EXPECT_EQ(placed.topLeft(), QPoint(p.left, p.top));
        EXPECT_EQ(f.Session().State.CurrentIndex, c.current);
        EXPECT_EQ(f.Session().State.TopIndex, c.top);
        EXPECT_EQ(f.MarkedRow(), c.current - c.top);
        EXPECT_EQ(Child<QLabel>(&f, "detailsrname")->text().toStdString(),
                  "N" + std::to_string(10000 + c.current));
        // The name edit keeps its text and has the focus.
        EXPECT_EQ(Child<QLineEdit>(&f, "ResidentName")->text(), QStringLiteral("N"));
        EXPECT_EQ(f.focusWidget(), Child<QLineEdit>(&f, "ResidentName"));
        EXPECT_TRUE(desktop.messages.empty());
    }
}

// Another program changed the list while the results were shown: the result
// chosen is the listing that was found, wherever it now stands, or, where it
// was changed or removed meanwhile, the refusal says so and the main window
// shows what it showed.
TEST_F(SearchActions, AChosenResultIsTheListingFoundWhereverItNowStands) {
    struct Case {
        const char* what;
        std::function<void(testsupport::OtherProgram&)> change;
        int32_t current; // in the main window after
        const char* card;
        bool refused;
    };
    const Case cases[] = {
        {"two inserted before",
         [](testsupport::OtherProgram& o) {
             o.Insert("A1");
             o.Insert("A2");
         },
         15, "N10013", false},
        {"removed", [](testsupport::OtherProgram& o) { o.store.DeleteListing(13); }, 0, "N10000",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.messages.clear();
        PhoneBookWindow& f = Open(50);
        testsupport::AnswerNextModal([&](QDialog* d) {
            auto* field = Child<QLineEdit>(d, "rname");
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("N1001"));
            Child<QPushButton>(d, "searchbtn")->click();
            testsupport::OtherProgram other(dir.File("test.qln"));
            c.change(other);
            auto* results = Child<QListWidget>(d, "resultlist");
            const QPoint at = results->visualItemRect(results->item(3)).center();
            QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
        Child<QAction>(&f, "AdvancedSearch1")->trigger();
        EXPECT_EQ(f.Session().State.CurrentIndex, c.current);
        EXPECT_EQ(Child<QLabel>(&f, "detailsrname")->text().toStdString(), c.card);
        EXPECT_EQ(f.focusWidget(), Child<QLineEdit>(&f, "ResidentName"));
        if (c.refused)
            EXPECT_EQ(desktop.messages,
                      std::vector<std::string>{shared::msg::ListingChangedElsewhere});
        else
            EXPECT_TRUE(desktop.messages.empty());
    }
}

} // namespace
