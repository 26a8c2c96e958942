#include "ui/toolkit.h"

#include "platform/files.h"
#include "support/recordingdesktop.h"
#include "support/scopedcodepage.h"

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
        throw platform::FileError("Cannot open file \"caf\xE9.qln\": No such file or directory");
    });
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
        hourglass.Restore();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Toolkit, UpperCaseEditTurnsTypedAndPastedLettersIntoCapitalsWithinItsLength) {
    ui::UpperCaseEdit edit(nullptr, 8);
    edit.show();
    QTest::keyClicks(&edit, "ab1-c");
    EXPECT_EQ(edit.text(), QStringLiteral("AB1-C"));
    edit.clear();
    QApplication::clipboard()->setText(QString::fromUtf8("m\xC3\xBCller and sons"));
    edit.paste();
    EXPECT_EQ(edit.text(), QString::fromUtf8("M\xC3\x9CLLER A"));
    // A letter whose capital the list files cannot hold stays as typed.
    edit.clear();
    edit.insert(QString::fromUtf8("\xC2\xB5"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("\xC2\xB5"));
}

TEST(Toolkit, TextsCrossTheEdgeInWindows1252) {
    EXPECT_EQ(ui::ToBytes(QString::fromUtf8("\xE2\x82\xAC 5 caf\xC3\xA9")), "\x80 5 caf\xE9");
    EXPECT_EQ(ui::ToBytes(QString::fromUtf8("snow\xE2\x98\x83")), "snow?");
    EXPECT_EQ(ui::FromBytes("\x80"), QString::fromUtf8("\xE2\x82\xAC"));
}

// The checked form refuses what the code page cannot hold; the plain one
// turns each such character, and only it, into "?".
TEST(Toolkit, TextsCrossTheEdgeInTheCodePageInForce) {
    const QString cyrillic = QString::fromUtf8("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
    EXPECT_EQ(ui::ToBytesChecked(QString::fromUtf8("caf\xC3\xA9")),
              std::optional<std::string>("caf\xE9"));
    EXPECT_FALSE(ui::ToBytesChecked(cyrillic).has_value());
    {
        testsupport::ScopedCodePage russian(1251);
        EXPECT_EQ(ui::ToBytesChecked(cyrillic), std::optional<std::string>("\xCF\xE0\xEF\xEA\xE0"));
        EXPECT_EQ(ui::FromBytes("\xCF\xE0\xEF\xEA\xE0"), cyrillic);
        EXPECT_EQ(ui::ToBytes(QString::fromUtf8("\xCE\xA9 ") + cyrillic), "? \xCF\xE0\xEF\xEA\xE0");
    }
    {
        testsupport::ScopedCodePage japanese(932);
        const QString kanji = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC");
        EXPECT_EQ(ui::ToBytes(kanji), "\x93\xFA\x96\x7B");
        EXPECT_EQ(ui::ToBytes(kanji + QString::fromUtf8("\xED\x95\x9C")), "\x93\xFA\x96\x7B?");
        EXPECT_EQ(ui::FromBytes("\x93\xFA\x96\x7B"), kanji);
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
            QApplication::processEvents();
            dialog.hide();
        }
        if (c.ownerHidden)
            owner.hide();
        ui::CentreOver(&dialog, &owner);
        dialog.show();
        const QRect o = owner.frameGeometry();
        const QRect d = dialog.frameGeometry();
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
