// qln: the command-line tool for list files.
#include "commandline.h"

int main(int argc, char** argv) {
    return qln::Main(argc, argv);
}
