// A change of a list made as the program makes it: the program's list session
// opens the list and adds one listing, as the window's Add does. For the tests
// that watch its system calls from outside the process.
//
//   quillon_sessionchange LIST NAME
//
// Exits 0 once the listing is added; 1, with the message on standard error,
// when it is not.
#include "session/listsession.h"
#include "shared/codepage.h"
#include "store/listformat.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

struct Messages : store::StoreMessages {
    bool shown = false;
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        shown = true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quillon_sessionchange LIST NAME\n", stderr);
        return 2;
    }
    shared::UseSystemCodePage();
    constexpr int32_t Rows = 18;
    Messages messages;
    session::ListSession session(messages);
    try {
        session.SetListFile(argv[1]);
        if (session.OpenList(Rows) != session::Opening::Opened) {
            std::fprintf(stderr, "no list at %s\n", argv[1]);
            return 1;
        }
        store::ListingFields fields;
        fields.values[store::Name] = argv[2];
        session.Add(store::BuildPlainRecord(fields, 1), Rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return messages.shown ? 1 : 0;
}
