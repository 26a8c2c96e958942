// qln-sync: the part of qln that runs sync, with Qt Network and QtKeychain
// (parts.h).
#include "carddav/synccommand.h"
#include "commandline.h"

int main(int argc, char** argv) {
    return qln::Main(argc, argv, {{"sync", qln::RunSync}});
}
