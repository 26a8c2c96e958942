// Files of cards or rows dropped on the main window (here a drop event sent
// through the window; the X session test drops through the X server): read
// as qln import reads them, counted in the question, merged into the open
// list under the busy panel, and refused with qln import's words.
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "support/filefaults.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/busyscope.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Child;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const std::string Header = "name,type,phone,fax,address,website,email,notes\r\n";

std::string Card(const std::string& name, const std::string& phone) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL;TYPE=CELL:" + phone +
           "\r\nEND:VCARD\r\n";
}

class ListDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        WriteBytes(List(), testsupport::ListImage({"ADAMS", "YOUNG"}));
        catalogue::WriteCatalogue(catalogue::CataloguePath(app.Path()), {{"Home", List()}});
        desktop.onMessage = [this](const std::string& text) { messages.push_back(text); };
    }
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    std::string List() const { return app.File("home.qln"); }
    PhoneBookWindow* Start() {
        windows = CreateProgramWindows(desktop, app.Path());
        return windows.get();
    }

    // Drags the files onto the widget and drops them there, as the window
    // system delivers a drop; true when the drag was taken.
    bool Drop(QWidget* target, const std::vector<std::string>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& f : files)
            urls << QUrl::fromLocalFile(QString::fromStdString(f));
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }

    // Answers the next question, keeping its text.
    void Answer(bool yes) {
        testsupport::AnswerNextModal([this, yes](QDialog* d) {
            asked.push_back(Child<QLabel>(d, "yesnomessage")->text().toStdString());
            Child<QPushButton>(d, yes ? "yesbtn" : "nobtn")->click();
        });
    }

    // What qln import makes of the same file, on a copy of the list.
    std::string Imported(const std::string& before, const std::vector<std::string>& files) {
        const std::string copy = other.File("copy.qln");
        WriteBytes(copy, before);
        for (const std::string& f : files) {
            testsupport::ProcessOutcome o = testsupport::RunProgram({QLN_PATH, "import", copy, f});
            EXPECT_EQ(o.status, 0) << o.err;
        }
        return ReadBytes(copy);
    }

    testsupport::TempDir app, other;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
    std::vector<std::string> messages, asked;
};

TEST_F(ListDropTest, CardsAndRowsAreAddedAfterTheQuestionHowMany) {
    WriteBytes(other.File("rows.csv"), Header + "baker,,555-0101,,,,,\r\nCLARK,,,,,,,\r\n");
    WriteBytes(other.File("one.vcf"), Card("Davis", "555-0102"));
    WriteBytes(other.File("two.vcf"), Card("Evans", "555-0103"));
    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool onNameEdit;
        std::string question;
    };
    const Case cases[] = {
        {"a CSV on the window", {other.File("rows.csv")}, false, "Add 2 listings to Home?"},
        {"two files of one card each on the name edit",
         {other.File("one.vcf"), other.File("two.vcf")},
         true,
         "Add 2 listings to Home?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = testsupport::ListImage({"ADAMS", "YOUNG"});
        WriteBytes(List(), before);
        asked.clear();
        PhoneBookWindow* f = Start();
        // The busy panel covers the window while the list is written.
        bool busyAtTheWrite = false;
        testsupport::FileFault watch([&](const testsupport::FileCall& call) {
            if (call.call == testsupport::Call::Rename && call.scratch)
                busyAtTheWrite = Child<ui::BusyPanel>(f, "busypanel")->isVisible();
            return 0;
        });
        Answer(true);
        QWidget* target = c.onNameEdit ? static_cast<QWidget*>(Child<QLineEdit>(f, "ResidentName"))
                                       : static_cast<QWidget*>(f);
        ASSERT_TRUE(Drop(target, c.files));
        EXPECT_EQ(asked, std::vector<std::string>{c.question});
        EXPECT_TRUE(busyAtTheWrite);
        EXPECT_FALSE(Child<ui::BusyPanel>(f, "busypanel")->isVisible());
        EXPECT_TRUE(messages.empty()) << messages.front();
        // The list is what qln import makes of the files, names in capitals.
        EXPECT_TRUE(ReadBytes(List()) == Imported(before, c.files));
        EXPECT_EQ(Child<QLabel>(f, "currentlist")->toolTip(), QStringLiteral("Home: 4 Listings"));
        EXPECT_EQ(Child<QLineEdit>(f, "ResidentName")->text(), QString()) << "no text dropped";
        windows.reset();
    }
}

// Nothing is written when the user says No, when a file is refused as qln
// import refuses it (before the question), or when the list is one the
// import cannot merge into (after it).
TEST_F(ListDropTest, RefusalsAndNoLeaveTheListAsItWas) {
    WriteBytes(other.File("rows.csv"), Header + "BAKER,,,,,,,\r\n");
    WriteBytes(other.File("bad.csv"), Header + "BAKER,,,,,,,\r\n  ,,,,,,,\r\n");
    WriteBytes(other.File("empty.csv"), Header);
    WriteBytes(other.File("bad.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:1\r\nEND:VCARD\r\n");
    const std::string ordered = testsupport::ListImage({"ADAMS", "YOUNG"});
    const std::string unordered = testsupport::ListImage({"YOUNG", "ADAMS"});
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> files;
        bool asks;
        std::string said; // the message begins so; empty for none
    };
    const Case cases[] = {
        {"No", ordered, {other.File("rows.csv")}, true, ""},
        {"a malformed row",
         ordered,
         {other.File("rows.csv"), other.File("bad.csv")},
         false,
         "Cannot import: " + other.File("bad.csv") + " row 3"},
        {"a card without a name",
         ordered,
         {other.File("bad.vcf")},
         false,
         "Cannot import: " + other.File("bad.vcf") + " card 1"},
        {"no rows", ordered, {other.File("empty.csv")}, false, "There are no listings to add"},
        {"a folder", ordered, {other.Path()}, false, "Cannot import: "},
        {"a file that is gone",
         ordered,
         {other.File("gone.csv")},
         false,
         "Cannot import: " + other.File("gone.csv") + ": there is no such file"},
        {"a name the code page cannot hold",
         ordered,
         {other.File("\xD0\x94.csv")},
         false,
         "The name of the file \"" + other.File("U+0414.csv") + "\" holds a character"},
        {"a list out of name order",
         unordered,
         {other.File("rows.csv")},
         true,
         "Cannot import: " + List() + ": not in name order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(List(), c.list);
        messages.clear();
        asked.clear();
        PhoneBookWindow* f = Start();
        if (c.asks)
            Answer(c.said.empty() ? false : true);
        ASSERT_TRUE(Drop(f, c.files));
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.said.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].rfind(c.said, 0), 0u) << messages[0];
        }
        EXPECT_TRUE(ReadBytes(List()) == c.list);
        EXPECT_FALSE(Child<ui::BusyPanel>(f, "busypanel")->isVisible());
        windows.reset();
    }
}

// Without an open list there is nothing to import into; a text dragged onto
// the name edit is the edit's, as before.
TEST_F(ListDropTest, ADropNeedsAnOpenListAndTextGoesToTheNameEdit) {
    WriteBytes(other.File("rows.csv"), Header + "BAKER,,,,,,,\r\n");
    std::remove(List().c_str());
    PhoneBookWindow* f = Start();
    messages.clear();
    EXPECT_FALSE(Drop(f, {other.File("rows.csv")}));
    EXPECT_TRUE(messages.empty());

    QLineEdit* edit = Child<QLineEdit>(f, "ResidentName");
    QMimeData text;
    text.setText(QStringLiteral("SMITH"));
    QDragEnterEvent enter(edit->rect().center(), Qt::CopyAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
}

} // namespace
