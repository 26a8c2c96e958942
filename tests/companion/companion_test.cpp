// The tray companion: in this process against a recording desktop (its
// window, its answers, its commands), and the built VivazidAverera.exe as a
// program of its own, started, asked and ended as the phone book does it.
#include "companion.h"
#include "gui_support/endpointscope.h"
#include "platform/desktop/realdesktop.h"
#include "platform/windows/windowlist.h"
#include "prefs/traycompanion.h"
#include "shared/constants.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pw = platform::windows;
using testsupport::WaitUntil;
using Start = testsupport::RecordingDesktop::Start;

namespace {

const char* const AppDir = "/opt/Quillon/";

// The handle of the listed window with the companion's title; 0 when none.
pw::WindowHandle CompanionWindow() {
    for (const pw::WindowInfo& w : pw::ListTopLevelWindows())
        if (w.title == prefs::CompanionWindowTitle)
            return w.handle;
    return 0;
}

class CompanionTest : public ::testing::Test {
protected:
    testsupport::EndpointScope scope_;
    testsupport::RecordingDesktop desktop_;
    int ends_ = 0;
    Companion companion_{desktop_, AppDir, [this] { ++ends_; }};
};

} // namespace

TEST_F(CompanionTest, ItsWindowIsListedByTitleAndAnswersTheQueryAndTheEnd) {
    ASSERT_TRUE(companion_.Endpoint().IsListening());
    companion_.Show();
    QCoreApplication::processEvents();

    std::vector<pw::WindowInfo> windows = pw::ListTopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, prefs::CompanionWindowTitle);
    pw::WindowHandle window = windows[0].handle;
    // No tray on this platform: the small window stands in.
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(companion_.Window()->isVisible());

    EXPECT_EQ(pw::SendWindowMessage(window, prefs::CompanionQuery, 0, 0), shared::AcknowledgeValue);
    // It is no main window of the program: a starting copy passes it over.
    EXPECT_EQ(pw::SendWindowMessage(window, shared::UM_RESTORE, 0, 0), 0);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(pw::SendWindowMessage(window, prefs::CompanionEnd, 0, 0), 0);
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(desktop_.starts.empty());
}

TEST_F(CompanionTest, EveryOpenCommandStartsTheProgramFromItsFolderAndExitEnds) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool starts;
    };
    auto item = [this](const char* name) {
        return [this, name] { companion_.Menu()->findChild<QAction*>(name)->trigger(); };
    };
    auto button = [this](const char* name) {
        return [this, name] {
            QTest::mouseClick(companion_.Window()->findChild<QPushButton*>(name), Qt::LeftButton);
        };
    };
    auto tray = [this](QSystemTrayIcon::ActivationReason reason) {
        return [this, reason] { emit companion_.TrayIcon()->activated(reason); };
    };
    const std::vector<Case> cases = {
        {"tray menu item", item("openitem"), true},
        {"window button", button("openbtn"), true},
        {"click on the tray icon", tray(QSystemTrayIcon::Trigger), true},
        {"double click on the tray icon", tray(QSystemTrayIcon::DoubleClick), true},
        {"tray menu asked for", tray(QSystemTrayIcon::Context), false},
        {"tray menu Exit", item("exititem"), false},
        {"window Exit", button("exitbtn"), false},
    };
    companion_.Show();
    for (const Case& c : cases) {
        desktop_.starts.clear();
        ends_ = 0;
        c.act();
        const std::vector<Start> started =
            c.starts ? std::vector<Start>{{"/opt/Quillon/Quillon.exe", AppDir}}
                     : std::vector<Start>{};
        EXPECT_EQ(desktop_.starts, started) << c.what;
        bool exits = std::string(c.what).find("Exit") != std::string::npos;
        EXPECT_EQ(ends_, exits ? 1 : 0) << c.what;
    }
    // Closing the window is the only other way to end it without a tray.
    ends_ = 0;
    companion_.Window()->close();
    EXPECT_EQ(ends_, 1);
}

TEST(CompanionProgram, StartedByItsLowerCaseNameItAnswersKeepsASecondFromRunningAndEndsWhenAsked) {
    testsupport::EndpointScope scope;
    testsupport::TempDir app;
    std::filesystem::copy_file(QUILLON_COMPANION_EXE, app.File(shared::CompanionFileName));
    platform::RealDesktop desktop;

    ASSERT_TRUE(prefs::StartTrayCompanion(desktop, app.Path()));
    pw::WindowHandle window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = CompanionWindow()) != 0; }));
    EXPECT_EQ(pw::SendWindowMessage(window, prefs::CompanionQuery, 0, 0),
              std::optional<int32_t>(shared::AcknowledgeValue));

    // A second one finds it and ends at once, without a window of its own.
    QProcess second;
    second.setWorkingDirectory(QString::fromStdString(app.Path()));
    second.start(QString::fromStdString(app.File(shared::CompanionFileName)), {});
    ASSERT_TRUE(second.waitForStarted());
    const bool ended = second.waitForFinished(20000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "a second companion runs on";
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(prefs::StopTrayCompanion(desktop));
    // It ended on its own: its endpoint took its socket file with it.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::is_empty(scope.Folder()); }));
    EXPECT_EQ(CompanionWindow(), 0u);
    EXPECT_FALSE(prefs::StopTrayCompanion(desktop));
    EXPECT_EQ(app.Entries(), std::vector<std::string>{shared::CompanionFileName});
}

TEST(CompanionTray, ATrayThatComesLaterTakesThePlaceOfTheWindow) {
    testsupport::EndpointScope scope;
    testsupport::RecordingDesktop desktop;
    bool tray = false;
    Companion companion(
        desktop, AppDir, [] {}, [&tray] { return tray; });
    companion.Show();
    EXPECT_TRUE(companion.Window()->isVisible());
    EXPECT_FALSE(companion.TrayIcon()->isVisible());

    tray = true;
    bool moved = false;
    for (int waited = 0; !moved && waited < 5000; waited += 50) {
        QTest::qWait(50);
        moved = companion.TrayIcon()->isVisible() && !companion.Window()->isVisible();
    }
    EXPECT_TRUE(moved);
    // Still the same window to other programs, though hidden.
    std::vector<pw::WindowInfo> windows = pw::ListTopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, prefs::CompanionWindowTitle);
}
