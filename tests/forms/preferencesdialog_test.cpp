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
#include "prefs/traycompanion.h"
#include "shared/constants.h"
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

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// ---- the shortcuts ----

// The shortcut folders of a test's desktop, each in the test's folder.
class ShortcutChoices : public PreferencesDialogTest {
protected:
    void SetUp() override {
        PreferencesDialogTest::SetUp();
        for (const char* sub : {"desk", "menu", "auto"})
            std::filesystem::create_directories(dir.File(sub));
        desktop.shellFolders = {{"Desktop", dir.File("desk")}, // no separator at the end
                                {"Start Menu", dir.File("menu/")},
                                {"Startup", dir.File("auto")}};
        // Two windows of the companion's title: the first does not
        // acknowledge the query.
        desktop.listWindows = [] {
            return std::vector<platform::windows::WindowInfo>{{11, prefs::CompanionWindowTitle},
                                                              {12, "Other"},
                                                              {13, prefs::CompanionWindowTitle}};
        };
        desktop.sendMessage = [this](platform::windows::WindowHandle w,
                                     uint32_t msg) -> std::optional<int32_t> {
            sent.push_back({w, msg});
            if (msg == prefs::CompanionQuery)
                return w == 13 ? shared::AcknowledgeValue : 0;
            return 0;
        };
    }

    std::string Desktop() const { return dir.File("desk/ViradEved Quillon.lnk"); }
    std::string StartMenu() const { return dir.File("menu/ViradEved Quillon.lnk"); }
    std::string Startup() const { return dir.File("auto/ViradEved Systray.lnk"); }
    static bool Here(const std::string& link) { return testsupport::Exists(link); }

    // Opens the dialog, sets the three boxes (start menu, desktop, tray) and
    // saves or cancels; the boxes as the dialog showed them on opening.
    std::array<bool, 3> Choose(std::array<bool, 3> boxes, bool save = true) {
        std::array<bool, 3> shown{};
        EXPECT_TRUE(Open([&](QDialog* d) {
            const char* names[] = {"startmenubox", "desktopbox", "systraybox"};
            for (int i = 0; i < 3; ++i) {
                shown[i] = Child<QCheckBox>(d, names[i])->isChecked();
                Child<QCheckBox>(d, names[i])->setChecked(boxes[i]);
            }
            Child<QPushButton>(d, save ? "savebtn" : "cancelbtn")->click();
        }));
        return shown;
    }

    std::vector<std::pair<platform::windows::WindowHandle, uint32_t>> sent;
};

TEST_F(ShortcutChoices, TheBoxesMakeTheShortcutsAndShowWhatIsOnDisk) {
    EXPECT_EQ(Choose({false, true, false}), (std::array<bool, 3>{false, false, false}));
    ASSERT_TRUE(Here(Desktop())); // one separator added to the folder
    EXPECT_TRUE(Here(dir.File("desk/ViradEved Quillon.desktop")));
    EXPECT_FALSE(Here(StartMenu()));
    EXPECT_FALSE(Here(Startup()));
    EXPECT_TRUE(desktop.starts.empty());
    // The next opening shows it; a shortcut already there is not rewritten.
    WriteBytes(Desktop(), "kept");
    EXPECT_EQ(Choose({true, true, false}), (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(ReadBytes(Desktop()), "kept");
    EXPECT_TRUE(Here(StartMenu())); // the folder kept its one separator
    // Start Menu unchecked: its shortcut goes, the desktop's of the same name stays.
    EXPECT_EQ(Choose({false, true, false}), (std::array<bool, 3>{true, true, false}));
    EXPECT_FALSE(Here(StartMenu()));
    EXPECT_FALSE(Here(dir.File("menu/ViradEved Quillon.desktop")));
    EXPECT_EQ(ReadBytes(Desktop()), "kept");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ShortcutChoices, TheTrayShortcutStartsTheCompanionOnceAndUncheckedAsksItToEnd) {
    Choose({false, false, true});
    EXPECT_TRUE(Here(Startup()));
    const std::vector<testsupport::RecordingDesktop::Start> once = {
        {dir.Path() + "vivazidaverera.exe", dir.Path()}};
    EXPECT_EQ(desktop.starts, once);
    EXPECT_TRUE(sent.empty());
    // Saved again with the box still checked: nothing happens.
    Choose({false, false, true});
    EXPECT_EQ(desktop.starts, once);

    // Unchecked: the shortcut goes and the companion that acknowledges the
    // query is asked to end; the one that answers 0 is passed over.
    const std::vector<std::pair<platform::windows::WindowHandle, uint32_t>> asked = {
        {11, prefs::CompanionQuery}, {13, prefs::CompanionQuery}, {13, prefs::CompanionEnd}};
    Choose({false, false, false});
    EXPECT_FALSE(Here(Startup()));
    EXPECT_EQ(sent, asked);
    // With no shortcut there it is still asked to end.
    sent.clear();
    Choose({false, false, false});
    EXPECT_EQ(sent, asked);
    EXPECT_EQ(desktop.starts, once);
}

TEST_F(ShortcutChoices, CancelChangesNothingAndAMissingFolderGetsNoShortcut) {
    Choose({true, true, true}, false);
    EXPECT_FALSE(Here(StartMenu()));
    EXPECT_FALSE(Here(Desktop()));
    EXPECT_FALSE(Here(Startup()));
    EXPECT_TRUE(desktop.starts.empty());
    EXPECT_TRUE(sent.empty());

    // The desktop keeps no desktop folder: that shortcut is skipped, and
    // nothing is written at the root or in the program's folder.
    desktop.shellFolders.erase("Desktop");
    Choose({false, true, false});
    EXPECT_FALSE(Here(Desktop()));
    EXPECT_FALSE(Here("/ViradEved Quillon.lnk"));
    EXPECT_FALSE(Here(dir.File("ViradEved Quillon.lnk")));
    EXPECT_EQ(Choose({false, false, false})[1], false);
}

// A desktop folder whose path the code page cannot hold is as none for its
// shortcut alone: no message, its box unchecked, and the other rows and
// Pref.dat go on.
TEST_F(ShortcutChoices, AFolderTheCodePageCannotHoldIsAsNoneForItsShortcutAlone) {
    desktop.unholdableShellFolders = {"Desktop"};
    EXPECT_TRUE(Open([&](QDialog* d) {
        EXPECT_FALSE(Child<QCheckBox>(d, "desktopbox")->isChecked());
        for (const char* box : {"startmenubox", "desktopbox", "systraybox"})
            Child<QCheckBox>(d, box)->setChecked(true);
        Child<QRadioButton>(d, "noneaction")->setChecked(true);
        Child<QPushButton>(d, "savebtn")->click();
    }));
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(Here(StartMenu()));
    EXPECT_TRUE(Here(Startup()));
    EXPECT_FALSE(Here(Desktop()));
    EXPECT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(ReadBytes(PrefFile()),
              "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nNONE\r\nLOCAL DIAL\r\nNO\r\n");
}

// A desktop entry of the shortcut's name that the user made stays as it is,
// whether the shortcut is made or removed, and nothing is said.
TEST_F(ShortcutChoices, AnEntryOfTheSameNameThatTheUserMadeStays) {
    const std::string entry = dir.File("menu/ViradEved Quillon.desktop");
    const std::string mine = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n";
    WriteBytes(entry, mine);
    Choose({true, false, false});
    EXPECT_TRUE(Here(StartMenu()));
    EXPECT_EQ(ReadBytes(entry), mine);
    Choose({false, false, false});
    EXPECT_FALSE(Here(StartMenu()));
    EXPECT_EQ(ReadBytes(entry), mine);
    EXPECT_TRUE(desktop.messages.empty());
}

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
