// Device-independent bitmaps and bit-block transfers into a presentation space.

#include "platform/core/handles.h"
#include "platform/gpi/gpi_internal.h"
#include "platform/gpi/region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace kova::pm;
using kova::pm::gpi::RequirePS;

namespace {

// Pixels are always stored expanded to 0x00RRGGBB. bitCount is only kept so it can be reported
// back.
struct BitmapRecord {
    LONG cx = 0;
    LONG cy = 0;
    USHORT bitCount = 24;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row 0 = the bottom row
};

using BitmapTable = std::unordered_map<HBITMAP, BitmapRecord>;

// Allocated once and never destroyed, so lookups still work in code that runs during static
// destruction.
BitmapTable& Bitmaps() {
    static BitmapTable* table = new BitmapTable;
    return *table;
}

BitmapRecord* LookupBitmap(HBITMAP bitmap) {
    // Handle 0 is never looked up, so it always answers nullptr.
    if (bitmap == 0)
        return nullptr;
    auto it = Bitmaps().find(bitmap);
    return it == Bitmaps().end() ? nullptr : &it->second;
}

// Each side may be at most 32768, and the area at most 2^26 (67,108,864) pixels. For example,
// 32768 x 2048 passes, and 32768 x 2049 is rejected.
constexpr LONG kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Rows are padded to whole 32-bit words. For example, 5 pixels at 24 bits are 120 bits, so the row
// takes 4 words, which is 16 bytes.
size_t RowBytes(LONG cx, USHORT bitCount) {
    size_t bits = static_cast<size_t>(cx) * bitCount;
    return ((bits + 31) / 32) * 4;
}

// The source pixel sampled at the centre of target pixel `offset` (of `targetSize`), as a
// double so absurd rectangles cannot overflow; callers range-check it.
double SourceIndex(int64_t sourceStart, int64_t offset, int64_t sourceSize, int64_t targetSize) {
    // Scaling 10 source pixels onto 5 target pixels, target offset 2 gives floor(0 + 5 * 10 / 10)
    // = 5. The target therefore samples source pixels 1, 3, 5, 7 and 9.
    return std::floor(static_cast<double>(sourceStart) +
                      (2.0 * static_cast<double>(offset) + 1.0) * static_cast<double>(sourceSize) /
                          (2.0 * static_cast<double>(targetSize)));
}

// Converts a colour-table entry to the 0x00RRGGBB layout used by the pixel store.
uint32_t TableColour(const BITMAPINFO2* info, uint32_t index) {
    const RGB2& c = info->argbColor[index];
    return (uint32_t{c.bRed} << 16) | (uint32_t{c.bGreen} << 8) | c.bBlue;
}

} // namespace

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* header, ULONG options, const void* bits,
                        const BITMAPINFO2* info) {
    if (!RequirePS(hps, "GpiCreateBitmap"))
        return 0;
    if (!header)
        return Fail<HBITMAP>(0, PMERR_INVALID_PARAMETER, "GpiCreateBitmap: no header");
    // Clamping before the cast keeps a huge ULONG, such as 0xFFFFFFFF, from turning into a
    // negative LONG. The clamped value kMaxSide + 1 then fails the size check below.
    LONG cx = static_cast<LONG>(std::min<ULONG>(header->cx, kMaxSide + 1));
    LONG cy = static_cast<LONG>(std::min<ULONG>(header->cy, kMaxSide + 1));
    USHORT bitCount = header->cBitCount;
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || int64_t{cx} * cy > kMaxPixels)
        return Fail<HBITMAP>(0, PMERR_INVALID_PARAMETER, "GpiCreateBitmap: invalid size");
    if (bitCount != 1 && bitCount != 8 && bitCount != 24)
        return Fail<HBITMAP>(0, PMERR_INVALID_PARAMETER, "GpiCreateBitmap: invalid bit count");
    BitmapRecord record;
    record.cx = cx;
    record.cy = cy;
    record.bitCount = bitCount;
    record.pixels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
    if (options & CBM_INIT) {
        // The source format comes from info's bit count when info is given, otherwise from the
        // header. Formats of 1 and 8 bits need info for the colour table.
        USHORT format = info ? info->cBitCount : bitCount;
        if (!bits || (format != 1 && format != 8 && format != 24) || (format != 24 && !info))
            return Fail<HBITMAP>(0, PMERR_INVALID_PARAMETER,
                                 "GpiCreateBitmap: bits need a format and colour table");
        const auto* src = static_cast<const uint8_t*>(bits);
        size_t rowBytes = RowBytes(cx, format);
        // Source rows are read bottom row first, matching the pixel store's row order.
        for (LONG y = 0; y < cy; ++y) {
            const uint8_t* row = src + rowBytes * static_cast<size_t>(y);
            uint32_t* out = record.pixels.data() + static_cast<size_t>(y) * cx;
            for (LONG x = 0; x < cx; ++x) {
                if (format == 24) {
                    const uint8_t* p = row + 3 * x;
                    // A 24-bit pixel is stored as blue, green, red bytes.
                    out[x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                } else if (format == 8) {
                    out[x] = TableColour(info, row[x]);
                } else {
                    // The most significant bit is the leftmost pixel. For example, x = 9 reads
                    // byte 1, bit 6.
                    uint32_t bit = (row[x / 8] >> (7 - x % 8)) & 1u;
                    out[x] = TableColour(info, bit);
                }
            }
        }
    }
    // The handle is issued only after every check has passed, so a failed call leaves the table
    // unchanged.
    HBITMAP handle = IssueHandle();
    Bitmaps().emplace(handle, std::move(record));
    return handle;
}

BOOL GpiDeleteBitmap(HBITMAP bitmap) {
    if (!LookupBitmap(bitmap))
        return Fail<BOOL>(FALSE, PMERR_INVALID_BITMAP, "GpiDeleteBitmap: invalid bitmap");
    Bitmaps().erase(bitmap);
    return TRUE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP bitmap, BITMAPINFOHEADER2* header) {
    BitmapRecord* b = LookupBitmap(bitmap);
    if (!b)
        return Fail<BOOL>(FALSE, PMERR_INVALID_BITMAP, "GpiQueryBitmapInfoHeader: invalid bitmap");
    if (!header)
        return Fail<BOOL>(FALSE, PMERR_INVALID_PARAMETER, "GpiQueryBitmapInfoHeader: no record");
    // Only these fields are written; the rest of *header keeps the caller's values.
    header->cbFix = sizeof(BITMAPINFOHEADER2);
    header->cx = static_cast<ULONG>(b->cx);
    header->cy = static_cast<ULONG>(b->cy);
    header->cPlanes = 1;
    header->cBitCount = b->bitCount;
    return TRUE;
}

// points[0] and points[1] give the target rectangle, and points[2] gives the source origin. With 4
// points, points[3] sets the source's far corner and the image is stretched. With 3 points, the
// source has the target's size. An empty target, a non-positive source size, or no drawing target
// returns GPI_OK without drawing.
LONG GpiWCBitBlt(HPS hps, HBITMAP bitmap, LONG count, const POINTL* points, LONG rop,
                 ULONG options) {
    (void)options; // every option stretches by nearest pixel
    PresentationSpace* ps = RequirePS(hps, "GpiWCBitBlt");
    if (!ps)
        return GPI_ERROR;
    BitmapRecord* b = LookupBitmap(bitmap);
    if (!b)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_BITMAP, "GpiWCBitBlt: invalid bitmap");
    if (!points || (count != 3 && count != 4) || rop < 0 || rop > 0xFF)
        return Fail<LONG>(GPI_ERROR, PMERR_INVALID_PARAMETER, "GpiWCBitBlt: invalid points");
    const RECTL dst{points[0].x, points[0].y, points[1].x, points[1].y};
    if (RectEmpty(dst))
        return GPI_OK;
    // Widths are computed in 64 bits so that extreme LONG corners cannot overflow.
    int64_t tw = int64_t{dst.xRight} - dst.xLeft, th = int64_t{dst.yTop} - dst.yBottom;
    int64_t sx0 = points[2].x, sy0 = points[2].y;
    int64_t sw = tw, sh = th;
    if (count == 4) {
        sw = int64_t{points[3].x} - sx0;
        sh = int64_t{points[3].y} - sy0;
        if (sw <= 0 || sh <= 0)
            return GPI_OK;
    }
    RasterTarget target;
    if (!gpi::BeginDraw(*ps, target))
        return GPI_OK;
    const uint32_t pattern = ForegroundRGB(*ps);
    const uint32_t code = static_cast<uint32_t>(rop);
    // SRCCOPY writes the source directly. Every other code goes through ApplyRop, using the
    // foreground colour as the pattern.
    const bool copy = code == static_cast<uint32_t>(ROP_SRCCOPY);
    const WindowSurface& s = target.surface;
    std::vector<int64_t> columns;
    for (const RECTL& c : target.clip) {
        RECTL r = RectIntersect(dst, c);
        if (RectEmpty(r))
            continue;
        // Source column of each target column (centre sampling), -1 outside the bitmap.
        columns.assign(static_cast<size_t>(r.xRight - r.xLeft), -1);
        for (LONG x = r.xLeft; x < r.xRight; ++x) {
            double sx = SourceIndex(sx0, int64_t{x} - dst.xLeft, sw, tw);
            if (sx >= 0 && sx < b->cx)
                columns[static_cast<size_t>(x - r.xLeft)] = static_cast<int64_t>(sx);
        }
        bool any = false;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            double sy = SourceIndex(sy0, int64_t{y} - dst.yBottom, sh, th);
            // Target rows that map outside the bitmap are skipped and keep their old pixels.
            if (sy < 0 || sy >= b->cy)
                continue;
            const uint32_t* srcRow =
                b->pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(b->cx);
            // The surface stores its top row first, so window y = 0 is the last surface row.
            uint32_t* row = s.pixels + static_cast<ptrdiff_t>(s.height - 1 - y) * s.stride;
            for (LONG x = r.xLeft; x < r.xRight; ++x) {
                int64_t sx = columns[static_cast<size_t>(x - r.xLeft)];
                if (sx < 0)
                    continue;
                uint32_t src = srcRow[sx];
                row[x] = copy ? src : ApplyRop(code, pattern, src, row[x]);
            }
            any = true;
        }
        // changed grows to the bounding box of every clip rectangle in which at least one row was
        // written. EndDraw then receives that box.
        if (any) {
            RECTL grown = target.changed;
            if (RectEmpty(grown))
                grown = r;
            else
                grown = RECTL{std::min(grown.xLeft, r.xLeft), std::min(grown.yBottom, r.yBottom),
                              std::max(grown.xRight, r.xRight), std::max(grown.yTop, r.yTop)};
            target.changed = grown;
        }
    }
    gpi::EndDraw(*ps, target);
    return GPI_OK;
}
