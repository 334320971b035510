// Parses arbitrary text as a date and as a time of day, through the text constructors, the
// assignments and the character-stream readers, and prints what came out. Nothing may crash or
// read outside the text.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/date.h"
#include "base/memory.h"
#include "base/timeofday.h"

namespace {

bool Quiet(const char*) {
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetWarningHook(Quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CL_Date date(text.c_str());
    CL_TimeOfDay time(text.c_str());
    for (short form = 0; form < 5; ++form)
        (void)date.PrintString(form);
    (void)time.PrintString(0);
    (void)time.PrintString(1);
    (void)date.AddMonths(static_cast<short>(size * 37)).Year();
    (void)date.NextWeekday(static_cast<short>(size % 9));
    std::istringstream in1(text), in2(text);
    date.FromStream(in1);
    time.FromStream(in2);
    (void)date.DayOfWeek();
    (void)time.Hour();
    return 0;
}
