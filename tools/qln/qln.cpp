// qln: the command-line tool for list files.
#include "carddav/synccommand.h"
#include "commandline.h"
#include "print/directory.h"

int main(int argc, char** argv) {
    return qln::Main(argc, argv, {{"print", qln::RunPrint}, {"sync", qln::RunSync}});
}
