// Which lists the tray companion syncs, with which address book and how
// often: "Sync.dat" beside the catalogue, one line a list (its location as
// the catalogue holds it, the address book's address, the user name and the
// minutes between syncs, 0 for none), each value written as the sync state
// writes its values. The password is never in it: it is in the desktop's
// secret service.
#pragma once

#include <string>
#include <vector>

namespace listsync {

struct ListSyncSettings {
    std::string list;
    std::string url;
    std::string user;
    int minutes = 0;
};

// AppDir + "Sync.dat".
std::string SyncSettingsPath(const std::string& appDir);
// The settings; none when the file does not exist. A line that is not four
// values is refused (shared::Error of kind Corrupt).
std::vector<ListSyncSettings> ReadSyncSettings(const std::string& path);
// Replaces the file with these settings.
void WriteSyncSettings(const std::string& path, const std::vector<ListSyncSettings>& settings);

} // namespace listsync
