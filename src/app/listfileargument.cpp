#include "app/listfileargument.h"

#include "platform/files.h"
#include "shared/codepage.h"
#include "ui/toolkit.h"

#include <QFileInfo>
#include <QString>

ListFileArgument ReadListFileArgument(int argc, char** argv) {
    ListFileArgument argument;
    if (argc > 2) {
        argument.tooMany = true;
        return argument;
    }
    if (argc < 2)
        return argument;
    // Relative to the folder the program was started in, which a running
    // copy that is handed the file does not share.
    const QString given = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const std::optional<std::string> path = ui::ToBytesChecked(given);
    if (!path) {
        // The path is named with the numbers of the characters it cannot
        // hold.
        argument.refusal =
            shared::CannotHold("The path of the list file \"" + ui::ForMessage(given) + "\"");
        return argument;
    }
    const platform::FileType type = platform::WhatIsAt(*path);
    if (type == platform::FileType::Nothing) {
        argument.refusal = "Cannot open \"" + *path + "\": there is no such file.";
        return argument;
    }
    if (type != platform::FileType::File) {
        argument.refusal = "Cannot open \"" + *path + "\": it is " + platform::Describe(type) +
                           ", not a list file.";
        return argument;
    }
    argument.path = *path;
    return argument;
}
