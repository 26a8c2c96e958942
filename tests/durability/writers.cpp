/*
 * Builds the table of file changes that the power-loss test runs and cuts short. Each entry pairs
 * the folder's starting files and the names that must change with a function that makes the change
 * in a folder it is given. That function joins folder and file name directly, so the folder path
 * has to end in a separator. The test counts a change as failed only when it throws, so the
 * helpers here turn quieter failures into exceptions. List changes go through a store built afresh
 * for each run.
 */
#include "durability/writers.h"

#include "catalogue/cataloguefile.h"
#include "platform/files.h"
#include "prefs/desktopentry.h"
#include "prefs/preffile.h"
#include "prefs/shortcuts.h"
#include "qln/commands.h"
#include "shared/browserstate.h"
#include "store/listformat.h"
#include "store/listingstore.h"
#include "support/listimage.h"

#include <stdexcept>

namespace durability {

namespace {

using testsupport::FolderImage;

// A failure the store only reports as a message would otherwise look like a change that finished.
struct NoMessages : store::StoreMessages {
    void ShowMessage(const std::string& text) override {
        throw std::runtime_error("store message: " + text);
    }
};

// A store on folder + "list.qln", counting what the file holds, as the
// program has it after opening the list.
void WithStore(const std::string& folder, const std::function<void(store::ListingStore&)>& f) {
    // The store is given references to both objects, so they are declared before it and destroyed
    // after it.
    shared::BrowserState state;
    NoMessages messages;
    store::ListingStore s(state, messages);
    s.CurrentListFile = folder + "list.qln";
    // A new state knows nothing of the file, so the count has to be set from its size before f
    // makes any change.
    state.ListingCount = static_cast<int32_t>(
        store::RecordCount(static_cast<int64_t>(platform::FileSize(s.CurrentListFile))));
    f(s);
}

std::string Plain(const std::string& name, const std::string& phone, uint8_t marker) {
    return store::BuildPlainRecord(testsupport::Listing(name, phone), marker);
}

// Five listings and a piece shorter than a record: one page of the disk, so
// that an in-place write of a record lies inside it.
std::string List() {
    return testsupport::ListImage({"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS"}, "partial");
}

// The same list with no run in its stored index.
std::string ListWithStaleIndex() {
    std::string bytes = List();
    // The encoded empty index must be exactly IndexSize bytes long, or replace would shift
    // everything behind it.
    bytes.replace(static_cast<std::size_t>(store::IndexOffset),
                  static_cast<std::size_t>(store::IndexSize),
                  store::EncodeLetterIndex(store::LetterIndex()));
    return bytes;
}

// The rows are out of order on purpose of coverage: against List(), BROWN falls between BAKER and
// CLARK, AARON before ADAMS and ZED after EVANS. The quoted address holds a line break, so its row
// spans two lines.
const char* const Csv = "name,type,phone,fax,address,website,email,notes\r\n"
                        "BROWN,,555 0101,,,,,\r\n"
                        "AARON,,,,\"1 Road\r\nTown\",,,\r\n"
                        "ZED,,,,,,,\r\n";

const std::string LinkName = prefs::ProgramShortcutName;
// Has to match the file name CreateShortcut writes, since the test looks the target up by it and
// fails if that file did not change.
const std::string EntryName = "ViradEved Quillon.desktop";

void Shortcut(const std::string& folder) {
    // CreateShortcut reports failure by its result, which the test would not see.
    if (!prefs::CreateShortcut(folder + LinkName, "/opt/quillon/Quillon.exe"))
        throw std::runtime_error("the shortcut was not made");
}

} // namespace

// The functions run after this one has returned, so those that use its locals capture them by
// value.
std::vector<Writer> Writers() {
    using Way = Writer::Way;
    const catalogue::ListCatalogue entries = {{"Home", "/lists/home.qln"},
                                              {"Work", "/lists/work.qln"}};
    prefs::Preferences defaults;
    prefs::Preferences changed;
    changed.AutoConvert = false;
    changed.EscapeAction = prefs::EscapeKeyAction::Minimize;
    changed.LocalDial = true;
    // This string shares its name with the namespace; catalogue:: below still finds the namespace,
    // because lookup before :: ignores variables.
    const std::string catalogue = shared::CatalogueFileName;
    const std::string pref = shared::PreferencesFileName;

    // A trailing false stops the test from making the change again on what the disk kept. The way
    // is spelled out before it even when it is Replaces.
    return {
        {"InsertListing",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) {
             WithStore(d, [](store::ListingStore& s) { s.InsertListing(Plain("BROWN", "1", 1)); });
         }},
        {"DeleteListing",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) {
             WithStore(d, [](store::ListingStore& s) {
                 store::SeenRecord seen;
                 // Reading first fills seen, which the delete then gets for the same index.
                 s.ReadListingName(1, &seen);
                 s.DeleteListing(1, &seen);
             });
         }},
        {"ReplaceListing",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) {
             WithStore(d, [](store::ListingStore& s) {
                 store::SeenRecord seen;
                 s.ReadListing(3, &seen);
                 // ABBOTT sorts before ADAMS, so the record at index 3, DAVIS counted from 0, also
                 // changes its place.
                 s.ReplaceListing(3, Plain("ABBOTT", "2", 2), &seen);
             });
         }},
        {"qln add",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) {
             qln::AddListing(d + "list.qln", {"CARTER", "", "555 0102"});
         }},
        {"qln delete",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) { qln::DeleteListing(d + "list.qln", "1"); }},
        {"qln import",
         {{"list.qln", List()}, {"rows.csv", Csv}},
         {"list.qln"},
         [](const std::string& d) { qln::ImportFile(d + "list.qln", d + "rows.csv"); }},
        {"RewriteListing, in place",
         {{"list.qln", List()}},
         {"list.qln"},
         [](const std::string& d) {
             WithStore(d, [](store::ListingStore& s) {
                 store::SeenRecord seen;
                 s.ReadListing(2, &seen);
                 // The name stays CLARK, so the order of the list holds and the record can be
                 // written where it lies.
                 s.RewriteListing(2, Plain("CLARK", "555 0199", 2), &seen);
             });
         },
         Way::InPlace},
        {"ReindexList of a stale index, in place",
         {{"list.qln", ListWithStaleIndex()}},
         {"list.qln"},
         [](const std::string& d) {
             // Capturing d by reference is enough here, as WithStore calls the function before it
             // returns.
             WithStore(d, [&](store::ListingStore& s) { s.ReindexList(d + "list.qln", 18); });
         },
         Way::InPlace},
        {"WriteCatalogue",
         {{catalogue, catalogue::EncodeCatalogue({entries[1]})}},
         {catalogue},
         [=](const std::string& d) { catalogue::WriteCatalogue(d + catalogue, entries); }},
        {"AppendCatalogueEntry",
         {{catalogue, catalogue::EncodeCatalogue(entries)}},
         {catalogue},
         [=](const std::string& d) {
             // \xE9 is one byte outside ASCII and not valid UTF-8 by itself, so the entry covers
             // such names and paths.
             catalogue::AppendCatalogueEntry(d + catalogue, "Caf\xE9", "/lists/caf\xE9.qln");
         }},
        {"SavePreferences",
         {{pref, prefs::EncodePreferences(defaults)}},
         {pref},
         [=](const std::string& d) { prefs::SavePreferences(d + pref, changed); }},
        {"LoadPreferences of a missing file",
         {},
         {pref},
         [=](const std::string& d) {
             prefs::Preferences p;
             // The folder starts empty and the load itself must create the file; the values read
             // into p are dropped.
             prefs::LoadPreferences(d + pref, p);
         },
         Way::Replaces,
         false},
        {"New Blank List (CreateNewFile)",
         {{catalogue, catalogue::EncodeCatalogue(entries)}},
         {"blank.qln"},
         [](const std::string& d) {
             // The catalogue beside it is not a target, so its bytes are not compared.
             platform::CreateNewFile(d + "blank.qln", store::BlankFileImage());
         },
         Way::CreatesNew,
         false},
        {"qln new",
         {},
         {"new.qln"},
         [](const std::string& d) { qln::NewList(d + "new.qln"); },
         Way::CreatesNew,
         false},
        {"the empty catalogue of the start-up (CreateNewFile)",
         {},
         {catalogue},
         [=](const std::string& d) { platform::CreateNewFile(d + catalogue, ""); },
         Way::CreatesNew,
         false},
        {"Install List (CopyFileReplacing)",
         {{"source.qln", List()}, {"installed.qln", store::BlankFileImage()}},
         {"installed.qln"},
         [](const std::string& d) {
             // The destination already holds a blank list, so a cut must leave either that or the
             // whole copy.
             platform::CopyFileReplacing(d + "source.qln", d + "installed.qln");
         }},
        {"CreateShortcut, new", {}, {LinkName, EntryName}, Shortcut, Way::Replaces, false},
        // The old entry is the program's own: one the user made stays.
        {"CreateShortcut over the old one",
         {{LinkName, "old link"},
          {EntryName, prefs::EncodeDesktopEntry("ViradEved Quillon", "/old/Quillon.exe", "/old/",
                                                prefs::ShortcutIconName)}},
         {LinkName, EntryName},
         Shortcut},
    };
}

} // namespace durability
