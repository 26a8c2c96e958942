// The actions on the card's listing and the Support popup, seen at the
// desktop: the call and open requests the handlers ask for, the Edit
// dialog that the notes open, and the About window.
#include "app/aboutdialog.h"
#include "app/makerinfo.h"
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "shared/strings.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::AnswerNextModal;
using testsupport::Child;
using Call = testsupport::RecordingDesktop::Call;

// Starts from the shared test listing, which takes the name and phone, then sets the three fields
// that the card's actions read. The notes come from the name, so ANNA carries "notes of ANNA".
store::ListingFields Listing(const std::string& name, const std::string& phone,
                             const std::string& site = "", const std::string& email = "") {
    store::ListingFields f = testsupport::Listing(name, phone);
    f.values[store::Website] = site;
    f.values[store::Email] = email;
    f.values[store::Notes] = "notes of " + name;
    return f;
}

// The listings, in name order.
const std::vector<store::ListingFields> Listings = {
    Listing("ANNA", "(123) 456-7890", "www.example.com", "anna@example.com"),
    Listing("BERT", "123-4567", "", "   "),
    Listing("CARL", "1234567890", "http://carl.example/a?b=1", ""),
};
// Indexes into Listings, and into the list the window opens on, since Select uses them as row
// numbers too. A listing added above needs its name here at the same position.
enum { Anna, Bert, Carl };

class ContactActions : public ::testing::Test {
protected:
    // The answers hold references to locals of the test body, which are gone by now, so one still
    // waiting for a dialog is cancelled before the windows are destroyed.
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    // Opens the main window on a list of these listings; the first is on the
    // card.
    PhoneBookWindow& Open(const std::vector<store::ListingFields>& listings = Listings) {
        const std::string list = dir.File("test.qln");
        testsupport::WriteBytes(list, testsupport::ListingsImage(listings));
        // The window is given only the folder, so the list reaches it through this catalogue
        // entry. Both files have to be written before the windows are created.
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()), {{"Test", list}});
        windows = CreateProgramWindows(desktop, dir.Path());
        // Stopped so that its timeout cannot come in the middle of a test, as several of them let
        // events run.
        Child<QTimer>(windows.get(), "Timer1")->stop();
        return *windows;
    }

    // Puts listing i on the card, as a click on its name does.
    static void Select(PhoneBookWindow& f, int32_t i) {
        // The two calls below take no index: they learn of the listing only through this state, so
        // it is set first. The index must be one of the opened list.
        f.Session().State.CurrentIndex = i;
        f.Session().State.TopIndex = i;
        f.UpdateNameWindow();
        f.SelectCurrent();
    }

    // A QLabel has no click() of its own, so a press and a release are sent to its centre. The
    // label's handler has run when this returns, including any modal dialog it opened, so the
    // desktop can be checked straight after.
    static void Click(PhoneBookWindow& f, const char* label) {
        QTest::mouseClick(Child<QLabel>(&f, label), Qt::LeftButton);
    }

    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    // Declared last, so that the windows would be destroyed before the desktop and the folder they
    // were created with.
    std::unique_ptr<PhoneBookWindow> windows;
};

TEST_F(ContactActions, DialRequestsTheNumberAsShownOrItsLastEightCharactersWhenLocal) {
    struct Case {
        bool localDial;
        int listing;
        const char* number;
    };
    // Local dialing keeps the last eight characters, not digits: "(123) 456-7890" has 14 and
    // leaves "456-7890", while "1234567890" leaves "34567890". "123-4567" has exactly eight and
    // stays whole.
    const Case cases[] = {
        {true, Anna, "456-7890"},        {true, Bert, "123-4567"},  {true, Carl, "34567890"},
        {false, Anna, "(123) 456-7890"}, {false, Bert, "123-4567"}, {false, Carl, "1234567890"},
    };
    PhoneBookWindow& f = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Set on the open window between dials, so each dial has to read the preference afresh.
        f.Preferences.LocalDial = c.localDial;
        Select(f, c.listing);
        // The recorder keeps adding calls, and the check below compares the whole list, so each
        // case starts with none.
        desktop.calls.clear();
        Click(f, "detailsrphone");
        Child<QAction>(&f, "DialMenu")->trigger();
        const std::string name = Listings[static_cast<std::size_t>(c.listing)].values[store::Name];
        const Call call{c.number, "Auto-Dial", name, "ViradEved Quillon"};
        // One call comes from the click on the phone label and one from the menu item; both routes
        // must ask for the same thing.
        EXPECT_EQ(desktop.calls, (std::vector<Call>{call, call}));
    }
    EXPECT_TRUE(desktop.addresses.empty());
    EXPECT_TRUE(desktop.messages.empty());
}

// With no listing the number and the name are empty texts, yet the request goes out and no message
// is shown, unlike the notes on an empty card.
TEST_F(ContactActions, DialOnAnEmptyCardStillRequestsACall) {
    PhoneBookWindow& f = Open({});
    Click(f, "detailsrphone");
    EXPECT_EQ(desktop.calls, (std::vector<Call>{{"", "Auto-Dial", "", "ViradEved Quillon"}}));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ContactActions, DialLetsThePendingMessagesRunFirst) {
    PhoneBookWindow& f = Open();
    // A message already waiting when the dial starts turns local dialing on.
    QMetaObject::invokeMethod(
        &f, [&f] { f.Preferences.LocalDial = true; }, Qt::QueuedConnection);
    Child<QAction>(&f, "DialMenu")->trigger();
    ASSERT_EQ(desktop.calls.size(), 1u);
    // The queued change runs only when events are processed, and trigger() by itself processes
    // none. The short number therefore shows that the handler let them run before it read the
    // preference; otherwise it would have asked for "(123) 456-7890".
    EXPECT_EQ(desktop.calls[0].number, "456-7890");
}

TEST_F(ContactActions, EmailAndWebsiteHandOverTheirTextsUnlessEmpty) {
    PhoneBookWindow& f = Open();
    Click(f, "detailsremail");
    Click(f, "detailsrsite");
    // An e-mail of spaces shows as empty and does nothing, as an empty
    // website does.
    Select(f, Bert);
    Click(f, "detailsremail");
    Click(f, "detailsrsite");
    Select(f, Carl);
    Click(f, "detailsrsite");
    EXPECT_EQ(desktop.addresses,
              (std::vector<std::string>{"mailto: anna@example.com", "www.example.com",
                                        "http://carl.example/a?b=1"}));
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ContactActions, NotesEditTheListingInTheNotesOnceEvenWithEditDisabled) {
    PhoneBookWindow& f = Open();
    Select(f, Bert);
    Child<QToolButton>(&f, "editbtn")->setEnabled(false);
    bool opened = false;
    // Set up before the click, because the click does not return until the dialog has closed. The
    // checks inside run only if a dialog opens, which is why the flag is tested afterwards.
    AnswerNextModal([&](QDialog* d) {
        opened = true;
        EXPECT_EQ(d->windowTitle(), "Edit Listing");
        EXPECT_EQ(QApplication::focusWidget(), Child<QPlainTextEdit>(d, "rnotes"));
        EXPECT_EQ(Child<QLineEdit>(d, "rname")->text(), "BERT");
        Child<QPushButton>(d, "cancelbtn")->click();
    });
    Click(f, "detailsrnotes");
    EXPECT_TRUE(opened);

    // The next Edit opens in the name field again.
    opened = false;
    // click() does nothing on a disabled button, so it has to be enabled again first.
    Child<QToolButton>(&f, "editbtn")->setEnabled(true);
    AnswerNextModal([&](QDialog* d) {
        opened = true;
        // The focus on the notes held for that one opening only and must not carry over to this
        // one.
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(d, "rname"));
        Child<QPushButton>(d, "cancelbtn")->click();
    });
    Child<QToolButton>(&f, "editbtn")->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ContactActions, NotesOnAnEmptyCardSayThereIsNoListingToEdit) {
    PhoneBookWindow& f = Open({});
    Click(f, "detailsrnotes");
    EXPECT_EQ(desktop.messages, std::vector<std::string>{"No listing to edit!"});
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(desktop.addresses.empty());
}

TEST_F(ContactActions, SupportPopupReachesTheMakerAndShowsTheAddresses) {
    PhoneBookWindow& f = Open();
    const std::string page = maker::MakerHomePage;
    ASSERT_EQ(page.rfind("http://", 0), 0u);
    EXPECT_EQ(Child<QAction>(&f, "homepage1")->text().toStdString(),
              "Home Page (" + page.substr(7) + ")");
    EXPECT_EQ(Child<QAction>(&f, "EMail1")->text().toStdString(),
              "E-Mail (" + std::string(maker::MakerEmail) + ")");
    EXPECT_EQ(Child<QAction>(&f, "HelpMe1")->text(), "About Torvic Soft");

    Child<QAction>(&f, "homepage1")->trigger();
    Child<QAction>(&f, "EMail1")->trigger();
    EXPECT_EQ(desktop.addresses,
              (std::vector<std::string>{page, "mailto: " + std::string(maker::MakerEmail)}));
}

TEST_F(ContactActions, AboutOpensCentredOverTheMainWindowAndClosesByCloseOrEscape) {
    PhoneBookWindow& f = Open();
    // The third way is Alt+C, the mnemonic of the button's text "&Close".
    const std::function<void(QDialog*)> closings[] = {
        [](QDialog* d) { Child<QPushButton>(d, "closebtn")->click(); },
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_C, Qt::AltModifier); },
    };
    for (const auto& close : closings) {
        QRect placed;
        AnswerNextModal([&](QDialog* d) {
            // Taken while the dialog is still open, before it is closed; the outer frame counts,
            // as it does for the owner below.
            placed = d->frameGeometry();
            close(d);
        });
        Child<QAction>(&f, "HelpMe1")->trigger();
        const QRect o = f.frameGeometry();
        const shared::Placement p = shared::CentreOver(placed.width(), placed.height(), o.left(),
                                                       o.top(), o.width(), o.height());
        EXPECT_EQ(placed.topLeft(), QPoint(p.left, p.top));
    }
    // The dialog is a child of the main window and is still there after closing, only hidden.
    AboutDialog* about = windows->findChild<AboutDialog*>();
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(AboutWindow, ShowsTheMakersPageAndClosesWithCancel) {
    AboutDialog d;
    EXPECT_EQ(d.objectName(), "helpform");
    EXPECT_EQ(d.windowTitle(), "Torvic Soft - ViradEved Quillon");
    EXPECT_EQ(d.size(), QSize(393, 305));
    // The test passes only if none of the four hints is set, so the title bar offers no button or
    // system menu.
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    auto* pages = Child<QTabWidget>(&d, "PageControl1");
    EXPECT_EQ(pages->size(), QSize(389, 278));
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "Torvic Soft");
    EXPECT_EQ(Child<QLabel>(&d, "Image1")->pixmap().size(), QSize(300, 144));

    auto* thanks = Child<QLabel>(&d, "Label1");
    EXPECT_EQ(thanks->text(),
              "Thank you for using Torvic Soft's Vovozadod Quillon.  We are here to make "
              "conveniences that will help you in your work.  We hope you will give us responses "
              "on how our software helps you and how it could be improved in the future.  Thank "
              "you.");
    EXPECT_TRUE(thanks->wordWrap());
    auto* signature = Child<QLabel>(&d, "Label2");
    EXPECT_EQ(signature->text(), "-Torvic Soft");
    EXPECT_TRUE(signature->font().bold());
    EXPECT_EQ(signature->font().pixelSize(), 13);
    for (QLabel* label : {thanks, signature})
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 64));
    // Every text is whole: the thanks fit their place, the signature stands
    // right under them, inside the page.
    EXPECT_LE(thanks->heightForWidth(thanks->width()), thanks->height());
    // QRect::bottom() is the last row inside the label, y + height - 1, so a label directly below
    // starts one past it.
    EXPECT_GE(signature->y(), thanks->geometry().bottom());
    EXPECT_LE(signature->geometry().right(), thanks->geometry().right());

    auto* closebtn = Child<QPushButton>(&d, "closebtn");
    EXPECT_EQ(closebtn->text(), "&Close");
    EXPECT_EQ(closebtn->size(), QSize(81, 20));
    EXPECT_GE(closebtn->y(), pages->geometry().bottom());
    AnswerNextModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // QDialog's own reject() ends with 0, whereas mrCancel is 2, so Escape has to be turned into
    // the toolkit's result. The Close button must give the same one.
    EXPECT_EQ(d.exec(), ui::mrCancel);
    AnswerNextModal([](QDialog* dialog) { Child<QPushButton>(dialog, "closebtn")->click(); });
    EXPECT_EQ(d.exec(), ui::mrCancel);
}

} // namespace
