// Form tests run real widgets on the offscreen platform.
#include "platform/filehooks.h"
#include "ui/toolkit.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows that the tests create register in a folder of their own, never
    // beside the user's running programs.
    QTemporaryDir endpoints;
    qputenv(platform::filehooks::EndpointFolderVariable,
            endpoints.filePath("windows").toLocal8Bit());
    QApplication app(argc, argv);
    ui::InstallButtonKeys();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
