// The Advanced Search and Reverse Look-up dialogs driven through their real
// widgets: what they find, their progress captions, Escape, the match limit,
// the choice of a result, Close and the formatting of the typed numbers.
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "search/forms/reverselookupdialog.h"
#include "search/forms/searchdialog.h"
#include "search/listsearch.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/limitedmemo.h"
#include "ui/toolkit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::Child;

using testsupport::ListingOf;

// Listings N10000, N10001, ... whose phone numbers all hold 5.
std::vector<store::ListingFields> Numbered(int n) {
    // The name numbers start at 10000 so that they keep five digits for the list sizes used here.
    // A prefix such as N1005 then picks a block of ten, records 50 to 59 of a list of 100.
    std::vector<store::ListingFields> listings;
    for (int i = 0; i < n; ++i)
        listings.push_back(
            ListingOf({"N" + std::to_string(10000 + i), "", "555-" + std::to_string(i)}));
    return listings;
}

// Every caption the dialog shows, and actions run at chosen progress
// updates while the pending messages run.
class Captions : public QObject {
public:
    // The filter sees the dialog's title events before the dialog does. An object of this class
    // must not outlive the dialog it reads; when it goes out of scope first, Qt drops the filter
    // by itself.
    explicit Captions(QWidget* dialog) : dialog_(dialog) { dialog->installEventFilter(this); }
    std::vector<QString> seen;
    // The key is a progress count as given to search::ProgressText, not a record number: key 3
    // means the third progress caption of a search.
    std::map<int, std::function<void()>> atUpdate;

    // Counts the progress captions alone. The dialog's own title, put back after a search, is also
    // in seen but does not begin with the progress text.
    int Updates() const {
        int n = 0;
        for (const QString& c : seen)
            n += c.startsWith(QLatin1String("Searching ["));
        return n;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == dialog_ && e->type() == QEvent::WindowTitleChange) {
            seen.push_back(dialog_->windowTitle());
            // A matching action is queued with a zero timer instead of being called here, so it
            // runs when the search next lets pending messages run and not in the middle of the
            // title change. With the dialog as context, Qt discards the call if the dialog is
            // destroyed first.
            for (auto& [k, action] : atUpdate)
                if (dialog_->windowTitle() == QString::fromLatin1(search::ProgressText(k).c_str()))
                    QTimer::singleShot(0, dialog_, action);
        }
        // False passes the event on, so watching the captions leaves the dialog's own handling as
        // it is.
        return false;
    }

private:
    QWidget* dialog_;
};

QStringList Rows(QWidget* d) {
    QStringList rows;
    auto* list = Child<QListWidget>(d, "resultlist");
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

void Click(QWidget* d, const char* button) {
    QTest::mouseClick(Child<QPushButton>(d, button), Qt::LeftButton);
}

void Keys(QWidget* w, const QString& text) {
    testsupport::TypeKeys(w, text);
}

// Text goes in at the cursor and nothing is cleared first, so a field that still holds text from
// an earlier opening must be emptied by the test.
void Type(QWidget* w, const QString& text) {
    w->setFocus();
    Keys(w, text);
}

// Types the criterion that every listing of Numbered() holds.
void TypeMatchingAll(SearchForm* d) {
    // A phone number such as 555-37 contains "5-" whatever its last digits are, and each generated
    // name begins with N, so either criterion yields as many rows as there are listings.
    if (qobject_cast<ReverseLookupDialog*>(d))
        Type(Child<QLineEdit>(d, "rphone"), QStringLiteral("5-"));
    else
        Type(Child<QLineEdit>(d, "rname"), QStringLiteral("N"));
}

void DoubleClickRow(QWidget* d, int row) {
    auto* list = Child<QListWidget>(d, "resultlist");
    // The rectangle is in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the list itself. The row must exist and be scrolled into view; the tests use rows
    // near the top.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The first press of a double-click selects the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Write puts the list file on disk and sets the count, and Open then runs one modal session on
// both. The same two dialogs serve all openings within a test, so what a dialog keeps after
// closing is still there at the next opening.
class SearchDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // By default Qt asks the application to quit when its last window closes, which could end
        // the event loop of a later dialog early.
        QApplication::setQuitOnLastWindowClosed(false);
        // Messages arrive here as text in a list instead of being shown, so a test can check both
        // their wording and how many there were.
        desktop.onMessage = [this](const std::string& t) { messages.append(ui::FromBytes(t)); };
        owner.setFixedSize(542, 323);
        owner.show();
        // The dialogs are handed owner as parent and are not deleted by the fixture; they go when
        // owner is destroyed.
        advanced = new SearchDialog(desktop, &owner);
        reverse = new ReverseLookupDialog(desktop, &owner);
        // The function captures the fixture and reads the member when it is called, so a test can
        // change autoConvert between openings without setting AutoConvert again.
        for (SearchForm* d :
             {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)})
            d->AutoConvert = [this] { return autoConvert; };
        // This only fixes the path. The file comes into being with Write, which has to run before
        // Open.
        list = dir.File("l.qln");
    }
    // An answer queued by Open but not used, because no modal dialog appeared, holds references to
    // locals of a finished test. Dropping it keeps it from firing in the next one.
    void TearDown() override { testsupport::CancelPendingAnswers(); }

    // The count is taken from the same listings as the file, so the two agree. A test that wants
    // them to differ changes count after this call.
    void Write(const std::vector<store::ListingFields>& listings) {
        testsupport::WriteBytes(list, testsupport::ListingsImage(listings));
        count = static_cast<int32_t>(listings.size());
    }

    // Opens the dialog on the list and runs drive in it; drive may leave it
    // open, and Close then ends it.
    std::optional<int32_t> Open(SearchForm* d, const std::function<void()>& drive) {
        // The answer must be queued before Ask, which does not return until the dialog ends. That
        // wait also keeps drive alive while the queued function refers to it. A drive that chose a
        // result may already have closed the dialog, hence the visibility check.
        testsupport::AnswerNextModal([&, d](QDialog*) {
            drive();
            if (d->isVisible())
                Click(d, "closebtn");
        });
        // The result is the index of the chosen record in the list file, not its row among the
        // results, or nothing if the dialog closed without a choice.
        return d->Ask(list, count);
    }

    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    QStringList messages;
    // Declared after desktop and messages and so destroyed before them: the dialogs it owns are
    // gone before the desktop they were given.
    QWidget owner;
    SearchDialog* advanced = nullptr;
    ReverseLookupDialog* reverse = nullptr;
    bool autoConvert = true;
    std::string list;
    int32_t count = 0;
};

TEST_F(SearchDialogsTest, AdvancedSearchFindsWhatEveryCriterionHolds) {
    // The second address has a space where two others have a line break, so the two-line criterion
    // must leave it out. The last two websites differ only in the case of their letters, with the
    // accented one as a single Windows-1252 byte.
    Write({ListingOf({"BLACKSMITH ANN", "DOCTOR", "(123) 555-1234", "", "1 Main St\r\nTown",
                      "www.SHOP.com"}),
           ListingOf({"SMITH", "PLUMBER", "555-9876", "", "2 Main St Town", "shop.example"}),
           ListingOf({"SMITH JOHN", "DOCTOR", "(555) 123-4567", "", "Main St\r\nTown", "Shop"}),
           ListingOf({"ZED", "", "", "", "", "caf\xE9"}),
           ListingOf({"ZOE", "", "", "", "", "CAF\xC9"})});
    // The expected rows are in list order. "smith " with its space finds BLACKSMITH ANN and SMITH
    // JOHN but not SMITH, so a trailing space counts as part of the criterion.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QString>> typed; // control, text
        QStringList rows;
    } cases[] = {
        {"anywhere in the name, typed in capitals",
         {{"rname", "smi"}},
         {"BLACKSMITH ANN", "SMITH", "SMITH JOHN"}},
        {"letters of either case", {{"rsite", "shop"}}, {"BLACKSMITH ANN", "SMITH", "SMITH JOHN"}},
        {"an accented letter only as it is", {{"rsite", QString::fromUtf8("café")}}, {"ZED"}},
        {"both criteria",
         {{"rname", "smith"}, {"rtype", "doctor"}},
         {"BLACKSMITH ANN", "SMITH JOHN"}},
        {"a space after the name", {{"rname", "smith "}}, {"BLACKSMITH ANN", "SMITH JOHN"}},
        {"two lines of the address", {{"raddress", "St\nTown"}}, {"BLACKSMITH ANN", "SMITH JOHN"}},
        {"nothing in use", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList rows;
        Open(advanced, [&] {
            // Closing does not empty the website field. Without this, "shop" from an earlier case
            // would still be in force and narrow the results of the later ones.
            Child<QLineEdit>(advanced, "rsite")->clear();
            for (const auto& [control, text] : c.typed) {
                QWidget* w = Child<QWidget>(advanced, control);
                w->setFocus();
                // A line break is typed as Enter.
                const QStringList lines = text.split(QLatin1Char('\n'));
                // "St\nTown" is entered as St, Return, Town, and has to match an address stored
                // with a carriage return and a line feed.
                for (int i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        QTest::keyClick(w, Qt::Key_Return);
                    Keys(w, lines[i]);
                }
            }
            Click(advanced, "searchbtn");
            rows = Rows(advanced);
            // Read while the dialog is still open, this shows that the progress caption has been
            // replaced by the title once the click returns.
            EXPECT_EQ(advanced->windowTitle(), QStringLiteral("Advanced Search"));
            // A search that ran gives the focus to the name field.
            if (!c.typed.empty()) {
                EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(advanced, "rname"));
            }
        });
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A name of the whole width of the field is cut by the result list; the
// row's hint shows it whole. The hidden button that Escape presses has a
// name for screen readers.
TEST_F(SearchDialogsTest, EveryRowShowsTheWholeNameAsItsHintAndTheCancelButtonHasAName) {
    const std::string longest = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW 5";
    // Guards the literal against a miscounted edit: 38 letters, a space and a digit make 40.
    ASSERT_EQ(longest.size(), 40u);
    Write({testsupport::Listing(longest, "555-0100")});
    for (SearchForm* d : {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        QString hint;
        Open(d, [&] {
            if (d == advanced)
                Type(Child<QLineEdit>(d, "rname"), QStringLiteral("W"));
            else
                Type(Child<QLineEdit>(d, "rphone"), QStringLiteral("555"));
            Click(d, "searchbtn");
            auto* rows = Child<QListWidget>(d, "resultlist");
            // A failed assertion here leaves only this function, not the test. Open still closes
            // the dialog, and the hint stays empty and fails the comparison below.
            ASSERT_EQ(rows->count(), 1);
            hint = rows->item(0)->toolTip();
        });
        EXPECT_EQ(hint.toStdString(), longest);
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(Child<QPushButton>(d, "cancelsearchbtn"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name).toStdString(), "Cancel search");
    }
}

TEST_F(SearchDialogsTest, TheCaptionShowsEveryProgressUpdate) {
    struct Case {
        bool reverse;
        int listings;
        // With 79 listings the advanced caption changes at each record; with 100 it changes at
        // every second one, giving 50 updates. The reverse dialog already goes by twos at 60
        // listings, giving 30.
        int updates;
    } cases[] = {{false, 39, 39}, {false, 40, 40}, {false, 79, 79}, {false, 100, 50},
                 {true, 20, 20},  {true, 60, 30},  {true, 100, 50}, {false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listings) + (c.reverse ? " reverse" : " advanced"));
        Write(Numbered(c.listings));
        SearchForm* d = c.reverse ? static_cast<SearchForm*>(reverse) : advanced;
        // Made anew for each case, so the count starts at zero although several cases share one
        // dialog.
        Captions captions(d);
        Open(d, [&] {
            TypeMatchingAll(d);
            Click(d, "searchbtn");
            EXPECT_EQ(Rows(d).size(), c.listings);
        });
        EXPECT_EQ(captions.Updates(), c.updates);
        const QString own =
            c.reverse ? QStringLiteral("Reverse Look-up") : QStringLiteral("Advanced Search");
        // An empty list produces no progress caption, so there is no next-to-last one to compare.
        // Otherwise the last two captions are the final progress text and the restored title, and
        // the size check protects the index.
        if (c.updates > 0) {
            ASSERT_GE(captions.seen.size(), 2u);
            EXPECT_EQ(captions.seen[captions.seen.size() - 2],
                      QString::fromLatin1(search::ProgressText(c.updates).c_str()));
            EXPECT_EQ(captions.seen.back(), own);
        }
        EXPECT_EQ(d->windowTitle(), own);
    }
    // The caption at 40 listings ends full, at 79 past the bar.
    EXPECT_EQ(search::ProgressText(40), "Searching [" + std::string(40, '.') + "]");
}

// The limit and its message as the dialog's description gives them, not as
// the code names them.
TEST_F(SearchDialogsTest, TheLimitStopsTheSearchOnceWithItsRows) {
    // All listings match, and there are 50 more than the limit, so the search has to stop before
    // the end of the file to give exactly 32736 rows.
    Write(Numbered(32736 + 50));
    for (SearchForm* d : {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)}) {
        messages.clear();
        int rows = 0;
        Open(d, [&] {
            Type(Child<QLineEdit>(d, d == advanced ? "rname" : "rphone"),
                 d == advanced ? QStringLiteral("N") : QStringLiteral("555"));
            Click(d, "searchbtn");
            rows = Child<QListWidget>(d, "resultlist")->count();
        });
        EXPECT_EQ(rows, 32736);
        // Comparing with a list of one also checks that the message came once and not again for
        // each further match.
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "Number of matches is too large! Limit search for best results!")});
    }
}

TEST_F(SearchDialogsTest, EscapeCancelsARunningSearchAndNeverCloses) {
    Write(Numbered(100)); // step 2
    for (SearchForm* d : {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        Captions captions(d);
        // With step 2 the updates follow records 0, 2 and 4. The key pressed at the third
        // therefore leaves records 0 to 4 tested, which makes five rows.
        captions.atUpdate[3] = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
        QStringList rows, afterIdleEscape;
        bool openAfterEscape = false;
        Open(d, [&] {
            TypeMatchingAll(d);
            Click(d, "searchbtn");
            rows = Rows(d);
            // Escape while idle changes nothing and does not close.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Gives a close that was only queued by the key the time to happen; without the wait
            // it would go unnoticed by the visibility check.
            QTest::qWait(20);
            openAfterEscape = d->isVisible();
            afterIdleEscape = Rows(d);
        });
        // Stopped at update 3, after record 4.
        EXPECT_EQ(rows, (QStringList{"N10000", "N10001", "N10002", "N10003", "N10004"}));
        // Exactly three means that no further progress caption appeared after the key was handled.
        EXPECT_EQ(captions.Updates(), 3);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_EQ(afterIdleEscape, rows);
    }
}

TEST_F(SearchDialogsTest, AResultChosenWhileSearchingIsKeptUntilClose) {
    Write(Numbered(100));
    for (SearchForm* d : {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        Captions captions(d);
        bool openWhileSearching = false;
        // The second update follows record 2, so rows 0 to 2 are already listed and row 1 can be
        // double-clicked.
        captions.atUpdate[2] = [&] {
            DoubleClickRow(d, 1);
            // Search and Close do nothing meanwhile.
            Click(d, "closebtn");
            Click(d, "searchbtn");
            openWhileSearching = d->isVisible();
        };
        int rows = 0;
        std::optional<int32_t> chosen = Open(d, [&] {
            TypeMatchingAll(d);
            Click(d, "searchbtn");
            rows = Child<QListWidget>(d, "resultlist")->count();
        });
        EXPECT_TRUE(openWhileSearching);
        // All 100 rows show that neither the choice nor the clicks on Close and Search cut the
        // running search short or started it over.
        EXPECT_EQ(rows, 100);
        EXPECT_EQ(chosen, std::optional<int32_t>(1));
        // The next search passes its second update as well if it runs over the same list, and
        // would otherwise repeat the double-click and the two button clicks.
        captions.atUpdate.clear();

        // Chosen while idle: the dialog closes at once, empty.
        chosen = Open(d, [&] {
            Type(Child<QLineEdit>(d, d == advanced ? "rname" : "rphone"),
                 d == advanced ? QStringLiteral("N1005") : QStringLiteral("-5"));
            Click(d, "searchbtn");
            DoubleClickRow(d, 2);
            EXPECT_FALSE(d->isVisible());
        });
        // N1005 finds records 50 to 59, so row 2 is record 52. "-5" finds 555-5 first and then
        // 555-50 and 555-51, so row 2 is record 51.
        EXPECT_EQ(chosen, std::optional<int32_t>(d == advanced ? 52 : 51));
        EXPECT_EQ(Child<QListWidget>(d, "resultlist")->count(), 0);

        // A double-click with no row selected does nothing.
        chosen = Open(d, [&] {
            QTest::mouseDClick(Child<QListWidget>(d, "resultlist")->viewport(), Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
        });
        // This also shows that the choice made in the opening before is not handed out again.
        EXPECT_EQ(chosen, std::nullopt);
    }
}

TEST_F(SearchDialogsTest, CloseEmptiesEveryCriterionButWebsiteAndEMail) {
    Write(Numbered(3));
    const char* const edits[] = {"rname", "rtype", "rphone", "rfax", "rsite", "remail"};
    Open(advanced, [&] {
        for (const char* e : edits)
            Type(Child<QLineEdit>(advanced, e), QStringLiteral("x"));
        for (const char* m : {"raddress", "rnotes"})
            Type(Child<ui::LimitedMemo>(advanced, m), QStringLiteral("x"));
        // All criteria in use must hold at once, so an "x" left in one of the other fields would
        // leave no rows. With only N in the name, the three listings are found.
        Child<QLineEdit>(advanced, "rname")->setText(QStringLiteral("N"));
        Child<QLineEdit>(advanced, "rtype")->clear();
        Child<QLineEdit>(advanced, "rphone")->clear();
        Child<QLineEdit>(advanced, "rfax")->clear();
        Child<QLineEdit>(advanced, "rsite")->clear();
        Child<QLineEdit>(advanced, "remail")->clear();
        Child<ui::LimitedMemo>(advanced, "raddress")->clear();
        Child<ui::LimitedMemo>(advanced, "rnotes")->clear();
        Click(advanced, "searchbtn");
        EXPECT_EQ(Rows(advanced).size(), 3);
        // Filled in after the search, so that whatever is missing later was removed by closing and
        // not by searching.
        for (const char* e : edits)
            Child<QLineEdit>(advanced, e)->setText(QStringLiteral("kept?"));
        for (const char* m : {"raddress", "rnotes"})
            Child<ui::LimitedMemo>(advanced, m)->setPlainText(QStringLiteral("kept?"));
    });
    for (const char* e : {"rname", "rtype", "rphone", "rfax"})
        EXPECT_EQ(Child<QLineEdit>(advanced, e)->text(), QString()) << e;
    for (const char* m : {"raddress", "rnotes"})
        EXPECT_EQ(Child<ui::LimitedMemo>(advanced, m)->toPlainText(), QString()) << m;
    // These two texts carry over to the next opening and take part in its search, which is why
    // other tests clear both fields themselves.
    EXPECT_EQ(Child<QLineEdit>(advanced, "rsite")->text(), QStringLiteral("kept?"));
    EXPECT_EQ(Child<QLineEdit>(advanced, "remail")->text(), QStringLiteral("kept?"));
    EXPECT_EQ(Rows(advanced).size(), 0);
    // The next opening starts in the name field.
    Open(advanced,
         [&] { EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(advanced, "rname")); });
    Open(reverse,
         [&] { EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(reverse, "rphone")); });
}

// No criterion takes a character that the code page cannot hold: typed, it
// is dropped; pasted, the text is refused with a message naming it.
TEST_F(SearchDialogsTest, NoCriterionTakesACharacterTheCodePageCannotHold) {
    const QString zhe = QString::fromUtf8("\xD0\x96"); // not in Windows-1252
    const std::pair<SearchForm*, const char*> criteria[] = {
        {advanced, "rname"},  {advanced, "rtype"},    {advanced, "rphone"},
        {advanced, "rfax"},   {advanced, "raddress"}, {advanced, "rsite"},
        {advanced, "remail"}, {advanced, "rnotes"},   {reverse, "rphone"}};
    for (const auto& [dialog, name] : criteria) {
        SCOPED_TRACE(name);
        messages.clear();
        QWidget* w = Child<QWidget>(dialog, name);
        // Line edits and memos share no base class that offers clear, but both have it as a slot,
        // so it is called by name.
        QMetaObject::invokeMethod(w, "clear");
        // A digit suits all the fields: the number fields take it, and the fields that turn
        // letters into capitals leave it unchanged.
        Type(w, QStringLiteral("5") + zhe);
        testsupport::Paste(w, zhe);
        auto* memo = qobject_cast<ui::LimitedMemo*>(w);
        EXPECT_EQ(memo ? memo->toPlainText() : static_cast<QLineEdit*>(w)->text(),
                  QStringLiteral("5"));
        // The single message belongs to the paste. One for the typed character as well would make
        // the list too long.
        EXPECT_EQ(messages, QStringList(QStringLiteral(
                                "The pasted text holds a character that Windows-1252 cannot "
                                "hold: U+0416")));
    }
}

// How a search is started after the number is typed.
enum class Start { Tab, Click, AltS, Enter };

TEST_F(SearchDialogsTest, TypedNumbersAreFormattedOnTheWaysTheyLeaveTheField) {
    // The same digits are stored both formatted and plain, so the rows reveal which text was
    // searched. "123-4567" is held by SEVEN and LONG, while "1234567" is held by PLAIN and
    // SEVENPLAIN.
    Write({ListingOf({"FORMATTED", "", "(123) 456-7890", "(123) 456-7890"}),
           ListingOf({"PLAIN", "", "1234567890", "1234567890"}),
           ListingOf({"SEVEN", "", "123-4567"}), ListingOf({"LONG", "", "(800) 123-4567"}),
           ListingOf({"SEVENPLAIN", "", "1234567"})});
    struct Case {
        bool reverse;
        const char* field;
        bool autoConvert;
        Start start;
        QString typed;
        QStringList rows;
        // The field can end up different from the text that was searched. In the advanced Alt+S
        // case the row is PLAIN, found with 1234567890, yet the field reads (123) 456-7890 when
        // the results are collected.
        QString fieldAfter;
    } cases[] = {
        {false, "rphone", true, Start::Tab, "1234567890", {"FORMATTED"}, "(123) 456-7890"},
        {false, "rfax", true, Start::Click, "1234567890", {"FORMATTED"}, "(123) 456-7890"},
        {false, "rphone", true, Start::AltS, "1234567890", {"PLAIN"}, "(123) 456-7890"},
        {false, "rphone", false, Start::Tab, "1234567890", {"PLAIN"}, "1234567890"},
        {false, "rfax", false, Start::Click, "1234567890", {"PLAIN"}, "1234567890"},
        {true, "rphone", true, Start::Enter, "1234567", {"SEVEN", "LONG"}, "123-4567"},
        {true, "rphone", false, Start::Enter, "1234567", {"PLAIN", "SEVENPLAIN"}, "1234567"},
        {true, "rphone", false, Start::Click, "1234567", {"SEVEN", "LONG"}, "123-4567"},
        {true, "rphone", true, Start::AltS, "1234567", {"PLAIN", "SEVENPLAIN"}, "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reverse ? "reverse " : "advanced ") + c.field +
                     (c.autoConvert ? " on " : " off ") + std::to_string(int(c.start)));
        autoConvert = c.autoConvert;
        SearchForm* d = c.reverse ? static_cast<SearchForm*>(reverse) : advanced;
        QStringList rows;
        QString after;
        Open(d, [&] {
            auto* field = Child<QLineEdit>(d, c.field);
            Type(field, c.typed);
            switch (c.start) {
            case Start::Tab:
                QTest::keyClick(field, Qt::Key_Tab);
                // Checked before the search is started, so the formatting seen here comes from
                // leaving the field and not from the button.
                EXPECT_EQ(field->text(), c.fieldAfter);
                Click(d, "searchbtn");
                break;
            case Start::Click:
                Click(d, "searchbtn");
                break;
            case Start::AltS:
                QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
                // Qt animates a button pressed through its shortcut and clicks it only when the
                // animation ends, so the rows may come after the key press returns. The Alt+S
                // cases all expect at least one row; with none, this wait would run out and fail.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return Child<QListWidget>(d, "resultlist")->count() > 0; }));
                break;
            case Start::Enter:
                QTest::keyClick(field, Qt::Key_Return);
                // Enter searches from within the field and leaves the focus there, so another
                // number can be typed at once.
                EXPECT_EQ(QApplication::focusWidget(), field);
                break;
            }
            rows = Rows(d);
            // Must be read inside the session, because closing empties the number fields.
            after = field->text();
        });
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(after, c.fieldAfter);
    }
}

TEST_F(SearchDialogsTest, ReverseLookUpOfOnlySpacesKeepsThePreviousResults) {
    // With ten listings only record 3 holds "555-3"; a longer list would add 555-30 and those
    // after it.
    Write(Numbered(10));
    QStringList before, after;
    Open(reverse, [&] {
        Type(Child<QLineEdit>(reverse, "rphone"), QStringLiteral("555-3"));
        QTest::keyClick(Child<QLineEdit>(reverse, "rphone"), Qt::Key_Return);
        before = Rows(reverse);
        Child<QLineEdit>(reverse, "rphone")->setText(QStringLiteral("   "));
        QTest::keyClick(Child<QLineEdit>(reverse, "rphone"), Qt::Key_Return);
        after = Rows(reverse);
    });
    EXPECT_EQ(before, QStringList{"N10003"});
    EXPECT_EQ(after, before);
}

TEST_F(SearchDialogsTest, ACriterionEditedAtAnUpdateAppliesToTheRecordsAfterIt) {
    Write(Numbered(100)); // step 2
    for (SearchForm* d : {static_cast<SearchForm*>(advanced), static_cast<SearchForm*>(reverse)}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        auto* field = Child<QLineEdit>(d, d == advanced ? "rname" : "rphone");
        Captions captions(d);
        // After record 2 the criterion becomes one that records 90 .. 99 hold.
        captions.atUpdate[2] = [&] {
            // The selection makes the first typed key replace the old criterion. The search waits
            // beneath this action and goes on when it returns, so no record is tested against
            // half-typed text.
            field->selectAll();
            QTest::keyClicks(field, d == advanced ? QStringLiteral("N1009") : QStringLiteral("-9"));
        };
        QStringList rows;
        Open(d, [&] {
            Type(field, d == advanced ? QStringLiteral("N1000") : QStringLiteral("-0"));
            Click(d, "searchbtn");
            rows = Rows(d);
        });
        // Records 0 .. 2 tested with the first text, the others with the edited.
        QStringList expected =
            d == advanced ? QStringList{"N10000", "N10001", "N10002"} : QStringList{"N10000"};
        // Both edited texts match records 90 to 99. In the reverse dialog "-9" also matches 555-9,
        // which is record 9, whereas N10009 does not contain N1009. The number is padded to four
        // digits, so 90 gives N10090.
        for (int i = 3; i < 100; ++i)
            if (d == advanced ? i >= 90 : (i == 9 || i >= 90))
                expected << QString::fromLatin1("N1%1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(SearchDialogsTest, AListFileThatIsGoneOrShortGivesTheErrorReport) {
    Write(Numbered(20));
    QStringList rows;
    QString caption;
    Open(advanced, [&] {
        // Removed once the dialog is already running, so it is the search that meets the missing
        // file and not the opening of the dialog.
        std::remove(list.c_str());
        Type(Child<QLineEdit>(advanced, "rname"), QStringLiteral("N"));
        Click(advanced, "searchbtn");
        rows = Rows(advanced);
        caption = advanced->windowTitle();
    });
    EXPECT_EQ(rows, QStringList());
    EXPECT_EQ(caption, QStringLiteral("Advanced Search"));
    // Stops the test here if there is no message, since the next line reads the first one.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(list))) << messages[0].toStdString();
    // A search that fails must still take back any override cursor it set, or the whole
    // application would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A list that lost records since it was opened: the whole ones are searched.
    Write(Numbered(20));
    // Write has just set the count to 20. Claiming 25 makes the search run out of records after
    // the twentieth, with the 20 rows kept and one message given.
    count = 25;
    messages.clear();
    Open(reverse, [&] {
        Type(Child<QLineEdit>(reverse, "rphone"), QStringLiteral("555"));
        Click(reverse, "searchbtn");
        rows = Rows(reverse);
    });
    EXPECT_EQ(rows.size(), 20);
    EXPECT_EQ(messages.size(), 1);
}

// Random texts of a few letters of both cases, digits, spaces and accented
// letters, so that short criteria often match.
std::string RandomText(std::mt19937& rng, std::size_t most) {
    static const char alphabet[] = "aAbB 5-\xE9\xC9";
    std::string s;
    // The length is drawn once, from 0 up to and including most, so empty texts occur too.
    for (std::size_t n = rng() % (most + 1); n > 0; --n)
        s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

TEST_F(SearchDialogsTest, QlnSearchAndTheDialogAgreeOnARandomList) {
    // A fixed seed repeats the same list and criteria on each run. The engine's sequence is set by
    // the C++ standard, and taking remainders avoids the library distributions, whose results may
    // differ between implementations.
    std::mt19937 rng(7);
    std::vector<store::ListingFields> listings;
    for (int i = 0; i < 300; ++i) {
        store::ListingFields f;
        for (int k = 0; k < store::FieldCount; ++k)
            f.values[static_cast<std::size_t>(k)] = RandomText(rng, 8);
        // The number makes each name unique, so equal names in both results mean the same records.
        // The random letters contain no comma, which the splitting of the output further down
        // relies on.
        f.values[store::Name] = "N" + std::to_string(1000 + i) + RandomText(rng, 6);
        listings.push_back(f);
    }
    Write(listings);
    // Both tables follow the order of the store's field indexes, so one index picks the control
    // and the matching option. A new or moved field has to be entered in both.
    const char* const controls[] = {"rname",    "rtype", "rphone", "rfax",
                                    "raddress", "rsite", "remail", "rnotes"};
    const char* const options[] = {"--name",    "--type",    "--phone", "--fax",
                                   "--address", "--website", "--email", "--notes"};
    std::size_t found = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> argv = {QLN_PATH, "search", list};
        std::vector<std::pair<int, std::string>> criteria;
        for (int f = 0; f < store::FieldCount; ++f)
            if (rng() % 3 == 0)
                criteria.emplace_back(f, "a" + RandomText(rng, 2));
        // With no criterion in use the dialog finds nothing, so a round that drew none gets one on
        // the notes.
        if (criteria.empty())
            criteria.emplace_back(store::Notes, "a");
        QStringList rows;
        Open(advanced, [&] {
            // These two survive closing, so the criteria of the previous round would otherwise
            // still apply in the dialog but not be passed to the program.
            for (const char* e : {"rsite", "remail"})
                Child<QLineEdit>(advanced, e)->clear();
            for (const auto& [f, text] : criteria) {
                QWidget* w = Child<QWidget>(advanced, controls[f]);
                if (auto* memo = qobject_cast<ui::LimitedMemo*>(w))
                    memo->setPlainText(ui::FromBytes(text));
                else
                    static_cast<QLineEdit*>(w)->setText(ui::FromBytes(text));
            }
            // qln is given the texts as the fields hold them (the name and type
            // fields turn letters into capitals).
            for (const auto& [f, text] : criteria) {
                QWidget* w = Child<QWidget>(advanced, controls[f]);
                argv.push_back(options[f]);
                if (auto* memo = qobject_cast<ui::LimitedMemo*>(w))
                    argv.push_back(memo->toPlainText().toStdString());
                else
                    argv.push_back(static_cast<QLineEdit*>(w)->text().toStdString());
            }
            Click(advanced, "searchbtn");
            rows = Rows(advanced);
        });
        // The texts are passed as UTF-8, so the program is run in a UTF-8 locale to match the
        // accented letters in them.
        testsupport::ProcessOutcome o = testsupport::RunProgram(argv, {"LC_ALL=C.UTF-8"});
        ASSERT_EQ(o.status, 0) << o.err;
        QStringList names;
        const QStringList lines = QString::fromStdString(o.out).split(QStringLiteral("\r\n"));
        // Starts at 1 to pass over the first line of the output, which holds no listing. The name
        // is the second column, and the empty piece after the last line break is skipped.
        for (int i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                names << lines[i].section(QLatin1Char(','), 1, 1);
        EXPECT_EQ(rows, names);
        found += static_cast<std::size_t>(rows.size());
    }
    // The criteria are short enough that some rounds find listings.
    EXPECT_GT(found, 0u);
}

} // namespace
