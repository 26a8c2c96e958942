/*
 * Turns the sync settings into text and back, one line a list with four encoded values separated
 * by single spaces. Reading is all or nothing: one bad line throws and no settings are returned,
 * so a caller can't mistake part of a file for the whole. Writing rebuilds the full text and
 * replaces the file, so settings missing from the vector are gone afterwards.
 */
#include "syncsettings.h"

#include "platform/files.h"
#include "shared/error.h"
#include "sync/syncstate.h"

#include <charconv>

namespace listsync {

std::string SyncSettingsPath(const std::string& appDir) {
    return appDir + "Sync.dat";
}

std::vector<ListSyncSettings> ReadSyncSettings(const std::string& path) {
    std::vector<ListSyncSettings> out;
    if (platform::WhatIsAt(path) == platform::FileType::Nothing)
        return out;
    const std::string text = platform::ReadWholeFile(path);
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        // The last line may lack its newline: its end is then the end of the text, and the next
        // start lies past it, which ends the loop. A blank line is not skipped; it splits into one
        // empty value and is refused.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view l(text.data() + at, end - at);
        at = end + 1;
        ++line;
        const std::vector<std::string_view> parts = SplitValues(l);
        ListSyncSettings s;
        std::string minutes;
        const bool ok = parts.size() == 4 && DecodeValue(parts[0], s.list) &&
                        DecodeValue(parts[1], s.url) && DecodeValue(parts[2], s.user) &&
                        DecodeValue(parts[3], minutes);
        const auto [ptr, ec] =
            std::from_chars(minutes.data(), minutes.data() + minutes.size(), s.minutes);
        // The number must use up its whole value: for "15x" the parse stops at the x and the line
        // is refused, as are an empty value, one too large for an int, and "-5".
        if (!ok || ec != std::errc() || ptr != minutes.data() + minutes.size() || s.minutes < 0)
            throw shared::Error(shared::ErrorKind::Corrupt,
                                "The sync settings \"" + path +
                                    "\" have a line that is not a "
                                    "list, an address, a user and minutes (line " +
                                    std::to_string(line) + ")");
        out.push_back(s);
    }
    return out;
}

void WriteSyncSettings(const std::string& path, const std::vector<ListSyncSettings>& settings) {
    std::string text;
    for (const ListSyncSettings& s : settings)
        text += EncodedValue(s.list) + " " + EncodedValue(s.url) + " " + EncodedValue(s.user) +
                " " + std::to_string(s.minutes) + "\n";
    platform::ReplaceFile(path, text);
}

} // namespace listsync
