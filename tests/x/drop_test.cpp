// Files dropped on the program through the X server, as from a file manager:
// a drag window of the test's (quillon_dragsource) drags a CSV file with the
// mouse, xdotool moves it over the main window and lets go, the program asks
// how many listings it adds, and Enter answers Yes.
#include "catalogue/cataloguefile.h"
#include "shared/constants.h"
#include "support/listimage.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "x/xsession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::ProgramOnX;
using testsupport::TempDir;
using testsupport::XServer;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class DropOnXTest : public testsupport::XSessionTest {};

TEST_F(DropOnXTest, AFileDroppedOnTheMainWindowIsImportedAfterTheQuestion) {
    TempDir app, home, files;
    std::filesystem::copy_file(QUILLON_EXE, app.File(shared::ProgramFileName));
    testsupport::WriteBytes(app.File("home.qln"), testsupport::ListImage({"ADAMS", "YOUNG"}));
    catalogue::WriteCatalogue(catalogue::CataloguePath(app.Path()),
                              {{"Home", app.File("home.qln")}});
    testsupport::WriteBytes(files.File("new.csv"),
                            "name,type,phone,fax,address,website,email,notes\r\n"
                            "Baker,,555-0101,,,,,\r\nCLARK,,,,,,,\r\n");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", home.Path()},
        {"XDG_CONFIG_HOME", home.File(".config")},
        {"XDG_DATA_HOME", home.File(".local/share")}};
    ProgramOnX program(app.File(shared::ProgramFileName), app.Path(), env);
    ASSERT_TRUE(program.Started());
    const std::string main = x().WaitForWindow("^ViradEved Quillon$");
    ASSERT_FALSE(main.empty());

    ProgramOnX source(QUILLON_DRAGSOURCE, files.Path(),
                      {{"QUILLON_DRAG_FILES", files.File("new.csv")}});
    ASSERT_TRUE(source.Started());
    const std::string from = x().WaitForWindow("^Drag Source$");
    ASSERT_FALSE(from.empty());
    Pause(300);

    // Pressed in the source, moved in steps onto the main window's name list
    // (as a hand moves it, so that both programs see the way), let go there.
    const XServer::Rect a = x().ClientArea(from);
    const XServer::Rect b = x().ClientArea(main);
    const int x0 = a.left + a.width / 2, y0 = a.top + a.height / 2;
    const int x1 = b.left + 200, y1 = b.top + 150;
    x().X({"xdotool", "mousemove", "--sync", std::to_string(x0), std::to_string(y0)});
    x().X({"xdotool", "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        Pause(60);
        x().X({"xdotool", "mousemove", std::to_string(x0 + (x1 - x0) * step / 10),
               std::to_string(y0 + (y1 - y0) * step / 10)});
    }
    Pause(300);
    x().X({"xdotool", "mouseup", "1"});

    const std::string question = x().WaitForWindow("^Are you sure\\?$");
    ASSERT_FALSE(question.empty()) << "the drop brought no question";
    // Nothing is added before the answer.
    EXPECT_EQ(testsupport::NamesOf(testsupport::ReadBytes(app.File("home.qln"))),
              (std::vector<std::string>{"ADAMS", "YOUNG"}));
    x().X({"xdotool", "windowactivate", "--sync", question});
    x().X({"xdotool", "key", "--window", question, "Return"});
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::NamesOf(testsupport::ReadBytes(app.File("home.qln"))) ==
               std::vector<std::string>{"ADAMS", "BAKER", "CLARK", "YOUNG"};
    }));
    EXPECT_TRUE(x().WaitUntilGone("^Are you sure\\?$"));
}

} // namespace
