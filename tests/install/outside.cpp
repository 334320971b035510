// A program that knows KOVA only through its installed headers and libraries.
#include "base/base.h"
#include "platform/pm.h"
#include "ui/geometry.h"

#include <cstdio>
#include <unistd.h>

int main() {
    CL_String text;
    text.AssignWithFormat("KOVA %s", KOVA_Version());
    PIB* pib = nullptr;
    if (DosGetInfoBlocks(nullptr, &pib) != NO_ERROR || pib == nullptr ||
        pib->pib_ulpid != static_cast<ULONG>(getpid()))
        return 1;
    const UI_Rectangle r(10, 20, 30, 40);
    if (r.Width() != 30 || r.Height() != 40)
        return 1;
    std::printf("outside program built against %s\n", text.Text());
    return 0;
}
