// The three settings and their file Pref.dat: pairs of a key line and a value
// line, each ended by CR LF.
#pragma once

#include <string>

namespace prefs {

enum class EscapeKeyAction { Close, Minimize, None };

struct Preferences {
    bool AutoConvert = true;
    EscapeKeyAction EscapeAction = EscapeKeyAction::Close;
    bool LocalDial = false;
    bool operator==(const Preferences& o) const {
        return AutoConvert == o.AutoConvert && EscapeAction == o.EscapeAction &&
               LocalDial == o.LocalDial;
    }
};

// AppDir + "Pref.dat".
std::string PreferencesPath(const std::string& appDir);

void SetDefaultPreferences(Preferences& p);
// Applies the lines of a Pref.dat content to p (keys and values upper-cased,
// compared whole; unknown lines skipped).
void ApplyPreferencesText(const std::string& content, Preferences& p);
std::string EncodePreferences(const Preferences& p);

// Defaults, then the file, read as a stream of lines; a missing file is
// created with the defaults. Throws platform::FileError (also for a line
// longer than shared::MaxTextLineLength); p keeps what was set before the
// error.
// Where nothing can be written (createMissing false), a missing file leaves
// the defaults in force and is not made.
void LoadPreferences(const std::string& path, Preferences& p, bool createMissing = true);
// Replaces the file atomically with the six lines.
void SavePreferences(const std::string& path, const Preferences& p);

} // namespace prefs
