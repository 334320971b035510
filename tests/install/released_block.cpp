// Reads a block back after the installed library's operator delete released it. The release
// fills the block with 0x03 first, so that a dangling pointer sees the fill, not the old bytes.
// Built optimised, as the programs that use the installed library are.
#include "base/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

namespace {

// The block's address passes through a volatile copy: the optimiser cannot tell that the reads
// below are of the released block, so it can neither drop nor fold them.
volatile std::uintptr_t hidden = 0;

} // namespace

int main() {
    // A few hundred bytes: the freed chunk goes back to malloc's small-chunk lists, whose
    // bookkeeping writes only in front of the block and in its last bytes.
    constexpr std::size_t n = 320;
    constexpr std::size_t margin = 16;
    const long before = CurrentMemoryUsage();
    void* block = ::operator new(n);
    if (CurrentMemoryUsage() != before + static_cast<long>(n)) {
        std::printf("operator new is not the library's\n");
        return 1;
    }
    hidden = reinterpret_cast<std::uintptr_t>(block);
    auto* bytes = reinterpret_cast<volatile unsigned char*>(hidden);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = 0x5A;
    ::operator delete(block);

    // Nothing is allocated between the release and these reads.
    const auto* released = reinterpret_cast<const volatile unsigned char*>(hidden);
    std::size_t wrong = 0;
    for (std::size_t i = margin; i < n - margin; ++i)
        if (released[i] != 0x03)
            ++wrong;
    if (wrong != 0) {
        std::printf("%zu released bytes do not read 0x03\n", wrong);
        return 1;
    }
    std::printf("released blocks read 0x03\n");
    return 0;
}
