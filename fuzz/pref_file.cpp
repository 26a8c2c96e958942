// The preferences' reader against the rules of Pref.dat: the settings that
// any content gives, read from memory and from a file as a stream of bounded
// lines, and a save that reads back as the settings saved.
//
// Input: the first settings (bit 0 auto-convert, bits 1-2 the Escape
// action, bit 3 local dial), then the content of the file.
#include "support/check.h"
#include "support/textlines.h"

#include "platform/files.h"
#include "prefs/preffile.h"
#include "shared/textfile.h"
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace {

using prefs::EscapeKeyAction;
using prefs::Preferences;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The settings of the lines after p's: a key line, upper-cased and compared
// whole, takes the line after it as its value; unknown lines are passed
// over. Returns false when the lines run out where a value was due and
// complete is false (the reader stopped there).
bool Apply(const std::vector<std::string>& lines, bool complete, Preferences& p) {
    std::size_t k = 0;
    auto value = [&](std::string& v) {
        if (k < lines.size()) {
            v = Upper(lines[k++]);
            return true;
        }
        v.clear();
        return complete;
    };
    while (k < lines.size()) {
        const std::string key = Upper(lines[k++]);
        std::string v;
        if (key == "AUTO-CONVERT") {
            if (!value(v))
                return false;
            p.AutoConvert = v == "YES";
        } else if (key == "ESCAPEACTION") {
            if (!value(v))
                return false;
            if (v == "CLOSE")
                p.EscapeAction = EscapeKeyAction::Close;
            else if (v == "MINIMIZE")
                p.EscapeAction = EscapeKeyAction::Minimize;
            else if (v == "NONE")
                p.EscapeAction = EscapeKeyAction::None;
        } else if (key == "LOCAL DIAL") {
            if (!value(v))
                return false;
            if (v == "YES")
                p.LocalDial = true;
            else if (v == "NO")
                p.LocalDial = false;
        }
    }
    return true;
}

Preferences Defaults() {
    Preferences p;
    prefs::SetDefaultPreferences(p);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Preferences first;
    first.AutoConvert = data[0] & 1;
    first.EscapeAction = static_cast<EscapeKeyAction>((data[0] >> 1) % 3);
    first.LocalDial = data[0] & 8;
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> lines = fuzz::LinesOf(content);

    Preferences expected = first;
    Apply(lines, true, expected);
    Preferences inMemory = first;
    prefs::ApplyPreferencesText(content, inMemory);
    FUZZ_CHECK(inMemory == expected);

    // From the file: the defaults, then the lines up to the first one longer
    // than the bound, where the reader fails.
    static const testsupport::TempDir folder;
    const std::string path = prefs::PreferencesPath(folder.Path());
    testsupport::WriteBytes(path, content);
    std::size_t kept = 0;
    while (kept < lines.size() && lines[kept].size() <= shared::MaxTextLineLength)
        ++kept;
    Preferences fromFile = first;
    bool failed = false;
    try {
        prefs::LoadPreferences(path, fromFile);
    } catch (const platform::FileError&) {
        failed = true;
    }
    FUZZ_CHECK(failed == (kept < lines.size()));
    Preferences wanted = Defaults();
    Apply(std::vector<std::string>(lines.begin(), lines.begin() + kept), !failed, wanted);
    FUZZ_CHECK(fromFile == wanted);
    FUZZ_CHECK(testsupport::ReadBytes(path) == content);

    // Saved and read back.
    prefs::SavePreferences(path, expected);
    Preferences back = first;
    prefs::LoadPreferences(path, back);
    FUZZ_CHECK(back == expected);
    FUZZ_CHECK(folder.Entries() == std::vector<std::string>{"Pref.dat"});
    return 0;
}
