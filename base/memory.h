#ifndef KOVA_BASE_MEMORY_H
#define KOVA_BASE_MEMORY_H

// Memory services and diagnostics of the foundation layer.
//
// The library replaces the program's global operator new and operator delete: every block
// carries a bookkeeping record in front of it, so that the bytes in use and their peak are
// counted and blocks that were never freed can be listed by CL_MemoryLeakChecker.
// All diagnostics go through ReportWarning and ReportFatal, which hand the finished text to
// replaceable hooks.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>

/// Size of the record in front of every block. It holds the seven bookkeeping fields with their
/// native widths and is padded to a multiple of 16 so that blocks keep the platform's alignment.
constexpr std::size_t CL_BlockRecordSize = 48;

/// Value of the record's magic word while the block is live.
constexpr std::uint32_t CL_BlockMagic = 0xF9A42BB1u;

/// A report hook receives the finished message and answers whether the report is accepted: a
/// fatal hook that answers true ends the program with exit code 1.
typedef bool (*CL_ReportHook)(const char* message);

/// Formats like printf into at most 199 characters and passes the text to the warning hook.
bool ReportWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Formats like ReportWarning and passes the text to the fatal hook. If the hook answers true
/// the program exits with code 1; otherwise the result is false and the caller carries on.
bool ReportFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Install a hook and return the one installed before; a null hook installs nothing.
CL_ReportHook SetWarningHook(CL_ReportHook h);
/// As SetWarningHook, for the fatal hook.
CL_ReportHook SetFatalHook(CL_ReportHook h);

/// The hook installed in both places at start: "KOVA: " + message + newline on stderr; true.
bool CL_DefaultReportHook(const char* message);

/// Peak number of bytes handed out by operator new and not yet released.
long MaxMemoryUsed();
/// Number of bytes handed out by operator new and not yet released.
long CurrentMemoryUsage();

/// Traced allocation: the record keeps the source line and file (the text is not copied, so
/// pass a string literal). Returns null when memory runs out and the fatal hook declines.
void* operator new(std::size_t n, short line, const char* file) noexcept;
/// The array form of the traced allocation.
void* operator new[](std::size_t n, short line, const char* file) noexcept;
/// Releases a traced block; used when a constructor throws in a traced new.
void operator delete(void* p, short line, const char* file) noexcept;
/// The array form of the traced release.
void operator delete[](void* p, short line, const char* file) noexcept;

/// Allocates through the traced form with the current source position.
#define CL_TRACED_NEW new (static_cast<short>(__LINE__), __FILE__)

/// Lists, at its destruction, every block allocated since its construction that is still live.
/// A program that wants the report creates one early (a static object) so it runs at exit.
class CL_MemoryLeakChecker {
public:
    /// Marks the blocks allocated from now on; the report goes to s.
    explicit CL_MemoryLeakChecker(std::ostream& s);
    /// Writes the blocks allocated since construction and still live to the stream.
    ~CL_MemoryLeakChecker();

    CL_MemoryLeakChecker(const CL_MemoryLeakChecker&) = delete;
    CL_MemoryLeakChecker& operator=(const CL_MemoryLeakChecker&) = delete;

private:
    std::ostream& stream;
};

#endif
