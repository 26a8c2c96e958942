// qln-print: the part of qln that runs print, with Qt Gui (parts.h).
#include "commandline.h"
#include "print/directory.h"

int main(int argc, char** argv) {
    return qln::Main(argc, argv, {{"print", qln::RunPrint}});
}
