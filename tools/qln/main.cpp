#include <cstdio>

int main() {
    std::fputs("qln: not built yet\n", stderr);
    return 2;
}
