// A program that takes the library's main(): it supplies only ApplicationMain, which must run
// with the application object made and with the library's operator new in place, and whose
// status (7) must become the program's.
#include "base/memory.h"
#include "base/string.h"
#include "ui/application.h"

#include <cstdio>

// The address sanitizer's runtime is part of the program and brings an operator new of its own,
// which a shared library's cannot displace; the count is checked only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerOwnsNew = true;
#elif defined(__has_feature)
constexpr bool SanitizerOwnsNew = __has_feature(address_sanitizer);
#else
constexpr bool SanitizerOwnsNew = false;
#endif

int ApplicationMain(UI_Application& app, int, char*[]) {
    if (UI_Application::Instance() != &app)
        return 1;
    const long before = CurrentMemoryUsage();
    auto* text = new CL_String("outside");
    const bool counted = CurrentMemoryUsage() > before;
    delete text;
    if (!SanitizerOwnsNew && (!counted || CurrentMemoryUsage() != before)) {
        std::printf("the program's operator new is not the library's\n");
        return 1;
    }
    std::printf("ApplicationMain ran in %s\n", app.ProgramName().Text());
    return 7;
}
