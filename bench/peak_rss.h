#ifndef KOVA_BENCH_PEAK_RSS_H
#define KOVA_BENCH_PEAK_RSS_H

// The process's peak resident set (VmHWM) and other sizes in KB. Plain C library only: the
// reference programs written with another toolkit include it too.

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A size field of /proc/self/status ("VmHWM:", "VmRSS:") in KB, -1 when it cannot be read.
inline long StatusKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    const std::size_t n = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atol(line + n);
    if (f)
        std::fclose(f);
    return kb;
}

inline long PeakKb() {
    return StatusKb("VmHWM:");
}

#endif
