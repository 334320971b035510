// A box is many short rows: calling the C library's fill once per row costs a call, its size
// dispatch and its register spills each time, more than the stores of a 64-pixel row. One loop
// storing whole vector registers fills every row; the widest stores the processor offers are
// chosen once, at the first fill.

#include "platform/gpi/solid_rows.h"

#include <algorithm>
#include <cwchar>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

// Rows of at least one register's width end with a store overlapping the one before it, so no
// row needs a pixel-by-pixel tail; narrower rows take the portable loop.
__attribute__((target("avx2"))) void FillRowsAvx2(uint32_t* first, ptrdiff_t stride, LONG n,
                                                  LONG rows, uint32_t rgb) {
    if (n < 8)
        return FillRowsPortable(first, stride, n, rows, rgb);
    const __m256i v = _mm256_set1_epi32(static_cast<int>(rgb));
    for (LONG r = 0; r < rows; ++r, first += stride) {
        for (LONG i = 0; i + 8 < n; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + n - 8), v);
    }
}

__attribute__((target("avx512f"))) void FillRowsAvx512(uint32_t* first, ptrdiff_t stride, LONG n,
                                                       LONG rows, uint32_t rgb) {
    if (n < 16)
        return FillRowsAvx2(first, stride, n, rows, rgb);
    const __m512i v = _mm512_set1_epi32(static_cast<int>(rgb));
    for (LONG r = 0; r < rows; ++r, first += stride) {
        for (LONG i = 0; i + 16 < n; i += 16)
            _mm512_storeu_si512(first + i, v);
        _mm512_storeu_si512(first + n - 16, v);
    }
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
