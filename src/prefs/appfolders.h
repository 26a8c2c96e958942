// Where the program keeps its files. The files it keeps beside itself (the
// catalogue ListDefs.dat, the preferences Pref.dat, and the default folder
// of new lists) stay in its own folder where it can write there, as for a
// copy in a folder of its own. Installed for everyone, where it cannot, they
// go to the user's data folder: quillon/ in the desktop's "Local AppData"
// ($XDG_DATA_HOME, ~/.local/share), made on the first start. The program's
// own files, which the shortcuts name and the tray companion is started
// from, are always those of its folder.
#pragma once

#include <string>

namespace platform {
class Desktop;
}

struct AppFolders {
    std::string program;   // the program's folder, ending in "/"
    std::string data;      // AppDir: the folder of its files, ending in "/"
    bool writable = false; // a file can be made in data
};

// The folders for a program in programFolder (ending in "/"). When the data
// folder cannot be had either (the desktop keeps no data folder, or it cannot
// be made or written), data is the one that could not be written, for the
// start-up to name.
AppFolders ChooseAppFolders(platform::Desktop& desktop, const std::string& programFolder);
