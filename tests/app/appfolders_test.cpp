// The program where it cannot write in its own folder (installed for
// everyone): its catalogue, preferences and new lists go to the user's data
// folder, made on the first start, while the shortcuts and the tray companion
// still name the programs of its folder.
#include "app/program.h"
#include "gui_support/modal.h"
#include "gui_support/widgets.h"
#include "support/filefaults.h"
#include "support/recordingdesktop.h"
#include "support/tempdir.h"
#include "ui/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using testsupport::Child;
using testsupport::Exists;

class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        std::filesystem::create_directories(dir.File("program"));
        std::filesystem::create_directories(dir.File("share"));
        std::filesystem::create_directories(dir.File("auto"));
        desktop.shellFolders = {{"Local AppData", dir.File("share")},
                                {"Startup", dir.File("auto")}};
        desktop.onMessage = [this](const std::string& text) { messages.push_back(text); };
    }
    void TearDown() override {
        testsupport::CancelPendingAnswers();
        windows.reset();
    }

    std::string Program() const { return dir.File("program/"); }
    std::string Data() const { return dir.File("share/quillon/"); }

    // Nothing can be made in the folder, whoever runs the test.
    static testsupport::FileFault ReadOnly(const std::string& folder) {
        return testsupport::FileFault([folder](const testsupport::FileCall& call) {
            const bool in = std::string(call.path).rfind(folder, 0) == 0;
            return in && (call.call == testsupport::Call::Create ||
                          call.call == testsupport::Call::Rename ||
                          call.call == testsupport::Call::Link ||
                          call.call == testsupport::Call::MakeFolder)
                       ? EROFS
                       : 0;
        });
    }

    PhoneBookWindow* Start() {
        windows = CreateProgramWindows(desktop, Program());
        return windows.get();
    }

    testsupport::TempDir dir;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<PhoneBookWindow> windows;
    std::vector<std::string> messages;
};

TEST_F(AppFoldersTest, AProgramFolderItCannotWriteSendsItsFilesToTheDataFolder) {
    testsupport::FileFault readOnly = ReadOnly(Program());
    PhoneBookWindow* f = Start();
    EXPECT_EQ(f->AppDir, Data());
    EXPECT_EQ(f->ProgramDir, Program());
    // A first start: the catalogue is made empty there, and only its
    // emptiness is said.
    EXPECT_EQ(messages, std::vector<std::string>{"No lists to load!"});
    EXPECT_TRUE(Exists(Data() + "ListDefs.dat"));
    struct stat st {};
    ASSERT_EQ(::stat(Data().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's alone";
    f->Timer1Timer();
    EXPECT_TRUE(Exists(Data() + "Pref.dat"));

    // Saved preferences go there too; the tray shortcut starts the
    // companion of the program's folder.
    bool opened = false;
    testsupport::AnswerNextModal([&](QDialog* d) {
        opened = true;
        Child<QCheckBox>(d, "autoconvertbox")->setChecked(false);
        Child<QCheckBox>(d, "systraybox")->setChecked(true);
        Child<QPushButton>(d, "savebtn")->click();
    });
    Child<QAction>(f, "MenuItem3")->trigger();
    ASSERT_TRUE(opened);
    EXPECT_EQ(testsupport::ReadBytes(Data() + "Pref.dat").rfind("AUTO-CONVERT\r\nNO\r\n", 0), 0u);
    EXPECT_TRUE(Exists(dir.File("auto/ViradEved Systray.lnk")));
    const std::vector<testsupport::RecordingDesktop::Start> started = {
        {Program() + "vivazidaverera.exe", Program()}};
    EXPECT_EQ(desktop.starts, started);
    EXPECT_FALSE(Exists(Program() + "ListDefs.dat"));
    EXPECT_FALSE(Exists(Program() + "Pref.dat"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AppFoldersTest, AWritableProgramFolderKeepsItsFilesAndMakesNoDataFolder) {
    PhoneBookWindow* f = Start();
    EXPECT_EQ(f->AppDir, Program());
    EXPECT_TRUE(Exists(Program() + "ListDefs.dat"));
    EXPECT_FALSE(std::filesystem::exists(Data()));
}

// Where the data folder cannot be had either, the folder it could not write
// is said once and nothing is written anywhere.
TEST_F(AppFoldersTest, ADataFolderThatCannotBeMadeIsSaidAndNothingIsWritten) {
    struct Case {
        const char* what;
        bool dataFolder;   // the desktop keeps one
        bool canMakeThere; // it can be made and written
    };
    const Case cases[] = {
        {"a data folder that cannot be made", true, false},
        {"no data folder", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        if (c.dataFolder)
            desktop.shellFolders["Local AppData"] = dir.File("share");
        else
            desktop.shellFolders.erase("Local AppData");
        testsupport::FileFault program = ReadOnly(Program());
        testsupport::FileFault data = ReadOnly(c.canMakeThere ? std::string("/-") : Data());
        PhoneBookWindow* f = Start();
        f->Timer1Timer();
        const std::string folder = c.dataFolder ? Data() : Program();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind("Quillon cannot write in its folder \"" + folder + "\"", 0), 0u)
            << messages[0];
        EXPECT_EQ(messages[1], "No lists to load!");
        EXPECT_FALSE(std::filesystem::exists(Data()));
        EXPECT_FALSE(Exists(Program() + "ListDefs.dat"));
        EXPECT_FALSE(Exists(Program() + "Pref.dat"));
        windows.reset();
    }
}

} // namespace
