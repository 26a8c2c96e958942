// The main window on the reference files of tests/data, which were written
// from the formats' definitions: the list opens with its names and cards,
// typed names find their listings, and Pref.dat sets the dialog.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/widgets.h"
#include "prefs/forms/preferencesdialog.h"
#include "support/recordingdesktop.h"
#include "support/referencefiles.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::Child;
using testsupport::ReadBytes;
using testsupport::ReferenceListings;
using testsupport::ReferencePath;

// Runs the main window in-process on copies of the reference files and compares its widgets with
// ReferenceListings(). Start() fills a temporary folder with the list, the preferences and a
// catalogue naming that list, then builds the windows from it, so the reference files are only
// read. Messages given to the recording desktop collect in one vector, which stays empty when a
// start succeeds quietly. The tests then type into or read child widgets found by object name.
class ReferenceFiles : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
    std::vector<std::string> messages;

    PhoneBookWindow* Start() {
        QApplication::setQuitOnLastWindowClosed(false);
        // Set before the windows are created, so that messages shown during start-up are recorded
        // too.
        desktop.onMessage = [this](const std::string& text) { messages.push_back(text); };
        const std::string list = dir.File("reference.qln");
        testsupport::WriteBytes(list, ReadBytes(ReferencePath("reference.qln")));
        testsupport::WriteBytes(dir.File("Pref.dat"), ReadBytes(ReferencePath("Pref.dat")));
        testsupport::WriteBytes(dir.File("ListDefs.dat"),
                                catalogue::EncodeCatalogue({{"Reference", list}}));
        windows = CreateProgramWindows(desktop, dir.Path());
        return windows.get();
    }
    // Members are destroyed in reverse order, messages before windows; closing the windows here
    // keeps the handler's target alive until they are gone.
    void TearDown() override { windows.reset(); }
};

// A card label shows its field with each line break as one.
QString OnCard(const std::string& field) {
    QString text = ui::FromBytes(field);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// i counts from 0 and must be below the number of reference listings.
void ExpectCard(PhoneBookWindow* f, std::size_t i) {
    // The order matters: label k is compared with field k, and field 0 is the name.
    static const char* const labels[] = {"detailsrname",  "detailsrtype",    "detailsrphone",
                                         "detailsrfax",   "detailsraddress", "detailsrsite",
                                         "detailsremail", "detailsrnotes"};
    const auto& fields = ReferenceListings()[i].fields;
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(Child<QLabel>(f, labels[k])->text(), OnCard(fields[k])) << labels[k];
}

TEST_F(ReferenceFiles, TheListOpensWithItsNamesAndItsFirstCard) {
    PhoneBookWindow* f = Start();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(f->Session().State.ListingCount, 8);
    QStringList expected, rows;
    for (const auto& l : ReferenceListings())
        expected << ui::FromBytes(l.fields[0]);
    auto* list = Child<QListWidget>(f, "ResidentList");
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    // Comparing whole lists checks the order and number of rows as well as the names.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip(), "Reference: 8 Listings");
    ExpectCard(f, 0);
}

TEST_F(ReferenceFiles, TypedNamesFindTheirListings) {
    const struct {
        QString typed;
        // The listing's index from 0, so 7 is the last of the eight.
        int32_t found;
    } cases[] = {
        {QStringLiteral("BAKER"), 1},       {QString::fromUtf8("B\xC3\x89"), 3},
        {QStringLiteral("CLARKSON-"), 4},   {QStringLiteral("O'"), 5},
        {QString::fromUtf8("\xC3\x85"), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh window for each case, since typing adds to the edit: a second case would
        // otherwise search for "BAKERBÉ".
        PhoneBookWindow* f = Start();
        QTest::keyClicks(Child<QLineEdit>(f, "ResidentName"), c.typed);
        EXPECT_EQ(f->Session().State.CurrentIndex, c.found);
        ExpectCard(f, static_cast<std::size_t>(c.found));
        // Start() rewrites the files before it replaces the window, so the old one must go first.
        windows.reset();
    }
}

TEST_F(ReferenceFiles, PrefDatSetsTheDialog) {
    PhoneBookWindow* f = Start();
    // Calls the timer's handler directly instead of waiting for the timer, before the dialog is
    // looked up.
    f->Timer1Timer();
    const auto* dialog = windows->findChild<PreferencesDialog*>();
    ASSERT_NE(dialog, nullptr);
    // All three settings differ from the defaults the program writes (YES, CLOSE, NO), so defaults
    // used in place of the file would fail here.
    EXPECT_FALSE(Child<QCheckBox>(dialog, "autoconvertbox")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "minimizeaction")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "localdialbox")->isChecked());
    EXPECT_EQ(messages, std::vector<std::string>{});
}

} // namespace
