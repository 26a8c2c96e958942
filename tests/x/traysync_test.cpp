// The tray companion's Sync Now through its real tray menu: a tray on the X
// server (Debian's trayer), the companion and the program started from a
// folder of their own with qln and its sync part beside them, a list set up to sync with a
// Xandikos address book, a card made there by another device; a right click
// on the tray icon and the menu's key, and the listing is in the list that
// the open main window shows.
#include "catalogue/cataloguefile.h"
#include "shared/constants.h"
#include "support/listimage.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "sync/syncsettings.h"
#include "sync_server/contactserver.h"
#include "x/xsession.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::ProgramOnX;
using testsupport::TempDir;

class TraySync : public testsupport::XSessionTest {};

TEST_F(TraySync, SyncNowInTheTrayMenuBringsTheServersCardIntoTheOpenList) {
    if (testsupport::FindOnPath("trayer").empty())
        GTEST_SKIP() << "no tray to show the icon in (Debian package trayer)";
    synctest::ContactServer server(synctest::ServerKind::Xandikos);
    if (!server.Start())
        GTEST_SKIP() << "xandikos is not installed";

    TempDir dir, home;
    const std::string folder = dir.Path();
    for (const char* program : {QUILLON_EXE, QUILLON_COMPANION_EXE, QLN_PATH, QLN_SYNC_PATH})
        std::filesystem::copy_file(program,
                                   folder + std::filesystem::path(program).filename().string());
    const std::string list = dir.File("Home.qln");
    testsupport::WriteBytes(list, testsupport::ListImage({"ADAMS"}));
    catalogue::WriteCatalogue(catalogue::CataloguePath(folder), {{"Home", list}});
    listsync::WriteSyncSettings(listsync::SyncSettingsPath(folder), {{list, server.Book(), "", 0}});

    QProcess tray;
    tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                          "24", "--transparent", "false"});
    ASSERT_TRUE(tray.waitForStarted());
    const std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", home.Path()},
        {"XDG_CONFIG_HOME", home.File(".config")},
        {"XDG_DATA_HOME", home.File(".local/share")}};
    auto program = std::make_unique<ProgramOnX>(folder + shared::ProgramFileName, folder, env);
    ASSERT_FALSE(x().WaitForWindow("^ViradEved Quillon$").empty());
    ProgramOnX companion(folder + "VivazidAverera.exe", folder, env);
    ASSERT_TRUE(companion.Started());
    // The icon: the companion's window that the tray took in.
    std::string icon;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::string windows =
            x().X({"xdotool", "search", "--pid", std::to_string(companion.Pid())});
        icon = windows.substr(0, windows.find('\n'));
        return !icon.empty();
    }));

    server.Put(server.Book().substr(server.Root().size() - 1) + "phone-9.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-9\r\nFN:Zoe Young\r\n"
               "TEL;TYPE=CELL:555-0999\r\nEND:VCARD\r\n");
    x().X({"xdotool", "mousemove", "--window", icon, "10", "10", "click", "3"});
    // The menu is up when it takes the keyboard; S is Sync Now.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return !x().X({"xdotool", "search", "--onlyvisible", "--pid",
                       std::to_string(companion.Pid()), "--class", "."})
                    .empty();
    }));
    x().X({"xdotool", "key", "s"});
    // The list changes first, then its state is kept.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::NamesOf(testsupport::ReadBytes(list)) ==
                   std::vector<std::string>{"ADAMS", "ZOE YOUNG"} &&
               testsupport::Exists(list + ".sync");
    }));
    EXPECT_TRUE(program->Running());
    tray.kill();
    tray.waitForFinished();
}

} // namespace
