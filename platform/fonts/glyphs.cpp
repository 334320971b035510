/*
 * Opens installed face files through FreeType, realises them at a pixel em size, and measures and
 * renders the 256 code page 850 bytes. One library and one open FT_Face per file and index are
 * kept for the whole run. Each RealisedFont owns its own FT_Size on that shared face, so it must
 * activate its size before each load. The constructor turns design units and the OS/2 table into
 * pixel metrics, and GlyphOf renders lazily and caches the result per byte. Realise keeps at most
 * 64 realisations, keyed by file, index, em sizes and synthesis flags.
 */
#include "platform/fonts/glyphs.h"

#include "platform/fonts/cp850.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace kova::pm::fonts {

namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        // A failed initialisation stays null for the whole run, and every later face open then
        // fails.
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// Faces stay open for the whole run: a program uses a handful of files.
FT_Face OpenFace(const std::string& file, int index) {
    static std::map<std::pair<std::string, int>, FT_Face> faces;
    auto key = std::make_pair(file, index);
    if (auto found = faces.find(key); found != faces.end())
        return found->second;
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0)
        face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    // Failures are stored as null too, so a bad or non-scalable file is tried only once.
    faces.emplace(key, face);
    return face;
}

// Design units to pixels, rounded up for extents and to nearest for widths.
int CeilScale(long units, int pixels, int unitsPerEm) {
    // Non-positive extents give 0. Example: 1901 units at 16 pixels and 2048 units per em gives
    // (30416 + 2047) / 2048 = 15, the ceiling of 14.85.
    if (units <= 0)
        return 0;
    return static_cast<int>((units * pixels + unitsPerEm - 1) / unitsPerEm);
}
int RoundScale(long units, int pixels, int unitsPerEm) {
    // Rounds half away from zero on both signs: -150 units at 16/2048 gives -((2400 + 1024) /
    // 2048) = -1.
    long v = units * pixels;
    return static_cast<int>(v >= 0 ? (v + unitsPerEm / 2) / unitsPerEm
                                   : -((-v + unitsPerEm / 2) / unitsPerEm));
}

} // namespace

RealisedFont::RealisedFont(const ResolvedFace& face, int emWidth, int emHeight) : face_(face) {
    // Sizes are limited to 1..2048 pixels, which bounds both the FreeType size and the bitmaps
    // rendered from it.
    emWidth = std::clamp(emWidth, 1, 2048);
    emHeight = std::clamp(emHeight, 1, 2048);
    metrics_.emWidth = emWidth;
    metrics_.emHeight = emHeight;
    FT_Face ft = face.file.empty() ? nullptr : OpenFace(face.file, face.index);
    // On this early return and the others below, size_ stays null and Valid() is false. The
    // metrics then keep only the em sizes and the struct defaults.
    if (!ft)
        return;
    FT_Size size = nullptr;
    if (FT_New_Size(ft, &size) != 0)
        return;
    // The size must be active before Set_Char_Size so that the scaling lands on this realisation's
    // FT_Size and not on another size of the shared face.
    FT_Activate_Size(size);
    // FreeType takes 26.6 fixed point; at 72 dpi one point equals one pixel, so the em is given
    // directly in pixels.
    if (FT_Set_Char_Size(ft, emWidth * 64, emHeight * 64, 72, 72) != 0) {
        FT_Done_Size(size);
        return;
    }
    // Both must be set before the LoadGlyph calls below, since LoadGlyph returns -1 while size_ is
    // null.
    ftFace_ = ft;
    size_ = size;

    int upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    FontSizeMetrics& m = metrics_;
    m.ascender = CeilScale(ft->ascender, emHeight, upem);
    // FreeType's descender is negative below the baseline, so it is negated to give a positive row
    // count.
    m.descender = CeilScale(-static_cast<long>(ft->descender), emHeight, upem);
    // The line gap is the design line height minus the ascender-to-descender span; a negative
    // result is raised to 0.
    m.lineGap =
        std::max(0, RoundScale(ft->height - (ft->ascender - ft->descender), emHeight, upem));
    m.fixedPitch = FT_IS_FIXED_WIDTH(ft);
    m.underscoreSize = std::max(1, RoundScale(ft->underline_thickness, emHeight, upem));
    m.underscorePosition =
        std::max(1, RoundScale(-static_cast<long>(ft->underline_position), emHeight, upem));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // A table with version 0xFFFF is treated like a missing one.
    if (os2 && os2->version != 0xFFFF) {
        m.xHeight = RoundScale(os2->sxHeight, emHeight, upem);
        m.strikeoutSize = std::max(1, RoundScale(os2->yStrikeoutSize, emHeight, upem));
        m.strikeoutPosition = std::max(1, RoundScale(os2->yStrikeoutPosition, emHeight, upem));
        m.averageWidth = RoundScale(os2->xAvgCharWidth, emWidth, upem);
    }
    if (m.xHeight <= 0)
        m.xHeight = emHeight / 2;
    if (os2 == nullptr || os2->version == 0xFFFF) {
        m.strikeoutSize = m.underscoreSize;
        m.strikeoutPosition = std::max(1, m.xHeight / 2);
    }
    if (m.averageWidth <= 0) {
        long sum = 0;
        for (int c = 0x20; c <= 0x7E; ++c)
            sum += std::max(0, LoadGlyph(static_cast<unsigned char>(c)));
        // The mean advance of the 95 printable ASCII bytes, rounded to nearest; bytes that fail to
        // load count as 0.
        m.averageWidth = static_cast<int>((sum + 47) / 95);
    }
    // The widest advance among the characters the code page can show, as drawing advances;
    // measured without rendering, since large boxes make large bitmaps.
    m.maxAdvance = 0;
    for (int c = 0x20; c <= 0xFF; ++c)
        m.maxAdvance = std::max(m.maxAdvance, LoadGlyph(static_cast<unsigned char>(c)));
}

RealisedFont::~RealisedFont() {
    // Only this realisation's size is released; the FT_Face stays open in OpenFace's map for the
    // other sizes.
    if (size_)
        FT_Done_Size(static_cast<FT_Size>(size_));
}

const Glyph& RealisedFont::GlyphOf(unsigned char byte) {
    std::unique_ptr<Glyph>& slot = glyphs_[byte];
    // The first request renders the glyph. A glyph that fails to load or render stays cached as an
    // empty glyph and is not retried.
    if (!slot) {
        slot = std::make_unique<Glyph>();
        RenderGlyph(byte, *slot);
    }
    return *slot;
}

long RealisedFont::Advance(const char* text, size_t count) {
    long total = 0;
    for (size_t i = 0; i < count; ++i)
        total += GlyphOf(static_cast<unsigned char>(text[i])).advance;
    return total;
}

int RealisedFont::LoadGlyph(unsigned char byte) {
    if (!size_)
        return -1;
    auto ft = static_cast<FT_Face>(ftFace_);
    // Another realisation of the same face may have activated its own size since the last call.
    FT_Activate_Size(static_cast<FT_Size>(size_));
    // A byte without a glyph shows the face's missing-glyph shape (glyph 0) and still advances.
    FT_UInt index = FT_Get_Char_Index(ft, Cp850ToUnicode(byte));
    // If the mapped glyph fails to load, glyph 0 is tried; -1 comes back only when both fail.
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 &&
        (index == 0 || FT_Load_Glyph(ft, 0, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0))
        return -1;
    FT_GlyphSlot slot = ft->glyph;
    if (face_.simulateItalic)
        FT_GlyphSlot_Oblique(slot);
    if (face_.simulateBold)
        FT_GlyphSlot_Embolden(slot);
    // The advance is read after synthesis, so emboldening widens it. Rounding from 26.6: 10.5
    // pixels is 672 units, and (672 + 32) >> 6 gives 11.
    return static_cast<int>((slot->advance.x + 32) >> 6);
}

void RealisedFont::RenderGlyph(unsigned char byte, Glyph& glyph) {
    int advance = LoadGlyph(byte);
    if (advance < 0)
        return;
    glyph.advance = advance;
    FT_GlyphSlot slot = static_cast<FT_Face>(ftFace_)->glyph;
    // A glyph with nothing to draw, such as a space, keeps its advance but gets no bitmap or
    // coverage.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int row = 0; row < glyph.height; ++row) {
        // A negative pitch means the rows are stored bottom-up, so rows are read in reverse to
        // keep the top row first.
        const unsigned char* src = bitmap.pitch >= 0
                                       ? bitmap.buffer + row * bitmap.pitch
                                       : bitmap.buffer + (glyph.height - 1 - row) * -bitmap.pitch;
        std::memcpy(&glyph.coverage[size_t(row) * size_t(glyph.width)], src, glyph.width);
    }
}

RealisedFont* Realise(const ResolvedFace& face, int emWidth, int emHeight) {
    using Key = std::tuple<std::string, int, int, int, bool, bool>;
    static std::map<Key, std::unique_ptr<RealisedFont>> cache;
    Key key{face.file, face.index, emWidth, emHeight, face.simulateBold, face.simulateItalic};
    if (auto found = cache.find(key); found != cache.end())
        return found->second.get();
    // Programs that sweep through sizes must not grow the cache without bound; nobody holds a
    // realisation across calls, so dropping all of them is safe.
    if (cache.size() >= 64)
        cache.clear();
    auto font = std::make_unique<RealisedFont>(face, emWidth, emHeight);
    return cache.emplace(key, std::move(font)).first->second.get();
}

} // namespace kova::pm::fonts
