#include "base/memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

// The allocator's state is plain data with constant initialisers: operator new runs during
// static initialisation, before any constructor of this file could.

namespace {

struct BlockRecord {
    std::uint32_t magic;
    std::uint32_t serial;
    std::uintptr_t older; // encoded, see Encode
    std::uintptr_t newer; // encoded, see Encode
    const char* file;
    std::int32_t line;
    std::size_t size;
};
static_assert(sizeof(BlockRecord) <= CL_BlockRecordSize);
static_assert(CL_BlockRecordSize % 16 == 0);

// Under the leak sanitizer the live list must not make every block reachable from a global,
// or no leak would ever be reported; its links are then stored as non-canonical addresses.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uintptr_t LinkMask = std::uintptr_t(0xA5A5) << 48;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr std::uintptr_t LinkMask = std::uintptr_t(0xA5A5) << 48;
#else
constexpr std::uintptr_t LinkMask = 0;
#endif
#else
constexpr std::uintptr_t LinkMask = 0;
#endif

std::uintptr_t Encode(BlockRecord* r) {
    return r == nullptr ? 0 : (reinterpret_cast<std::uintptr_t>(r) ^ LinkMask);
}
BlockRecord* Decode(std::uintptr_t v) {
    return v == 0 ? nullptr : reinterpret_cast<BlockRecord*>(v ^ LinkMask);
}

std::uint32_t allocationCounter = 0;
long bytesInUse = 0;
long peakBytes = 0;
std::uintptr_t oldest = 0;
std::uintptr_t newest = 0;
std::uint32_t leakMark = 0;
// No operation turns the check on; it is kept for debugging sessions.
short corruptionCheck = 0;
CL_ReportHook warningHook = CL_DefaultReportHook;
CL_ReportHook fatalHook = CL_DefaultReportHook;

const char* const NoFile = "";

// Distance from the start of the heap allocation to the block handed out.
std::size_t HeaderSize(std::size_t align) {
    if (align <= alignof(std::max_align_t))
        return CL_BlockRecordSize;
    return (CL_BlockRecordSize + align - 1) / align * align;
}

BlockRecord* RecordOf(void* p) {
    return reinterpret_cast<BlockRecord*>(static_cast<char*>(p) - CL_BlockRecordSize);
}

// A request for 0 bytes gets a block of its own too: a new-expression may neither receive null
// from the plain form nor two equal pointers; such a block adds nothing to the byte counts.
void* Allocate(std::size_t n, short line, const char* file, std::size_t align) {
    const std::size_t header = HeaderSize(align);
    char* raw = nullptr;
    if (n <= SIZE_MAX - header - align) {
        if (align <= alignof(std::max_align_t))
            raw = static_cast<char*>(std::malloc(header + n));
        else
            raw = static_cast<char*>(
                std::aligned_alloc(align, (header + n + align - 1) / align * align));
    }
    if (raw == nullptr) {
        ReportFatal("KOVA base: allocating %zu bytes: no memory!", n);
        return nullptr;
    }
    bytesInUse += static_cast<long>(n);
    if (bytesInUse > peakBytes)
        peakBytes = bytesInUse;

    BlockRecord* r = reinterpret_cast<BlockRecord*>(raw + header - CL_BlockRecordSize);
    r->magic = CL_BlockMagic;
    r->serial = allocationCounter++;
    r->file = file != nullptr ? file : NoFile;
    r->line = line;
    r->size = n;
    char* block = raw + header;
    std::memset(block, 0x02, n);

    r->newer = 0;
    r->older = newest;
    if (newest != 0)
        Decode(newest)->newer = Encode(r);
    else
        oldest = Encode(r);
    newest = Encode(r);
    return block;
}

// A block is on the live list unless a leak report detached it (both links cleared and not
// the list's only member).
bool OnLiveList(BlockRecord* r) {
    const std::uintptr_t self = Encode(r);
    return r->older != 0 || r->newer != 0 || oldest == self;
}

// Fills a block about to be freed, so that a dangling pointer reads 0x03 rather than the old
// bytes. The block is freed right after, so the optimiser takes a plain fill for a dead store
// and drops it; the empty asm that may read the memory keeps it.
void FillReleased(char* raw, std::size_t n) {
    std::memset(raw, 0x03, n);
    asm volatile("" : : "r"(raw) : "memory");
}

void Release(void* p, std::size_t align) {
    if (p == nullptr)
        return;
    BlockRecord* r = RecordOf(p);
    if (corruptionCheck != 0 && r->magic != CL_BlockMagic)
        ReportWarning("KOVA op delete (%8lx): memory corrupted",
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
    bytesInUse -= static_cast<long>(r->size);
    const std::size_t header = HeaderSize(align);
    char* raw = static_cast<char*>(p) - header;
    if (OnLiveList(r)) {
        BlockRecord* older = Decode(r->older);
        BlockRecord* newer = Decode(r->newer);
        if (older != nullptr)
            older->newer = r->newer;
        else
            oldest = r->newer;
        if (newer != nullptr)
            newer->older = r->older;
        else
            newest = r->older;
        FillReleased(raw, header + r->size);
    }
    std::free(raw);
    ++allocationCounter;
}

[[noreturn]] void OutOfMemory() {
    throw std::bad_alloc();
}

// A growable text in raw heap memory, so that writing the leak report allocates nothing
// through operator new while the live list is being walked.
class RawText {
public:
    ~RawText() { std::free(text); }
    bool Append(const char* s, std::size_t n) {
        if (length + n + 1 > capacity) {
            std::size_t wanted = (length + n + 1) * 2;
            char* grown = static_cast<char*>(std::realloc(text, wanted));
            if (grown == nullptr)
                return false;
            text = grown;
            capacity = wanted;
        }
        std::memcpy(text + length, s, n);
        length += n;
        text[length] = '\0';
        return true;
    }
    const char* Text() const { return text; }
    std::size_t Length() const { return length; }

private:
    char* text = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
};

} // namespace

bool CL_DefaultReportHook(const char* message) {
    std::fprintf(stderr, "KOVA: %s\n", message != nullptr ? message : "");
    std::fflush(stderr);
    return true;
}

static void Format(char (&text)[200], const char* fmt, va_list args) {
    text[0] = '\0';
    if (fmt != nullptr)
        std::vsnprintf(text, sizeof text, fmt, args);
}

bool ReportWarning(const char* fmt, ...) {
    char text[200];
    va_list args;
    va_start(args, fmt);
    Format(text, fmt, args);
    va_end(args);
    return warningHook(text);
}

bool ReportFatal(const char* fmt, ...) {
    char text[200];
    va_list args;
    va_start(args, fmt);
    Format(text, fmt, args);
    va_end(args);
    if (fatalHook(text))
        std::exit(1);
    return false;
}

CL_ReportHook SetWarningHook(CL_ReportHook h) {
    CL_ReportHook old = warningHook;
    if (h != nullptr)
        warningHook = h;
    return old;
}

CL_ReportHook SetFatalHook(CL_ReportHook h) {
    CL_ReportHook old = fatalHook;
    if (h != nullptr)
        fatalHook = h;
    return old;
}

long MaxMemoryUsed() {
    return peakBytes;
}
long CurrentMemoryUsage() {
    return bytesInUse;
}

CL_MemoryLeakChecker::CL_MemoryLeakChecker(std::ostream& s) : stream(s) {
    leakMark = allocationCounter;
}

CL_MemoryLeakChecker::~CL_MemoryLeakChecker() {
    if (stream.fail() || oldest == 0)
        return;
    RawText report;
    bool any = false;
    for (BlockRecord* r = Decode(oldest); r != nullptr; r = Decode(r->newer)) {
        if (r->serial < leakMark)
            continue;
        if (!any) {
            static const char header[] = "\n\n\nCL_MemoryLeakChecker: Memory leaks:\n"
                                         "-----------------------------------\n";
            report.Append(header, sizeof header - 1);
            any = true;
        }
        char line[600];
        int n =
            std::snprintf(line, sizeof line, "Time: %lu Address: 0x%lx Size: %zu bytes",
                          static_cast<unsigned long>(r->serial),
                          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(r)), r->size);
        if (r->line != 0)
            n +=
                std::snprintf(line + n, sizeof line - n, " line %d File: %.400s", r->line, r->file);
        n += std::snprintf(line + n, sizeof line - n, "\n");
        report.Append(line, static_cast<std::size_t>(n));
    }
    // Detach every block: releasing one later must not follow links into other blocks.
    for (BlockRecord* r = Decode(oldest); r != nullptr;) {
        BlockRecord* next = Decode(r->newer);
        r->older = 0;
        r->newer = 0;
        r = next;
    }
    oldest = 0;
    newest = 0;
    if (report.Length() == 0)
        return;
    // One flush per block line, as a report that is cut short by a crash still shows its lines.
    const char* text = report.Text();
    const char* end = text + report.Length();
    const char* firstLine = std::strstr(text, "Time: ");
    stream.write(text, firstLine - text);
    for (const char* p = firstLine; p < end;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* stop = nl != nullptr ? nl + 1 : end;
        stream.write(p, stop - p);
        stream.flush();
        p = stop;
    }
}

// The replaced global allocation functions.

void* operator new(std::size_t n) {
    void* p = Allocate(n, 0, nullptr, 0);
    if (p == nullptr)
        OutOfMemory();
    return p;
}

void* operator new[](std::size_t n) {
    void* p = Allocate(n, 0, nullptr, 0);
    if (p == nullptr)
        OutOfMemory();
    return p;
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n, 0, nullptr, 0);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n, 0, nullptr, 0);
}

void* operator new(std::size_t n, std::align_val_t a) {
    void* p = Allocate(n, 0, nullptr, static_cast<std::size_t>(a));
    if (p == nullptr)
        OutOfMemory();
    return p;
}

void* operator new[](std::size_t n, std::align_val_t a) {
    void* p = Allocate(n, 0, nullptr, static_cast<std::size_t>(a));
    if (p == nullptr)
        OutOfMemory();
    return p;
}

void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, 0, nullptr, static_cast<std::size_t>(a));
}

void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, 0, nullptr, static_cast<std::size_t>(a));
}

void* operator new(std::size_t n, short line, const char* file) noexcept {
    return Allocate(n, line, file, 0);
}

void* operator new[](std::size_t n, short line, const char* file) noexcept {
    return Allocate(n, line, file, 0);
}

void operator delete(void* p) noexcept {
    Release(p, 0);
}
void operator delete[](void* p) noexcept {
    Release(p, 0);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p, 0);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p, 0);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p, 0);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p, 0);
}
void operator delete(void* p, std::align_val_t a) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    Release(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, short, const char*) noexcept {
    Release(p, 0);
}
void operator delete[](void* p, short, const char*) noexcept {
    Release(p, 0);
}
