// The Add Listing and Edit Listing dialogs, and the Yes/No confirmation,
// driven through their real widgets.
#include "app/listingdialog.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "support/recordingdesktop.h"
#include "support/scopedcodepage.h"
#include "ui/confirmdialog.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::Child;

// Runs the dialog modally; drive runs once it is up and active and must close
// it.
int RunModal(QDialog& d, const std::function<void()>& drive) {
    // The drive is registered before exec, which blocks until the dialog closes. The dialog handed
    // to the callback is ignored, as each caller already holds its own.
    testsupport::AnswerNextModal([&](QDialog*) { drive(); });
    return d.exec();
}

// Keys go to whatever has the focus at the moment of the call, as from a real keyboard. There must
// be such a widget, so this is for use inside a drive, while the dialog is up and active.
void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}
void Type(const QString& text) {
    testsupport::TypeKeys(QApplication::focusWidget(), text);
}

enum class Kind { Add, Edit };

// The control of each listing field, in record order.
const char* const FieldControls[] = {"rname",    "rtype", "rphone", "rfax",
                                     "raddress", "rsite", "remail", "rnotes"};

// Both dialogs are handed out as their common base, so that one set of tests can drive either of
// them.
std::unique_ptr<ListingDialog> Make(Kind k, platform::Desktop& desktop) {
    if (k == Kind::Add)
        return std::make_unique<AddListingDialog>(desktop);
    return std::make_unique<EditListingDialog>(desktop);
}

// Each test of this fixture runs once for the Add dialog and once for the Edit dialog. The dialog
// is declared after the desktop and so is destroyed before it.
class ListingDialogTest : public ::testing::TestWithParam<Kind> {
protected:
    // Messages are collected as text instead of being shown. The name is filled in because Save
    // refuses a listing without one, and most tests here are about other fields.
    void SetUp() override {
        desktop.onMessage = [this](const std::string& t) { messages.append(ui::FromBytes(t)); };
        d = Make(GetParam(), desktop);
        d->SetText(store::Name, "JOHN SMITH");
    }

    testsupport::RecordingDesktop desktop;
    QStringList messages;
    std::unique_ptr<ListingDialog> d;
};

TEST_P(ListingDialogTest, CancelByButtonOrEscapeEndsWithCancel) {
    const std::function<void(ListingDialog&)> ways[] = {
        [](ListingDialog& dlg) {
            QTest::mouseClick(Child<QPushButton>(&dlg, "cancelbtn"), Qt::LeftButton);
        },
        [](ListingDialog&) { Key(Qt::Key_Escape); },
        [](ListingDialog&) { Key(Qt::Key_C, Qt::AltModifier); },
    };
    // One dialog is opened three times. Each pass first moves the focus to the phone field, so
    // finding it in the name afterwards shows that closing set it back, not that it never moved.
    for (const auto& way : ways) {
        int r = RunModal(*d, [&] {
            Child<QLineEdit>(d.get(), "rphone")->setFocus();
            Type(QStringLiteral("1234567"));
            way(*d);
        });
        EXPECT_EQ(r, ui::mrCancel);
        EXPECT_EQ(d->focusWidget(),
                  Child<QLineEdit>(d.get(), "rname")); // the next opening starts in the name
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(ListingDialogTest, EnterMovesToTheNextFieldAndIsConsumed) {
    RunModal(*d, [&] {
        ListingDialog& g = *d;
        // The address and the notes appear only as targets, because Enter inside a memo makes a
        // new line. The chain therefore breaks after the fax and starts again at the website.
        const std::pair<QWidget*, QWidget*> moves[] = {
            {Child<QLineEdit>(&g, "rname"), Child<QLineEdit>(&g, "rtype")},
            {Child<QLineEdit>(&g, "rtype"), Child<QLineEdit>(&g, "rphone")},
            {Child<QLineEdit>(&g, "rphone"), Child<QLineEdit>(&g, "rfax")},
            {Child<QLineEdit>(&g, "rfax"), Child<LimitedMemo>(&g, "raddress")},
            {Child<QLineEdit>(&g, "rsite"), Child<QLineEdit>(&g, "remail")},
            {Child<QLineEdit>(&g, "remail"), Child<LimitedMemo>(&g, "rnotes")},
        };
        for (auto [from, to] : moves) {
            from->setFocus();
            Key(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
        }
        // Keypad Enter too.
        Child<QLineEdit>(&g, "rname")->setFocus();
        Key(Qt::Key_Enter);
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&g, "rtype"));
        EXPECT_TRUE(g.isVisible()); // Enter never presses Save
        // The memos take Enter as a new line.
        for (LimitedMemo* memo :
             {Child<LimitedMemo>(&g, "raddress"), Child<LimitedMemo>(&g, "rnotes")}) {
            memo->setFocus();
            Type(QStringLiteral("A"));
            Key(Qt::Key_Return);
            Type(QStringLiteral("B"));
            EXPECT_EQ(QApplication::focusWidget(), memo);
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("A\nB"));
        }
        EXPECT_EQ(g.Text(store::Name), "JOHN SMITH"); // no character reached a field
        EXPECT_EQ(g.Text(store::Phone), "");
        Child<QPushButton>(&g, "cancelbtn")->click();
    });
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(ListingDialogTest, AddressKeepsItsLineBreakAsCrLf) {
    int r = RunModal(*d, [&] {
        Child<LimitedMemo>(d.get(), "raddress")->setFocus();
        Type(QStringLiteral("12 Main St"));
        Key(Qt::Key_Return);
        Type(QStringLiteral("Springfield"));
        Key(Qt::Key_S, Qt::AltModifier);
    });
    EXPECT_EQ(r, ui::mrOk);
    // The memo itself holds a bare "\n" between the lines; the dialog turns it into "\r\n" when
    // the text is read, both for one field and for the whole record.
    EXPECT_EQ(d->Text(store::Address), "12 Main St\r\nSpringfield");
    EXPECT_EQ(d->Texts().values[store::Address], "12 Main St\r\nSpringfield");

    // Filled from a record, the break shows as two lines.
    d->SetText(store::Notes, "first\r\nsecond");
    // Two blocks mean that the pair "\r\n" was taken as one break. Counted as two breaks, it would
    // leave an empty line between the texts.
    EXPECT_EQ(Child<LimitedMemo>(d.get(), "rnotes")->document()->blockCount(), 2);
    EXPECT_EQ(d->Text(store::Notes), "first\r\nsecond");
}

// The shortcut is pressed with the cursor still in the number field, without tabbing out first, so
// the number has to be formatted on the way to being saved. Seven digits become 123-4567 and ten
// become (123) 456-7890.
TEST_P(ListingDialogTest, SaveFromThePhoneOrFaxFieldFormatsItWhenAutoConvertIsOn) {
    struct Case {
        const char* field;
        store::Field f;
        bool autoConvert;
        std::string typed, saved;
    };
    const Case cases[] = {
        {"rphone", store::Phone, true, "1234567", "123-4567"},
        {"rphone", store::Phone, false, "1234567", "1234567"},
        {"rfax", store::Fax, true, "1234567890", "(123) 456-7890"},
        {"rfax", store::Fax, false, "1234567890", "1234567890"},
    };
    for (const Case& c : cases) {
        // The dialog asks for the setting through this callback, so each case can change the
        // answer without making a new dialog.
        d->AutoConvert = [&] { return c.autoConvert; };
        QLineEdit* field = Child<QLineEdit>(d.get(), c.field);
        // The dialog is shared by the cases and keeps its texts. Without this the second case
        // would type after the "123-4567" left by the first.
        field->clear();
        int r = RunModal(*d, [&] {
            field->setFocus();
            Type(QString::fromStdString(c.typed));
            Key(Qt::Key_S, Qt::AltModifier);
        });
        EXPECT_EQ(r, ui::mrOk) << c.typed;
        EXPECT_EQ(d->Text(c.f), c.saved) << c.typed << " " << c.autoConvert;
    }
}

// Letters count like digits here: the seven of ABCDEFG are split after the third. The second Tab
// meets a text that already has its hyphen and must not split it again. AutoConvert is left unset,
// and the number is formatted all the same.
TEST_P(ListingDialogTest, LeavingPhoneByTabFormatsAndFormattedTextStays) {
    RunModal(*d, [&] {
        Child<QLineEdit>(d.get(), "rphone")->setFocus();
        Type(QStringLiteral("ABCDEFG"));
        Key(Qt::Key_Tab);
        EXPECT_EQ(Child<QLineEdit>(d.get(), "rphone")->text(), QStringLiteral("ABC-DEFG"));
        Child<QLineEdit>(d.get(), "rphone")->setFocus();
        Key(Qt::Key_Tab);
        EXPECT_EQ(Child<QLineEdit>(d.get(), "rphone")->text(), QStringLiteral("ABC-DEFG"));
        Child<QPushButton>(d.get(), "cancelbtn")->click();
    });
}

TEST_P(ListingDialogTest, NameOfSpacesIsRefusedAndSelected) {
    int r = RunModal(*d, [&] {
        Child<QLineEdit>(d.get(), "rname")->setText(QStringLiteral("   "));
        // The focus is put elsewhere first, so that finding it in the name after Save shows that
        // the refusal moved it there. The spaces end up selected, ready to be typed over.
        Child<QLineEdit>(d.get(), "rtype")->setFocus();
        QTest::mouseClick(Child<QPushButton>(d.get(), "savebtn"), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QStringLiteral("You must enter at least a name!")});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(d.get(), "rname"));
        EXPECT_EQ(Child<QLineEdit>(d.get(), "rname")->selectedText(), QStringLiteral("   "));
        // A refused Save leaves the dialog open, so the drive has to close it itself or exec would
        // not return.
        Child<QPushButton>(d.get(), "cancelbtn")->click();
    });
    EXPECT_EQ(r, ui::mrCancel);
}

TEST_P(ListingDialogTest, NameAndTypeTurnLettersToUpperCaseOthersKeepThem) {
    RunModal(*d, [&] {
        Child<QLineEdit>(d.get(), "rname")->clear();
        Child<QLineEdit>(d.get(), "rname")->setFocus();
        Type(QStringLiteral("john smith"));
        Child<QLineEdit>(d.get(), "rtype")->setFocus();
        Type(QStringLiteral("plumber"));
        Child<QLineEdit>(d.get(), "rsite")->setFocus();
        Type(QStringLiteral("www.example.com"));
        Child<QPushButton>(d.get(), "cancelbtn")->click();
    });
    // The texts can still be read after Cancel, since closing the dialog does not clear its
    // fields.
    EXPECT_EQ(d->Text(store::Name), "JOHN SMITH");
    EXPECT_EQ(d->Text(store::Type), "PLUMBER");
    EXPECT_EQ(d->Text(store::Website), "www.example.com");
}

TEST_P(ListingDialogTest, FieldsStopAtTheirLongestText) {
    struct Case {
        store::Field f;
        int longest;
    };
    const Case cases[] = {{store::Name, 40},    {store::Type, 40},    {store::Phone, 20},
                          {store::Fax, 20},     {store::Website, 40}, {store::Email, 40},
                          {store::Address, 70}, {store::Notes, 100}};
    RunModal(*d, [&] {
        for (const Case& c : cases) {
            // The field's number is used as the index, so FieldControls must keep the order of
            // store::Field; a control out of place would be measured against another field's
            // limit.
            QWidget* w = Child<QWidget>(d.get(), FieldControls[c.f]);
            d->SetText(c.f, "");
            w->setFocus();
            // Five characters too many are typed one by one. The field must keep exactly its
            // longest text: a name typed as 45 characters stays at 40.
            Type(QString(c.longest + 5, QLatin1Char('X')));
            EXPECT_EQ(d->Text(c.f).size(), static_cast<std::size_t>(c.longest)) << c.f;
        }
        // In a memo a line break takes two of the characters.
        d->SetText(store::Address, "");
        Child<LimitedMemo>(d.get(), "raddress")->setFocus();
        // The address holds 70: 67 letters and 2 for the break make 69, which leaves room for the
        // B but not for the C.
        Type(QString(67, QLatin1Char('A')));
        Key(Qt::Key_Return);
        Type(QStringLiteral("BC"));
        EXPECT_EQ(d->Text(store::Address), std::string(67, 'A') + "\r\nB");
        Child<QPushButton>(d.get(), "cancelbtn")->click();
    });
}

// A field the code page cannot hold is refused with a message naming it;
// where the code page holds it, the text is saved in its bytes.
TEST_P(ListingDialogTest, ATextTheCodePageCannotHoldIsRefused) {
    const QString text = QString::fromUtf8("555-\xD0\x96"); // a Cyrillic letter
    int r = RunModal(*d, [&] {
        // Setting the text from code gets round the filter that drops such characters when typed,
        // so here it is Save that has to notice the letter.
        Child<QLineEdit>(d.get(), "rphone")->setText(text);
        Child<QPushButton>(d.get(), "savebtn")->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(d.get(), "rphone"));
        Child<QPushButton>(d.get(), "cancelbtn")->click();
    });
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "The phone number holds a character that Windows-1252 cannot hold")});

    // The code page is changed for the rest of this test only. The same dialog and the same text
    // are used again, so the code page alone decides that Save now succeeds, with the letter
    // stored as the single byte C6.
    testsupport::ScopedCodePage cyrillic(1251);
    ASSERT_TRUE(cyrillic.Ok());
    messages.clear();
    // This drive has no Cancel: Save itself must close the dialog.
    r = RunModal(*d, [&] {
        Child<QLineEdit>(d.get(), "rphone")->setText(text);
        Child<QPushButton>(d.get(), "savebtn")->click();
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(d->Text(store::Phone), "555-\xC6");
}

// No field takes a character that the code page cannot hold: typed, it is
// dropped; pasted, the text is refused with a message naming it. Where the
// code page holds it, it is typed and saved in its bytes.
TEST_P(ListingDialogTest, NoFieldTakesACharacterTheCodePageCannotHold) {
    const QString zhe = QString::fromUtf8("\xD0\x96"); // a Cyrillic letter
    int r = RunModal(*d, [&] {
        for (const char* name : FieldControls) {
            SCOPED_TRACE(name);
            QWidget* w = Child<QWidget>(d.get(), name);
            w->setFocus();
            // The controls are of two classes, line edits and memos, and are held here as plain
            // widgets. Calling clear by its name works for both without a cast.
            QMetaObject::invokeMethod(w, "clear");
            // Typing keeps the "1" and drops the letter without a message. The paste is refused as
            // a whole, so not even its "2" arrives, and each field ends up as "1".
            testsupport::TypeKeys(w, QStringLiteral("1") + zhe);
            testsupport::Paste(w, QStringLiteral("2") + zhe);
        }
        Child<QPushButton>(d.get(), "savebtn")->click();
    });
    EXPECT_EQ(r, ui::mrOk);
    for (int f = 0; f < store::FieldCount; ++f)
        EXPECT_EQ(d->Text(static_cast<store::Field>(f)), "1") << FieldControls[f];
    // One message for each field, all from the pastes. A message for a dropped key would make the
    // list longer.
    EXPECT_EQ(messages,
              QStringList(store::FieldCount,
                          QStringLiteral("The pasted text holds a character that Windows-1252 "
                                         "cannot hold: U+0416")));

    testsupport::ScopedCodePage cyrillic(1251);
    ASSERT_TRUE(cyrillic.Ok());
    messages.clear();
    r = RunModal(*d, [&] {
        Child<QLineEdit>(d.get(), "rphone")->clear();
        Child<QLineEdit>(d.get(), "rphone")->setFocus();
        Type(QStringLiteral("555-") + zhe);
        Child<QPushButton>(d.get(), "savebtn")->click();
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(d->Text(store::Phone), "555-\xC6");
}

// Leaving a number field formats what it holds; a character the code page
// cannot hold stays as it was typed, and Save refuses it rather than storing
// a "?" in its place.
TEST_P(ListingDialogTest, LeavingANumberKeepsWhatTheCodePageCannotHold) {
    // Seven digits would be formatted on leaving the field; the added letter is what must come
    // through that step unchanged.
    const QString text = QString::fromUtf8("5551234\xD0\x96"); // a Cyrillic letter
    for (const char* field : {"rphone", "rfax"}) {
        SCOPED_TRACE(field);
        messages.clear();
        int r = RunModal(*d, [&] {
            auto* edit = Child<QLineEdit>(d.get(), field);
            edit->setFocus();
            edit->setText(text);
            QTest::mouseClick(Child<QPushButton>(d.get(), "savebtn"), Qt::LeftButton);
            EXPECT_EQ(edit->text(), text);
            EXPECT_TRUE(d->isVisible());
            Child<QPushButton>(d.get(), "cancelbtn")->click();
        });
        EXPECT_EQ(r, ui::mrCancel);
        // Exactly one message: leaving the field stays silent about the letter, and only Save
        // reports it.
        EXPECT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" / ")).toStdString();
        // Both numbers are emptied after each pass. Otherwise the letter left in the phone field
        // would still be there when the fax is tried, and Save could refuse the wrong field.
        d->SetText(store::Phone, "");
        d->SetText(store::Fax, "");
    }
}

// A one-line field takes no line break, pasted: the edit would show the lines
// side by side while the listing kept the break, and the card and the name
// list would show only the first line.
TEST_P(ListingDialogTest, AOneLineFieldTakesNoPastedLineBreak) {
    const char* const oneLine[] = {"rname", "rtype", "rphone", "rfax", "rsite", "remail"};
    int r = RunModal(*d, [&] {
        for (const char* name : oneLine) {
            auto* w = Child<QLineEdit>(d.get(), name);
            w->setFocus();
            w->clear();
            // The paste mixes "\r\n", "\n" and a final "\r". All of them are taken out and the
            // digits close up to "12345", which is too short to be formatted in the phone and fax
            // fields.
            testsupport::Paste(w, QStringLiteral("12\r\n34\n5\r"));
        }
        Child<QPushButton>(d.get(), "savebtn")->click();
    });
    EXPECT_EQ(r, ui::mrOk);
    for (int f : {store::Name, store::Type, store::Phone, store::Fax, store::Website, store::Email})
        EXPECT_EQ(d->Text(static_cast<store::Field>(f)), "12345") << FieldControls[f];
    // The breaks are removed silently, unlike a character that the code page cannot hold, which
    // refuses the paste with a message.
    EXPECT_TRUE(messages.isEmpty());
}

// The generated suffix makes a failure name the dialog it happened in, where the default would be
// a bare index.
INSTANTIATE_TEST_SUITE_P(Both, ListingDialogTest, ::testing::Values(Kind::Add, Kind::Edit),
                         [](const auto& info) { return info.param == Kind::Add ? "Add" : "Edit"; });

TEST(EditListingDialog, OpensInTheNotesWhenAsked) {
    testsupport::RecordingDesktop desktop;
    EditListingDialog d(desktop);
    d.SetActiveControl(store::Notes);
    RunModal(d, [&] {
        EXPECT_EQ(QApplication::focusWidget(), Child<LimitedMemo>(&d, "rnotes"));
        Child<QPushButton>(&d, "cancelbtn")->click();
    });
    // The control is chosen before each opening. Choosing the name again shows that the notes do
    // not stay the starting field of a dialog that is used twice.
    d.SetActiveControl(store::Name);
    RunModal(d, [&] {
        EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(&d, "rname"));
        Child<QPushButton>(&d, "cancelbtn")->click();
    });
}

TEST(YesNoDialog, HasTheListDialogsFontAndNoTitleBarButtons) {
    ConfirmDialog d;
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
    // This reads the family the dialog asks for, so it holds on a desktop without that font as
    // well. value(0) gives an empty string for an empty list, which fails the check instead of the
    // whole run.
    EXPECT_EQ(d.font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(d.font().pixelSize(), 11);
}

TEST(YesNoDialog, EnterAnswersYesEscapeAndNoAnswerNo) {
    ConfirmDialog d;
    Child<QLabel>(&d, "yesnomessage")->setText(QStringLiteral("Delete: SMITH & SONS?"));
    // Each way of answering is paired with the result it must give, and one dialog is opened for
    // all of them in turn, so an answer must not carry over into the next opening.
    const std::pair<std::function<void()>, int> ways[] = {
        {[] { Key(Qt::Key_Return); }, ui::mrYes},
        {[] { Key(Qt::Key_Y, Qt::AltModifier); }, ui::mrYes},
        {[] { Key(Qt::Key_Escape); }, ui::mrNo},
        {[&] { QTest::mouseClick(Child<QPushButton>(&d, "nobtn"), Qt::LeftButton); }, ui::mrNo},
        {[] { Key(Qt::Key_N, Qt::AltModifier); }, ui::mrNo},
    };
    for (const auto& [way, result] : ways)
        EXPECT_EQ(RunModal(d, way), result);
}

} // namespace
