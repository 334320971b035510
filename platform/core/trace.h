#ifndef KOVA_PLATFORM_CORE_TRACE_H
#define KOVA_PLATFORM_CORE_TRACE_H

// Diagnostic output per channel on standard error, switched on by KOVA_TRACE=channel,... (for
// example queue, input, paint, fonts; "all" switches on every channel). Any module may trace on
// a channel of its own name.

namespace kova::pm {

// True when the channel was named in KOVA_TRACE (read once, at the first question).
bool TraceEnabled(const char* channel);

// Writes "[channel] text\n" to standard error when the channel is on.
void Trace(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Re-reads KOVA_TRACE (tests change the environment).
void ReloadTraceChannels();

} // namespace kova::pm

#endif
