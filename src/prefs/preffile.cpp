/*
 * Reads and writes the preferences as alternating key and value lines. LoadPreferences sets the
 * defaults and lets ApplyLines overwrite them from the file; ApplyPreferencesText runs the same
 * parser over a string but leaves the defaults to its caller. EncodePreferences writes the same
 * keys and words that the parser compares with, so the two must change together.
 */
#include "prefs/preffile.h"

#include "platform/files.h"
#include "shared/constants.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace prefs {

namespace {

constexpr const char* AutoConvertKey = "AUTO-CONVERT";
constexpr const char* EscapeActionKey = "ESCAPEACTION";
constexpr const char* LocalDialKey = "LOCAL DIAL";

const char* YesNo(bool on) {
    return on ? "YES" : "NO";
}

const char* EscapeActionText(EscapeKeyAction action) {
    switch (action) {
    case EscapeKeyAction::Minimize:
        return "MINIMIZE";
    case EscapeKeyAction::None:
        return "NONE";
    case EscapeKeyAction::Close:
        break;
    }
    // Reached for Close, and for a value outside the enum.
    return "CLOSE";
}

} // namespace

std::string PreferencesPath(const std::string& appDir) {
    return appDir + shared::PreferencesFileName;
}

void SetDefaultPreferences(Preferences& p) {
    p.AutoConvert = true;
    p.LocalDial = false;
    p.EscapeAction = EscapeKeyAction::Close;
}

namespace {

// The value line is read only after a known key. An unknown key therefore skips just itself, and
// its value line is tried as a key next. Of a repeated key, the last valid value stays.
void ApplyLines(shared::TextLineReader& reader, Preferences& p) {
    while (!reader.AtEnd()) {
        std::string key = shared::UpperAscii(reader.ReadLine());
        if (key == AutoConvertKey) {
            // Any value but YES turns this setting off, while the other two keep what they had
            // when the value is unknown.
            p.AutoConvert = shared::UpperAscii(reader.ReadLine()) == "YES";
        } else if (key == EscapeActionKey) {
            std::string value = shared::UpperAscii(reader.ReadLine());
            if (value == "CLOSE")
                p.EscapeAction = EscapeKeyAction::Close;
            else if (value == "MINIMIZE")
                p.EscapeAction = EscapeKeyAction::Minimize;
            else if (value == "NONE")
                p.EscapeAction = EscapeKeyAction::None;
        } else if (key == LocalDialKey) {
            std::string value = shared::UpperAscii(reader.ReadLine());
            if (value == "YES")
                p.LocalDial = true;
            else if (value == "NO")
                p.LocalDial = false;
        }
    }
}

} // namespace

void ApplyPreferencesText(const std::string& content, Preferences& p) {
    shared::TextLineReader reader(content);
    ApplyLines(reader, p);
}

std::string EncodePreferences(const Preferences& p) {
    return shared::JoinTextLines({AutoConvertKey, YesNo(p.AutoConvert), EscapeActionKey,
                                  EscapeActionText(p.EscapeAction), LocalDialKey,
                                  YesNo(p.LocalDial)});
}

void LoadPreferences(const std::string& path, Preferences& p, bool createMissing) {
    // Done before the file is looked at, so a key that the file lacks has its default and not the
    // value from before the load.
    SetDefaultPreferences(p);
    if (!platform::FileExists(path)) {
        if (createMissing)
            SavePreferences(path, p);
        return;
    }
    platform::OpenFile file(path, platform::OpenFile::Mode::Read);
    shared::TextLineReader reader = shared::TextLineReader::OfFile(file, shared::MaxTextLineLength);
    try {
        ApplyLines(reader, p);
    } catch (const shared::LineTooLong& e) {
        // Callers get one error type for the file, with its path in the message; settings from the
        // lines before the long one stay applied.
        throw platform::FileError(shared::ErrorKind::Corrupt,
                                  "Cannot read file \"" + path + "\": " + e.what());
    }
}

void SavePreferences(const std::string& path, const Preferences& p) {
    platform::ReplaceFile(path, EncodePreferences(p));
}

} // namespace prefs
