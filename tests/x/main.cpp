// The tests in a real X server with a window manager: main starts them
// before the application, whose widgets then show on that server.
#include "support/tempdir.h"
#include "ui/toolkit.h"
#include "x/xsession.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing)
        testsupport::StartTheXServer();
    const bool x = !listing && testsupport::TheXServer().Ready();
    qputenv("QT_QPA_PLATFORM", x ? "xcb" : "offscreen");
    if (x)
        qputenv("DISPLAY", QByteArray::fromStdString(testsupport::TheXServer().Display()));
    // Windows register in folders of the test's own, never beside the user's
    // running programs; the programs the tests start inherit both.
    testsupport::TempDir session;
    ::chmod(session.Path().c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(session.Path()));
    qputenv("QUILLON_ENDPOINT_DIR", QByteArray::fromStdString(session.File("windows")));
    int status = 0;
    {
        QApplication app(argc, argv);
        ui::InstallButtonKeys();
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    testsupport::StopTheXServer();
    return status;
}
