// A click on the card's number reaches a real tel: handler of the desktop: a
// private handler registered in temporary XDG folders, which writes the
// address it was given to a file.
#include "app/phonebookwindow.h"
#include "app/program.h"
#include "catalogue/cataloguefile.h"
#include "gui_support/endpointscope.h"
#include "gui_support/widgets.h"
#include "platform/desktop/realdesktop.h"
#include "store/listformat.h"
#include "support/listimage.h"
#include "support/tempdir.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::Child;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The real desktop, but a message would fail the test rather than wait for
// a click.
class QuietDesktop : public platform::RealDesktop {
public:
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// The desktop's opener looks only in these folders, and finds no desktop
// environment and no browser of the user's; the handler, when given, is the
// only application it knows.
class PrivateDesktop {
public:
    explicit PrivateDesktop(const testsupport::TempDir& dir) {
        env_.Set("XDG_DATA_HOME", dir.File("data"));
        env_.Set("XDG_CONFIG_HOME", dir.File("config"));
        env_.Set("XDG_DATA_DIRS", dir.File("system"));
        env_.Set("XDG_CONFIG_DIRS", dir.File("system"));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID"})
            env_.Set(name, std::nullopt);
        env_.Set("BROWSER", std::string("false"));
        // The opener asks the handlers only where there is a display.
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            env_.Set("DISPLAY", std::string(":quillon-test"));
        for (const char* folder : {"data", "data/applications", "config", "system"})
            ::mkdir(dir.File(folder).c_str(), 0700);
    }

private:
    testsupport::EnvironmentScope env_;
};

class TelHandler : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            FAIL() << "xdg-open is missing (scripts/install-deps.sh installs xdg-utils)";
        const std::string list = dir.File("test.qln");
        WriteBytes(list,
                   testsupport::ListingsImage({testsupport::Listing("ANNA", "(123) 456-7890")}));
        catalogue::WriteCatalogue(catalogue::CataloguePath(dir.Path()), {{"Test", list}});
    }
    void TearDown() override { windows.reset(); }

    // Registers the handler: it writes its argument to "called", then waits
    // up to ten seconds for the test to let it go and writes whether it was.
    void RegisterHandler() {
        const std::string script = dir.File("dialer.sh");
        WriteBytes(
            script,
            "#!/bin/sh\n"
            "cd '" +
                dir.Path() +
                "' || exit 1\n"
                "printf '%s' \"$1\" > called.part && mv called.part called\n"
                "i=0\n"
                "while [ ! -e release ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "if [ -e release ]; then echo released > ended; else echo waited > ended; fi\n");
        ::chmod(script.c_str(), 0700);
        WriteBytes(dir.File("data/applications/quillon-test-dialer.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Test Dialer\nExec=" + script +
                       " %u\nMimeType=x-scheme-handler/tel;\nNoDisplay=true\n");
        WriteBytes(dir.File("config/mimeapps.list"),
                   "[Default Applications]\nx-scheme-handler/tel=quillon-test-dialer.desktop\n");
    }

    void ClickTheNumber() {
        windows = CreateProgramWindows(desktop, dir.Path());
        Child<QTimer>(windows.get(), "Timer1")->stop();
        auto* phone = Child<QLabel>(windows.get(), "detailsrphone");
        ASSERT_EQ(phone->text(), "(123) 456-7890");
        QTest::mouseClick(phone, Qt::LeftButton);
    }

    testsupport::TempDir dir;
    QuietDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
};

TEST_F(TelHandler, ClickOnTheNumberHandsItToTheHandlerWithoutWaitingForIt) {
    PrivateDesktop env(dir);
    RegisterHandler();
    ClickTheNumber();
    // The click has returned while the handler may still be running; had
    // it waited for the handler, the handler would have waited in vain.
    WriteBytes(dir.File("release"), "");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Exists(dir.File("ended")); }, 30000));
    EXPECT_EQ(ReadBytes(dir.File("called")), "tel:(123)%20456-7890");
    EXPECT_EQ(ReadBytes(dir.File("ended")), "released\n");
    EXPECT_TRUE(desktop.messages.empty());
}

} // namespace
