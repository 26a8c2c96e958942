// Writes the pieces of the fuzzers' seed inputs that qln cannot make, with
// the project's own writers (scripts/fuzz-corpus.sh puts them together):
//   catalogue OUT [NAME LOCATION]...       ListDefs.dat by the catalogue writer
//   prefs OUT AUTO-CONVERT ESCAPE LOCAL    Pref.dat by the preferences writer
//                                          (YES|NO, CLOSE|MINIMIZE|NONE, YES|NO)
//   plain OUT NAME [TYPE PHONE ...]        the 382-byte plain record that Add builds
//   request OUT KIND MESSAGE WPARAM LPARAM a window-list request (KIND 1..4)
//   value OUT VALUE                        the answer to a message
//   title OUT TITLE                        the answer to a title request
// Texts are taken as bytes of the code page, as the files hold them.
#include "catalogue/cataloguefile.h"
#include "platform/files.h"
#include "platform/windows/windowprotocol.h"
#include "prefs/preffile.h"
#include "store/listformat.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

namespace protocol = platform::windows::protocol;

[[noreturn]] void Usage() {
    std::fputs("usage: quillon_fuzz_seed catalogue|prefs|plain|request|value|title OUT ...\n",
               stderr);
    std::exit(2);
}

prefs::EscapeKeyAction EscapeOf(const std::string& s) {
    if (s == "MINIMIZE")
        return prefs::EscapeKeyAction::Minimize;
    if (s == "NONE")
        return prefs::EscapeKeyAction::None;
    return prefs::EscapeKeyAction::Close;
}

int Run(const std::string& what, const std::string& out, const std::vector<std::string>& args) {
    if (what == "catalogue") {
        if (args.size() % 2 != 0)
            Usage();
        catalogue::ListCatalogue entries;
        for (std::size_t k = 0; k < args.size(); k += 2)
            entries.push_back({args[k], args[k + 1]});
        catalogue::WriteCatalogue(out, entries);
    } else if (what == "prefs") {
        if (args.size() != 3)
            Usage();
        prefs::Preferences p;
        p.AutoConvert = args[0] == "YES";
        p.EscapeAction = EscapeOf(args[1]);
        p.LocalDial = args[2] == "YES";
        prefs::SavePreferences(out, p);
    } else if (what == "plain") {
        if (args.empty() || args.size() > store::FieldCount)
            Usage();
        store::ListingFields fields;
        for (std::size_t f = 0; f < args.size(); ++f)
            fields.values[f] = args[f];
        platform::ReplaceFile(out, store::BuildPlainRecord(fields, 1));
    } else if (what == "request") {
        if (args.size() != 4)
            Usage();
        protocol::Request r;
        r.kind = static_cast<protocol::Kind>(std::stoul(args[0]));
        r.message = static_cast<uint32_t>(std::stoul(args[1]));
        r.wparam = std::stoll(args[2]);
        r.lparam = std::stoll(args[3]);
        platform::ReplaceFile(out, protocol::EncodeRequest(r));
    } else if (what == "value") {
        if (args.size() != 1)
            Usage();
        platform::ReplaceFile(out, protocol::EncodeValueAnswer(std::stoi(args[0])));
    } else if (what == "title") {
        if (args.size() != 1)
            Usage();
        platform::ReplaceFile(out, protocol::EncodeTitleAnswer(args[0]));
    } else {
        Usage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        Usage();
    try {
        return Run(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillon_fuzz_seed: %s\n", e.what());
        return 1;
    }
}
