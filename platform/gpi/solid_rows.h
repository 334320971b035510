#ifndef KOVA_PLATFORM_GPI_SOLID_ROWS_H
#define KOVA_PLATFORM_GPI_SOLID_ROWS_H

// The inner loop of solid fills: one colour over the same columns of several rows.

#include "platform/pm_base.h"

#include <cstddef>
#include <cstdint>

namespace kova::pm {

// Sets `n` pixels of each of `rows` rows to `rgb`; the first row starts at `first`, each next one
// `stride` pixels further on. n and rows may be 0.
void FillSolidRows(uint32_t* first, ptrdiff_t stride, LONG n, LONG rows, uint32_t rgb);

// The same with a given store width, for tests that hold every width to the same result. False,
// and nothing written, when this processor lacks that width.
enum class StoreWidth { Portable, Vector256, Vector512 };
bool FillSolidRowsWith(StoreWidth width, uint32_t* first, ptrdiff_t stride, LONG n, LONG rows,
                       uint32_t rgb);

} // namespace kova::pm

#endif
