// A box is many short rows: calling the C library's fill once per row costs a call, its size
// dispatch and its register spills each time, more than the stores of a 64-pixel row. One loop
// storing whole vector registers fills every row; the widest stores the processor offers are
// chosen once, at the first fill.

#include "platform/gpi/solid_rows.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KOVA_WIDE_STORES 1
#endif

namespace kova::pm {
namespace {

using RowsFiller = void (*)(uint32_t*, ptrdiff_t, LONG, LONG, uint32_t);

void FillRowsPortable(uint32_t* first, ptrdiff_t stride, LONG n, LONG rows, uint32_t rgb) {
    for (LONG r = 0; r < rows; ++r, first += stride) {
        if constexpr (sizeof(wchar_t) == sizeof(uint32_t))
            std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(rgb),
                         static_cast<size_t>(n));
        else
            std::fill_n(first, n, rgb);
    }
}

#ifdef KOVA_WIDE_STORES

// Whole vector registers stored at once: `Vector` is a vector of uint32_t lanes. Rows of at least
// one register's width end with a store overlapping the one before it, so no row needs a
// pixel-by-pixel tail. Inlined into each caller below, which is compiled for that width.
template <typename Vector>
[[gnu::always_inline]] inline void FillRowsWithVectors(uint32_t* first, ptrdiff_t stride, LONG n,
                                                       LONG rows, uint32_t rgb) {
    constexpr LONG lanes = sizeof(Vector) / sizeof(uint32_t);
    const Vector v = Vector{} + rgb;
    for (LONG r = 0; r < rows; ++r, first += stride) {
        for (LONG i = 0; i + lanes < n; i += lanes)
            std::memcpy(first + i, &v, sizeof v);
        std::memcpy(first + n - lanes, &v, sizeof v);
    }
}

using Lanes8 = uint32_t __attribute__((vector_size(32)));
using Lanes16 = uint32_t __attribute__((vector_size(64)));

// Narrower rows than a register take the next narrower way.
__attribute__((target("avx2"))) void FillRowsAvx2(uint32_t* first, ptrdiff_t stride, LONG n,
                                                  LONG rows, uint32_t rgb) {
    if (n < 8)
        return FillRowsPortable(first, stride, n, rows, rgb);
    FillRowsWithVectors<Lanes8>(first, stride, n, rows, rgb);
}

__attribute__((target("avx512f"))) void FillRowsAvx512(uint32_t* first, ptrdiff_t stride, LONG n,
                                                       LONG rows, uint32_t rgb) {
    if (n < 16)
        return FillRowsAvx2(first, stride, n, rows, rgb);
    FillRowsWithVectors<Lanes16>(first, stride, n, rows, rgb);
}

RowsFiller FillerOf(StoreWidth width) {
    __builtin_cpu_init();
    switch (width) {
    case StoreWidth::Vector512:
        return __builtin_cpu_supports("avx512f") ? FillRowsAvx512 : nullptr;
    case StoreWidth::Vector256:
        return __builtin_cpu_supports("avx2") ? FillRowsAvx2 : nullptr;
    case StoreWidth::Portable:
        break;
    }
    return FillRowsPortable;
}

#else

RowsFiller FillerOf(StoreWidth width) {
    return width == StoreWidth::Portable ? FillRowsPortable : nullptr;
}

#endif

RowsFiller ChooseFiller() {
    for (StoreWidth w : {StoreWidth::Vector512, StoreWidth::Vector256})
        if (RowsFiller f = FillerOf(w))
            return f;
    return FillRowsPortable;
}

} // namespace

void FillSolidRows(uint32_t* first, ptrdiff_t stride, LONG n, LONG rows, uint32_t rgb) {
    static const RowsFiller fill = ChooseFiller();
    if (n > 0 && rows > 0)
        fill(first, stride, n, rows, rgb);
}

bool FillSolidRowsWith(StoreWidth width, uint32_t* first, ptrdiff_t stride, LONG n, LONG rows,
                       uint32_t rgb) {
    RowsFiller fill = FillerOf(width);
    if (!fill)
        return false;
    if (n > 0 && rows > 0)
        fill(first, stride, n, rows, rgb);
    return true;
}

} // namespace kova::pm
