/*
 * Checks the helpers that the windows share: guards that report errors and restore the cursor,
 * conversion between Qt's text and bytes in the code page in force, edits that refuse what that
 * code page cannot hold, placing a dialog, and the Enter key. Messages go to a RecordingDesktop,
 * which keeps them for comparison instead of showing them. Where no code page is set, the tests
 * expect Windows-1252; a ScopedCodePage changes it up to the end of its block, so the blocks do
 * not disturb one another.
 */
#include "ui/toolkit.h"

#include "gui_support/widgets.h"
#include "platform/files.h"
#include "shared/error.h"
#include "support/recordingdesktop.h"
#include "support/scopedcodepage.h"
#include "ui/limitedmemo.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Toolkit, GuardShowsTheErrorTextAndEndsOnlyTheHandler) {
    testsupport::RecordingDesktop desktop;
    int reached = 0;
    ui::Guarded(desktop, [&] {
        ++reached;
        // The byte E9 is an e with an acute accent in Windows-1252. Error texts hold bytes of the
        // code page, not UTF-8, and must reach the message unharmed.
        throw platform::FileError("Cannot open file \"caf\xE9.qln\": No such file or directory");
    });
    // A second handler runs as usual, so the first error went no further than its own.
    ui::Guarded(desktop, [&] { ++reached; });
    EXPECT_EQ(reached, 2);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(ui::FromBytes(desktop.messages[0]),
              QString::fromUtf8("Cannot open file \"caf\xC3\xA9.qln\": No such file or directory"));
}

TEST(Toolkit, HourglassIsRestoredOnEveryPath) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        ui::HourglassGuard hourglass;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ui::HourglassGuard hourglass;
        // The destructor still follows. Qt stacks override cursors, so restoring twice would take
        // away one set by somebody else.
        hourglass.Restore();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Toolkit, UpperCaseEditTurnsTypedAndPastedLettersIntoCapitalsWithinItsLength) {
    // At most 8 characters.
    ui::UpperCaseEdit edit(nullptr, 8);
    edit.show();
    QTest::keyClicks(&edit, "ab1-c");
    EXPECT_EQ(edit.text(), QStringLiteral("AB1-C"));
    edit.clear();
    QApplication::clipboard()->setText(QString::fromUtf8("m\xC3\xBCller and sons"));
    edit.paste();
    // Eight characters are kept of the pasted text: the six letters of the name, the space and one
    // A. The accented letter counts as one, although it takes two bytes in UTF-8.
    EXPECT_EQ(edit.text(), QString::fromUtf8("M\xC3\x9CLLER A"));
    // A letter whose capital the list files cannot hold stays as typed.
    edit.clear();
    // The micro sign's capital is the Greek capital mu, U+039C, which Windows-1252 lacks.
    edit.insert(QString::fromUtf8("\xC2\xB5"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("\xC2\xB5"));
}

TEST(Toolkit, TextsCrossTheEdgeInWindows1252) {
    // The euro sign is 80 in Windows-1252 but has no place in Latin-1, so a conversion through
    // Latin-1 would fail here.
    EXPECT_EQ(ui::ToBytes(QString::fromUtf8("\xE2\x82\xAC 5 caf\xC3\xA9")), "\x80 5 caf\xE9");
    EXPECT_EQ(ui::FromBytes("\x80"), QString::fromUtf8("\xE2\x82\xAC"));
}

// What the code page cannot hold is refused, never turned into another
// character; a message writes each such character as its code.
TEST(Toolkit, TextsCrossTheEdgeInTheCodePageInForce) {
    const QString cyrillic = QString::fromUtf8("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
    const QString snowman = QString::fromUtf8("snow\xE2\x98\x83");
    // The same refusal comes in two forms: ToBytesChecked() gives an empty result, ToBytes()
    // throws.
    EXPECT_EQ(ui::ToBytesChecked(QString::fromUtf8("caf\xC3\xA9")),
              std::optional<std::string>("caf\xE9"));
    EXPECT_FALSE(ui::ToBytesChecked(cyrillic).has_value());
    EXPECT_THROW(ui::ToBytes(snowman), shared::Error);
    // The "a" is held and passed over; the first Cyrillic letter, U+041F, is the answer.
    EXPECT_EQ(ui::FirstNotHeld(QStringLiteral("a") + cyrillic), char32_t(0x41F));
    // The snowman becomes U+2603. The smiley takes two QChars but must come out as the single code
    // U+1F600, and the accented e, which the code page holds, as its byte E9.
    EXPECT_EQ(ui::ForMessage(snowman + QString::fromUtf8(" \xF0\x9F\x98\x80 \xC3\xA9")),
              "snowU+2603 U+1F600 \xE9");
    {
        testsupport::ScopedCodePage russian(1251);
        EXPECT_EQ(ui::ToBytesChecked(cyrillic), std::optional<std::string>("\xCF\xE0\xEF\xEA\xE0"));
        EXPECT_EQ(ui::FromBytes("\xCF\xE0\xEF\xEA\xE0"), cyrillic);
        // One letter that the code page lacks, the Greek omega, is enough to refuse the whole
        // text, although the rest would fit.
        EXPECT_THROW(ui::ToBytes(QString::fromUtf8("\xCE\xA9 ") + cyrillic), shared::Error);
        EXPECT_FALSE(ui::FirstNotHeld(cyrillic).has_value());
    }
    {
        testsupport::ScopedCodePage japanese(932);
        const QString kanji = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC");
        // Each character takes two bytes here, and the last byte, 7B, is a brace when read alone.
        // FromBytes() has to read them in pairs.
        EXPECT_EQ(ui::ToBytes(kanji), "\x93\xFA\x96\x7B");
        EXPECT_EQ(ui::FirstNotHeld(kanji + QString::fromUtf8("\xED\x95\x9C")), char32_t(0xD55C));
        EXPECT_EQ(ui::FromBytes("\x93\xFA\x96\x7B"), kanji);
    }
}

// Every kind of edit takes no character that the code page cannot hold: a
// typed one is dropped without a word, as one past the edit's length; a
// pasted text that holds one is refused whole with a message naming it.
// Where the code page holds them, both are taken.
TEST(Toolkit, AnEditTakesOnlyWhatTheCodePageHolds) {
    const QString zhuk = QString::fromUtf8("\xD0\x96\xD0\xA3\xD0\x9A"); // not in Windows-1252
    // The two kinds of file line differ in the order in which the edit's two guards are put on;
    // both orders must work.
    enum Kind { UpperCase, LineOfAFile, LineOfAFileGuardedFirst, Memo };
    struct Case {
        const char* title;
        Kind kind;
        QString pasted;
        std::string message; // in Windows-1252
    } cases[] = {
        {"upper-case edit", UpperCase, QStringLiteral("B") + zhuk, "U+0416"},
        {"line of a text file", LineOfAFile, QStringLiteral("B") + zhuk, "U+0416"},
        {"line of a text file, guarded first", LineOfAFileGuardedFirst,
         QString::fromUtf8("B\xF0\x9F\x98\x80"), "U+1F600"},
        {"memo", Memo, QStringLiteral("B") + zhuk, "U+0416"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::RecordingDesktop desktop;
        QWidget window;
        QWidget* w = nullptr;
        ui::LimitedMemo* memo = nullptr;
        QLineEdit* edit = nullptr;
        if (c.kind == Memo) {
            // The memo is given the desktop itself and needs no separate guard.
            w = memo = new ui::LimitedMemo(desktop, &window, 100);
        } else {
            edit =
                c.kind == UpperCase ? new ui::UpperCaseEdit(&window, 40) : new QLineEdit(&window);
            if (c.kind == LineOfAFileGuardedFirst)
                ui::TakeOnlyCodePage(edit, desktop);
            if (c.kind != UpperCase)
                ui::TakeNoLineBreaks(edit);
            // Puts the code page guard on after the one for line breaks, and on the upper-case
            // edit, which has no guard for line breaks.
            if (c.kind != LineOfAFileGuardedFirst)
                ui::TakeOnlyCodePage(edit, desktop);
            w = edit;
        }
        window.show();
        w->setFocus();
        auto text = [&] { return memo ? memo->toPlainText() : edit->text(); };
        auto paste = [&] { testsupport::Paste(w, c.pasted); };

        // Only the two A's remain of the five typed characters. The messages are compared after
        // the paste and hold just one, so typing raised none.
        testsupport::TypeKeys(w, QStringLiteral("A") + zhuk + QStringLiteral("A"));
        EXPECT_EQ(text(), QStringLiteral("AA"));
        paste();
        // The pasted B would have fitted, but it is refused along with the rest.
        EXPECT_EQ(text(), QStringLiteral("AA"));
        EXPECT_EQ(
            desktop.messages,
            std::vector<std::string>{
                "The pasted text holds a character that Windows-1252 cannot hold: " + c.message});
        // A line break stays out of the line of a file, whatever else it holds.
        if (edit && c.kind != UpperCase) {
            // The line break alone is dropped, and the letters on either side of it are joined.
            QApplication::clipboard()->setText(QStringLiteral("C\nD"));
            edit->paste();
            EXPECT_EQ(text(), QStringLiteral("AACD"));
        }

        // The same widget now has to take what it refused before, so the code page must be looked
        // up at each input and not once when the guard is put on.
        testsupport::ScopedCodePage russian(1251);
        ASSERT_TRUE(russian.Ok());
        desktop.messages.clear();
        if (memo)
            memo->clear();
        else
            edit->clear();
        testsupport::TypeKeys(w, zhuk);
        EXPECT_EQ(text(), zhuk);
        // The smiley is missing from Windows-1251 as well, so the case that pastes it is left out.
        if (c.pasted.contains(zhuk)) {
            paste();
            // All letters are capitals already, so the upper-case edit gives the same result as
            // the others.
            EXPECT_EQ(text(), zhuk + c.pasted);
        }
        EXPECT_TRUE(desktop.messages.empty());
    }
}

TEST(Toolkit, CentreOverPlacesTheDialogOverItsOwner) {
    struct Case {
        const char* title;
        bool ownerHidden;       // shown once, then hidden before the placing
        bool dialogShownBefore; // shown and hidden again, as a reused dialog is
    } cases[] = {
        {"first showing", false, false},
        {"reused dialog", false, true},
        {"hidden owner", true, false},
        {"reused dialog, hidden owner", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget owner;
        owner.setGeometry(100, 50, 542, 323);
        owner.show();
        QDialog dialog(&owner);
        dialog.setFixedSize(266, 286);
        if (c.dialogShownBefore) {
            dialog.show();
            // Lets the first showing take effect, so that the dialog really has an old position
            // which the placing must replace.
            QApplication::processEvents();
            dialog.hide();
        }
        if (c.ownerHidden)
            owner.hide();
        ui::CentreOver(&dialog, &owner);
        dialog.show();
        const QRect o = owner.frameGeometry();
        const QRect d = dialog.frameGeometry();
        // Without window frames the dialog belongs (542 - 266) / 2 = 138 to the right of its
        // owner's edge and (323 - 286) / 2 = 18.5 below it. The tolerance of 1 allows for rounding
        // the half.
        EXPECT_NEAR(d.left(), o.left() + (o.width() - d.width()) / 2.0, 1.0);
        EXPECT_NEAR(d.top(), o.top() + (o.height() - d.height()) / 2.0, 1.0);
    }
}

TEST(Toolkit, EnterPressesTheFocusedButtonElseTheDefault) {
    QDialog dialog;
    auto* yes = new QPushButton(QStringLiteral("&Yes"), &dialog);
    auto* no = new QPushButton(QStringLiteral("&No"), &dialog);
    auto* edit = new QLineEdit(&dialog);
    yes->setDefault(true);
    // Without autoDefault plain Qt hands Enter on to the dialog, whose default is Yes. A click on
    // No therefore shows that the focused button goes first.
    no->setAutoDefault(false);
    int yesClicks = 0, noClicks = 0;
    QObject::connect(yes, &QPushButton::clicked, [&] { ++yesClicks; });
    QObject::connect(no, &QPushButton::clicked, [&] { ++noClicks; });
    dialog.show();
    no->setFocus();
    QTest::keyClick(no, Qt::Key_Return);
    EXPECT_EQ(noClicks, 1);
    EXPECT_EQ(yesClicks, 0);
    // Outside a button Enter still reaches the dialog's default button.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(yesClicks, 1);
    EXPECT_EQ(noClicks, 1);
}
