/*
 * Checks how the settings file is located, read, created and written, using real files in a
 * temporary folder that each test gets afresh. A load first resets the settings to the defaults
 * and then applies recognised key and value lines over them, so tests start from settings unlike
 * the defaults to show the reset. Saves are compared byte by byte with the expected text and read
 * back through a load. Injected failures and a memory limit then show that a failed save leaves
 * the old bytes in place, and that neither file size nor an endless line decides the memory used.
 */
#include "prefs/preffile.h"

#include "platform/files.h"
#include "shared/textfile.h"
#include "support/filefaults.h"
#include "support/limitedmemory.h"
#include "support/referencefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

using prefs::EscapeKeyAction;
using prefs::Preferences;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const std::string DefaultFile =
    "AUTO-CONVERT\r\nYES\r\nESCAPEACTION\r\nCLOSE\r\nLOCAL DIAL\r\nNO\r\n";

// Settings unlike the defaults, so that a load shows that it reset them first.
Preferences Scrambled() {
    // The values go by position: auto-convert, escape action, local dial. The defaults are true,
    // Close and false, so all three differ here.
    return Preferences{false, EscapeKeyAction::None, true};
}

class PrefFile : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a failure step still armed does not reach the
    // next test.
    void TearDown() override { testsupport::ResetSteps(); }
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string path = prefs::PreferencesPath(dir.Path());
};

// The reference Pref.dat of tests/data, every setting away from its
// default: it loads as those settings, and they save as its bytes.
TEST_F(PrefFile, TheReferenceFileLoadsAndSavesAsItsLines) {
    const std::string reference = ReadBytes(testsupport::ReferencePath("Pref.dat"));
    WriteBytes(path, reference);
    Preferences p;
    prefs::LoadPreferences(path, p);
    EXPECT_EQ(p, (Preferences{false, EscapeKeyAction::Minimize, true}));
    // Puts other bytes in place first; otherwise a save that wrote nothing would still find the
    // reference there and pass.
    WriteBytes(path, DefaultFile);
    prefs::SavePreferences(path, p);
    EXPECT_EQ(ReadBytes(path), reference);
}

TEST_F(PrefFile, LoadAppliesTheFileOverTheDefaults) {
    const Preferences defaults;
    struct Case {
        const char* what;
        std::string content;
        Preferences expected;
    };
    // Auto-convert differs from the other two keys: any value but YES, even a missing one, turns
    // it off, while an unknown value for the others changes nothing. In the case where a key takes
    // the next line, LOCAL DIAL is used up as the value of AUTO-CONVERT, giving false, and the YES
    // left over matches no key. The literal after \x1A is split because the E that follows would
    // otherwise be read as another hex digit.
    const Case cases[] = {
        {"empty file", "", defaults},
        {"all three set",
         "AUTO-CONVERT\r\nNO\r\nESCAPEACTION\r\nMINIMIZE\r\nLOCAL DIAL\r\nYES\r\n",
         {false, EscapeKeyAction::Minimize, true}},
        {"lower case keys and values",
         "auto-convert\r\nno\r\nescapeaction\r\nnone\r\nlocal dial\r\nyes\r\n",
         {false, EscapeKeyAction::None, true}},
        {"auto-convert Y", "AUTO-CONVERT\r\nY\r\n", {false, EscapeKeyAction::Close, false}},
        {"auto-convert empty value",
         "AUTO-CONVERT\r\n\r\n",
         {false, EscapeKeyAction::Close, false}},
        {"auto-convert without value", "AUTO-CONVERT\r\n", {false, EscapeKeyAction::Close, false}},
        {"auto-convert without value or CR",
         "AUTO-CONVERT",
         {false, EscapeKeyAction::Close, false}},
        {"escape action NONE", "ESCAPEACTION\r\nNONE\r\n", {true, EscapeKeyAction::None, false}},
        {"unknown values keep the defaults", "ESCAPEACTION\r\nQUIT\r\nLOCAL DIAL\r\nMAYBE\r\n",
         defaults},
        {"only local dial", "LOCAL DIAL\r\nYES\r\n", {true, EscapeKeyAction::Close, true}},
        {"the last recognised value wins",
         "ESCAPEACTION\r\nMINIMIZE\r\nESCAPEACTION\r\nQUIT\r\nLOCAL DIAL\r\nYES\r\nLOCAL "
         "DIAL\r\nNO\r\n",
         {true, EscapeKeyAction::Minimize, false}},
        {"a trailing space matches nothing", "AUTO-CONVERT \r\nNO\r\nLOCAL DIAL\r\nYES \r\n",
         defaults},
        {"a leading space matches nothing", " ESCAPEACTION\r\nNONE\r\n", defaults},
        {"other lines are skipped",
         "junk\r\n\r\nLOCAL DIAL\r\nyEs",
         {true, EscapeKeyAction::Close, true}},
        {"a key takes the next line as its value",
         "AUTO-CONVERT\r\nLOCAL DIAL\r\nYES\r\n",
         {false, EscapeKeyAction::Close, false}},
        {"LF alone does not end a line", "LOCAL DIAL\nYES\n", defaults},
        {"CR alone ends a line", "LOCAL DIAL\rYES\r", {true, EscapeKeyAction::Close, true}},
        {"0x1A ends the file",
         "LOCAL DIAL\r\nYES\r\n\x1A"
         "ESCAPEACTION\r\nNONE\r\n",
         {true, EscapeKeyAction::Close, true}},
        {"only a..z change case", "ESCAPEACTION\r\nNON\xC9\r\n", defaults},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.content);
        Preferences p = Scrambled();
        prefs::LoadPreferences(path, p);
        EXPECT_EQ(p, c.expected) << c.what;
        EXPECT_EQ(ReadBytes(path), c.content) << c.what << ": a load does not write";
    }
}

TEST_F(PrefFile, MissingFileIsCreatedWithTheDefaults) {
    EXPECT_EQ(prefs::PreferencesPath("/opt/q/"), "/opt/q/Pref.dat");
    Preferences p = Scrambled();
    prefs::LoadPreferences(path, p);
    EXPECT_EQ(p, Preferences{});
    EXPECT_EQ(ReadBytes(path), DefaultFile);
    // Six lines with their CR LF: 14 + 5 + 14 + 7 + 12 + 4 = 56 bytes.
    EXPECT_EQ(platform::FileSize(path), 56u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Pref.dat"});

    Preferences q = Scrambled();
    prefs::SetDefaultPreferences(q);
    EXPECT_EQ(q, Preferences{});
}

TEST_F(PrefFile, SaveWritesTheSixLinesAndLoadsBack) {
    EXPECT_EQ(prefs::EncodePreferences(Preferences{}), DefaultFile);
    EXPECT_EQ(prefs::EncodePreferences({false, EscapeKeyAction::Minimize, true}),
              "AUTO-CONVERT\r\nNO\r\nESCAPEACTION\r\nMINIMIZE\r\nLOCAL DIAL\r\nYES\r\n");
    // All 2 x 3 x 2 = 12 combinations, each saved over the one before.
    for (bool autoConvert : {false, true})
        for (EscapeKeyAction action :
             {EscapeKeyAction::Close, EscapeKeyAction::Minimize, EscapeKeyAction::None})
            for (bool localDial : {false, true}) {
                const Preferences saved{autoConvert, action, localDial};
                prefs::SavePreferences(path, saved);
                Preferences loaded;
                prefs::LoadPreferences(path, loaded);
                EXPECT_EQ(loaded, saved) << prefs::EncodePreferences(saved);
            }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Pref.dat"});
}

TEST_F(PrefFile, FailedSaveLeavesTheOldFile) {
    const std::string old = "LOCAL DIAL\r\nYES\r\n";
    WriteBytes(path, old);
    int step = 1;
    // Fails the first step of a save, then the second, and so on, until a save gets through; step
    // then stands one past the last failure.
    for (;; ++step) {
        // Ends the loop should saves go on failing whatever the step.
        ASSERT_LT(step, 100);
        testsupport::FailAtStep(step);
        try {
            prefs::SavePreferences(path, Preferences{});
        } catch (const platform::FileError&) {
            EXPECT_EQ(ReadBytes(path), old) << "step " << step;
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Pref.dat"}) << "step " << step;
            continue;
        }
        break;
    }
    EXPECT_GT(step, 1) << "no step failed";
    // The step armed last may still be pending after the save that succeeded, so it is cleared
    // before more file work.
    testsupport::ResetSteps();
    EXPECT_EQ(ReadBytes(path), DefaultFile);

    // A file its owner may not write is read but not replaced.
    WriteBytes(path, old);
    ::chmod(path.c_str(), 0444);
    // Renaming a new file over this one would need write permission on the folder only, so the
    // file's own mode has to be what refuses the save.
    EXPECT_THROW(prefs::SavePreferences(path, Preferences{}), platform::FileError);
    EXPECT_EQ(ReadBytes(path), old);
    Preferences p;
    prefs::LoadPreferences(path, p);
    EXPECT_TRUE(p.LocalDial);
}

TEST_F(PrefFile, LoadThatCannotCreateTheFileThrowsAndKeepsTheDefaults) {
    // A folder of that name stands in the way, so the path can be neither read nor created as a
    // file.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    Preferences p = Scrambled();
    EXPECT_THROW(prefs::LoadPreferences(path, p), platform::FileError);
    // The reset comes before the failure, so the caller is left with usable defaults rather than
    // the scrambled values.
    EXPECT_EQ(p, Preferences{});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Pref.dat"});
}

// The file is read line by line: its size does not decide the memory a load
// takes. A hole of zeros is one endless line, refused at the bound.
TEST_F(PrefFile, LargeAndSparseFilesAreReadInBoundedMemory) {
    // 16 MiB, against a file of 64 blocks of at least 1 MiB each: holding the whole file would
    // break the limit.
    const std::size_t extra = 16u << 20;
    const std::string junk = std::string(100, 'j') + "\r\n";
    {
        std::string block;
        while (block.size() < (1u << 20))
            block += junk;
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out << block;
        out << "LOCAL DIAL\r\nYES\r\n";
    }
    // Throws so that a wrong result shows up as its message instead of "ok".
    auto localDialIsRead = [this] {
        Preferences p;
        prefs::LoadPreferences(path, p);
        if (!p.LocalDial)
            throw std::runtime_error("LOCAL DIAL was not read");
    };
    EXPECT_EQ(testsupport::RunInLimitedMemory(localDialIsRead, extra), "ok");

    // The 0x1A ends the text before the hole, so the zeros are never taken as a line.
    testsupport::MakeSparseFile(path, "LOCAL DIAL\r\nYES\r\n\x1A", 3ull << 30);
    EXPECT_EQ(testsupport::RunInLimitedMemory(localDialIsRead, extra), "ok");

    testsupport::MakeSparseFile(path, "LOCAL DIAL\r\nYES\r\n", 3ull << 30);
    EXPECT_EQ(testsupport::RunInLimitedMemory(localDialIsRead, extra),
              "Cannot read file \"" + path + "\": line 3 is longer than 4095 bytes");
}

TEST_F(PrefFile, ALineLongerThanTheBoundIsRefusedAndKeepsWhatCameBefore) {
    const std::size_t bound = shared::MaxTextLineLength;
    WriteBytes(path,
               "LOCAL DIAL\r\nYES\r\n" + std::string(bound, 'x') + "\r\nAUTO-CONVERT\r\nNO\r\n");
    Preferences p = Scrambled();
    prefs::LoadPreferences(path, p);
    // A line of exactly the bound, its CR LF not counted, is skipped like any unknown line, and
    // the AUTO-CONVERT after it still applies.
    EXPECT_EQ(p, (Preferences{false, EscapeKeyAction::Close, true}));

    WriteBytes(path, "LOCAL DIAL\r\nYES\r\n" + std::string(bound + 1, 'x') +
                         "\r\nAUTO-CONVERT\r\nNO\r\n");
    p = Scrambled();
    try {
        prefs::LoadPreferences(path, p);
        FAIL() << "a line of " << bound + 1 << " bytes was taken";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot read file \"" + path + "\": line 3 is longer than 4095 bytes");
        EXPECT_EQ(e.Kind(), shared::ErrorKind::Corrupt);
    }
    // Settings are applied as their lines are read: LOCAL DIAL, ahead of the long line, took
    // effect, while AUTO-CONVERT, behind it, was not reached and keeps its default.
    EXPECT_EQ(p, (Preferences{true, EscapeKeyAction::Close, true}));
}

} // namespace
