/*
 * Writes per-channel diagnostic lines to standard error. The KOVA_TRACE comma-separated list is
 * parsed on the first check into a set of channel names plus an "all" flag, and each Trace call
 * formats its message only when its channel passes that check. ReloadTraceChannels parses the
 * variable again on demand.
 */
#include "platform/core/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace kova::pm {
namespace {

struct Channels {
    bool loaded = false;
    bool all = false;
    std::set<std::string> names;
};

Channels& channels() {
    static Channels* c = new Channels; // usable from any static destructor
    return *c;
}

// The loop runs while start <= size, so the piece after the last comma is read too. Empty pieces
// are skipped: "queue,,paint," gives {queue, paint}.
void Load() {
    Channels& c = channels();
    c.loaded = true;
    c.all = false;
    c.names.clear();
    const char* env = std::getenv("KOVA_TRACE");
    if (!env)
        return;
    std::string s(env);
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        std::string name = s.substr(start, end - start);
        if (name == "all")
            c.all = true;
        else if (!name.empty())
            c.names.insert(name);
        start = end + 1;
    }
}

} // namespace

bool TraceEnabled(const char* channel) {
    Channels& c = channels();
    if (!c.loaded)
        Load();
    if (c.all)
        return true;
    if (c.names.empty())
        return false;
    return channel && c.names.count(channel) != 0;
}

void Trace(const char* channel, const char* format, ...) {
    if (!TraceEnabled(channel))
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fprintf(stderr, "[%s] %s\n", channel, buffer);
}

void ReloadTraceChannels() {
    Load();
}

} // namespace kova::pm
