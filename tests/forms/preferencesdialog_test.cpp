// The Preferences dialog as the Options popup opens it over the main window:
// it loads Pref.dat when it opens, writes it on Save, leaves changed settings
// in force on Cancel, and neither Enter nor Escape closes it.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "prefs/forms/preferencesdialog.h"
#include "prefs/preffile.h"
#include "shared/strings.h"
#include "store/listformat.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using prefs::EscapeKeyAction;
using testsupport::AnswerNextModal;
using testsupport::Child;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const std::string Defaults = "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nCLOSE\r\nLOCAL DIAL\r\nNO\r\n";

// The settings as the dialog's controls show them.
prefs::Preferences Shown(QDialog* d) {
    prefs::Preferences p;
    p.AutoConvert = Child<QCheckBox>(d, "autoconvertbox")->isChecked();
    p.LocalDial = Child<QCheckBox>(d, "localdialbox")->isChecked();
    const int checked = Child<QRadioButton>(d, "closeaction")->isChecked() +
                        Child<QRadioButton>(d, "minimizeaction")->isChecked() +
                        Child<QRadioButton>(d, "noneaction")->isChecked();
    EXPECT_EQ(checked, 1) << "exactly one Escape action is checked";
    p.EscapeAction = Child<QRadioButton>(d, "minimizeaction")->isChecked()
                         ? EscapeKeyAction::Minimize
                     : Child<QRadioButton>(d, "noneaction")->isChecked() ? EscapeKeyAction::None
                                                                         : EscapeKeyAction::Close;
    return p;
}

prefs::Preferences Settings(bool autoConvert, EscapeKeyAction escape, bool localDial) {
    prefs::Preferences p;
    p.AutoConvert = autoConvert;
    p.EscapeAction = escape;
    p.LocalDial = localDial;
    return p;
}

class PreferencesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        const std::string list = dir.File("home.qln");
        WriteBytes(list, store::BlankFileImage());
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()), {{"Home", list}});
        windows = CreateProgramWindows(desktop, dir.Path());
        // Only the dialog's opening loads the file in these tests.
        Child<QTimer>(windows.get(), "Timer1")->stop();
    }
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        ::chmod(PrefFile().c_str(), 0644);
        windows.reset();
    }

    std::string PrefFile() const { return dir.File("Pref.dat"); }
    PhoneBookWindow& Main() { return *windows; }

    // Opens the dialog from the Options popup and answers it; false when it
    // did not open.
    bool Open(const std::function<void(QDialog*)>& answer) {
        bool opened = false;
        AnswerNextModal([&](QDialog* d) {
            opened = true;
            EXPECT_EQ(d->objectName(), "prefform");
            answer(d);
        });
        Child<QAction>(windows.get(), "MenuItem3")->trigger();
        return opened;
    }

    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
};

TEST_F(PreferencesDialogTest, OpeningLoadsTheFileAndShowsItCentredOverTheMainWindow) {
    WriteBytes(PrefFile(),
               "auto-convert\r\nno\r\nescapeaction\r\nminimize\r\nlocal dial\r\nyes\r\n");
    const prefs::Preferences saved = Settings(false, EscapeKeyAction::Minimize, true);
    ASSERT_TRUE(Open([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Preferences");
        EXPECT_EQ(d->size(), QSize(359, 230));
        EXPECT_EQ(Shown(d), saved);
        EXPECT_EQ(Main().Preferences, saved);
        const QRect o = Main().frameGeometry(), placed = d->frameGeometry();
        const shared::Placement p = shared::CentreOver(placed.width(), placed.height(), o.left(),
                                                       o.top(), o.width(), o.height());
        EXPECT_EQ(placed.topLeft(), QPoint(p.left, p.top));
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_EQ(Main().Preferences, saved);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PreferencesDialogTest, OpeningWithoutTheFileCreatesItWithTheDefaults) {
    Main().Preferences = Settings(false, EscapeKeyAction::None, true);
    ASSERT_TRUE(Open([&](QDialog* d) {
        EXPECT_EQ(Shown(d), prefs::Preferences{});
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_EQ(ReadBytes(PrefFile()), Defaults);
    EXPECT_EQ(Main().Preferences, prefs::Preferences{});
}

TEST_F(PreferencesDialogTest, SaveWritesTheSixLinesAndTheNextOpeningShowsThem) {
    // Saving without a change rewrites the file in its own form.
    WriteBytes(PrefFile(), "local dial\r\nno\r\n");
    ASSERT_TRUE(Open([](QDialog* d) { Child<QPushButton>(d, "savebtn")->click(); }));
    EXPECT_EQ(ReadBytes(PrefFile()), Defaults);

    ASSERT_TRUE(Open([](QDialog* d) {
        Child<QCheckBox>(d, "autoconvertbox")->click();
        Child<QCheckBox>(d, "localdialbox")->click();
        Child<QRadioButton>(d, "noneaction")->click();
        QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);
    }));
    const prefs::Preferences saved = Settings(false, EscapeKeyAction::None, true);
    EXPECT_EQ(ReadBytes(PrefFile()),
              "AUTO-CONVERT\r\nNO\r\nESCAPEACTION\r\nNONE\r\nLOCAL DIAL\r\nYES\r\n");
    EXPECT_EQ(Main().Preferences, saved);

    Main().Preferences = prefs::Preferences{};
    ASSERT_TRUE(Open([&](QDialog* d) {
        EXPECT_EQ(Shown(d), saved);
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PreferencesDialogTest, CancelLeavesTheChangeInForceUntilTheNextOpening) {
    WriteBytes(PrefFile(), Defaults);
    ASSERT_TRUE(Open([](QDialog* d) {
        Child<QRadioButton>(d, "minimizeaction")->click();
        Child<QCheckBox>(d, "localdialbox")->click();
        QTest::keyClick(d, Qt::Key_C, Qt::AltModifier);
    }));
    EXPECT_EQ(ReadBytes(PrefFile()), Defaults);
    EXPECT_EQ(Main().Preferences, Settings(true, EscapeKeyAction::Minimize, true));
    // The Escape key of the main window now minimises it.
    QTest::keyClick(Child<QLineEdit>(windows.get(), "ResidentName"), Qt::Key_Escape);
    EXPECT_TRUE(Main().isMinimized());
    Main().showNormal();

    ASSERT_TRUE(Open([](QDialog* d) {
        EXPECT_EQ(Shown(d), prefs::Preferences{});
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_EQ(Main().Preferences, prefs::Preferences{});
}

TEST_F(PreferencesDialogTest, EnterAndEscapeDoNotCloseIt) {
    ASSERT_TRUE(Open([](QDialog* d) {
        for (const char* control : {"autoconvertbox", "localdialbox", "closeaction"}) {
            SCOPED_TRACE(control);
            QWidget* w = Child<QWidget>(d, control);
            w->setFocus();
            for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(w, static_cast<Qt::Key>(key));
                EXPECT_TRUE(d->isVisible()) << key;
            }
        }
        EXPECT_EQ(Shown(d), prefs::Preferences{});
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_EQ(ReadBytes(PrefFile()), Defaults);
}

TEST_F(PreferencesDialogTest, SaveThatCannotWriteTheFileReportsItAndKeepsTheDialogOpen) {
    WriteBytes(PrefFile(), Defaults);
    ASSERT_TRUE(Open([&](QDialog* d) {
        ::chmod(PrefFile().c_str(), 0444);
        Child<QRadioButton>(d, "noneaction")->click();
        Child<QPushButton>(d, "savebtn")->click();
        EXPECT_EQ(desktop.messages.size(), 1u);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(Child<QRadioButton>(d, "noneaction")->isChecked());
        Child<QPushButton>(d, "cancelbtn")->click();
    }));
    EXPECT_EQ(ReadBytes(PrefFile()), Defaults);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"ListDefs.dat", "Pref.dat", "home.qln"}));
}

// Beyond what every window is checked for (tests/app/layout_test.cpp): the
// text each check box and radio button draws after its indicator fits it,
// and the Escape row keeps its caption and buttons apart.
TEST(PreferencesLayout, TextsFitAfterTheIndicatorsAndTheEscapeRowKeepsApart) {
    testsupport::RecordingDesktop desktop;
    PreferencesDialog d(desktop);
    d.show();
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        int left = 0;
        if (qobject_cast<QCheckBox*>(b))
            left = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b).left();
        else if (qobject_cast<QRadioButton*>(b))
            left = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, b).left();
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        EXPECT_LE(left + b->fontMetrics().horizontalAdvance(text), b->width());
    }
    // The radio buttons stay in their row, one after the other.
    EXPECT_LE(Child<QRadioButton>(&d, "minimizeaction")->geometry().right(),
              Child<QRadioButton>(&d, "closeaction")->x());
    EXPECT_LE(Child<QRadioButton>(&d, "closeaction")->geometry().right(),
              Child<QRadioButton>(&d, "noneaction")->x());
    // The caption of the Escape actions ends before the first of them.
    EXPECT_LT(Child<QLabel>(&d, "Label11")->geometry().right(),
              Child<QRadioButton>(&d, "minimizeaction")->x());
}

} // namespace
