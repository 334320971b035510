#ifndef KOVA_BENCH_PEAK_RSS_H
#define KOVA_BENCH_PEAK_RSS_H

// The process's peak resident set (VmHWM) in KB, -1 when it cannot be read. Plain C library
// only: the reference programs written with another toolkit include it too.

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long PeakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    if (f)
        std::fclose(f);
    return kb;
}

#endif
