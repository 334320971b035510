// A program that knows KOVA only through its installed headers and libraries.
#include "base/base.h"

#include <cstdio>
#include <cstring>

int main() {
    if (std::strcmp(KOVA_Version(), "") == 0)
        return 1;
    std::printf("outside program built against KOVA %s\n", KOVA_Version());
    return 0;
}
