/*
 * Exercises the presentation-space font calls: local ids created with GpiCreateLogFont and
 * selected with GpiSetCharSet, id 0 as the system font, metrics derived from the character box and
 * device resolution, enumeration, text boxes, and failures reported through WinGetLastError. Every
 * test runs on the FontSpaceTest fixture's hps, hwnd and hab, and uses its Attrs, Metrics and
 * Width helpers. Ids belong to one presentation space, so a test that opens a second space with
 * WinGetPS must release it. Several tests reuse one id, relying on a later GpiCreateLogFont
 * replacing the earlier definition.
 */
#include "platform/fonts/ps_fonts.h"
#include "tests/platform/font_fixture.h"

#include <string>
#include <vector>

namespace {

// WinGetLastError reports severity in the high 16 bits and the code in the low 16, so code c with
// severity s compares as (s << 16) | c.
constexpr ULONG Err(ULONG code) {
    return (SEVERITY_ERROR << 16) | code;
}

} // namespace

using FontApi = FontSpaceTest;

// Ids 1 and 254 are accepted while 0, 255, negative and larger values fail with
// PMERR_INVALID_LCID; an unknown face still succeeds, answering FONT_DEFAULT, and a non-null name
// argument is accepted. A record length of 40 fails as an invalid parameter, as does a null
// record.
TEST_F(FontApi, LocalIdsRunFromOneTo254AndAnswerMatchOrSubstitute) {
    FATTRS helv = Attrs("Helv");
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &helv), FONT_MATCH);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 254, &helv), FONT_MATCH);
    FATTRS unknown = Attrs("No Such Face");
    EXPECT_EQ(GpiCreateLogFont(hps, "ignored", 2, &unknown), FONT_DEFAULT);
    for (LONG bad : {0, 255, -1, 1000}) {
        EXPECT_EQ(GpiCreateLogFont(hps, nullptr, bad, &helv), GPI_ERROR) << bad;
        EXPECT_EQ(WinGetLastError(hab), Err(PMERR_INVALID_LCID)) << bad;
    }
    FATTRS shortRecord = helv;
    shortRecord.usRecordLength = 40;
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 3, &shortRecord), GPI_ERROR);
    EXPECT_EQ(WinGetLastError(hab), Err(PMERR_INVALID_PARAMETER));
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 3, nullptr), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(hps, 3)); // failed creations define nothing
}

// A second space from the same window sees none of hps's ids: selecting or deleting id 5 there
// fails and its character set stays 0.
TEST_F(FontApi, IdsBelongToOneSpaceAndUnknownIdsFailHarmlessly) {
    HPS other = WinGetPS(hwnd);
    ASSERT_NE(other, 0u);
    FATTRS courier = Attrs("Courier");
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 5, &courier), FONT_MATCH);
    EXPECT_FALSE(GpiSetCharSet(other, 5));
    EXPECT_EQ(WinGetLastError(hab), Err(PMERR_INVALID_LCID));
    EXPECT_FALSE(GpiDeleteSetId(other, 5));
    EXPECT_EQ(GpiQueryCharSet(other), 0);
    EXPECT_TRUE(GpiSetCharSet(hps, 5));
    EXPECT_EQ(GpiQueryCharSet(hps), 5);
    EXPECT_STREQ(Metrics().szFacename, "Courier");
    // Releasing the other space leaves this one's fonts alone.
    EXPECT_TRUE(WinReleasePS(other));
    EXPECT_STREQ(Metrics().szFacename, "Courier");
}

// Redefining id 1 while it is selected changes the realised font at once, with no new
// GpiSetCharSet. Deleting the selected id drops the space to id 0, the system font; a second
// delete of the same id fails.
TEST_F(FontApi, RedefinitionReplacesAndDeletionFallsBackToTheSystemFont) {
    FATTRS helv = Attrs("Helv"), courier = Attrs("Courier");
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &helv), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    EXPECT_EQ(Metrics().fsType & FMTYPE_FIXED, 0);
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &courier), FONT_MATCH);
    EXPECT_STREQ(Metrics().szFacename, "Courier");
    EXPECT_EQ(Metrics().fsType & FMTYPE_FIXED, FMTYPE_FIXED);

    EXPECT_TRUE(GpiDeleteSetId(hps, 1));
    EXPECT_EQ(GpiQueryCharSet(hps), 0);
    EXPECT_STREQ(Metrics().szFacename, "System");
    EXPECT_FALSE(GpiDeleteSetId(hps, 1));
    EXPECT_FALSE(GpiSetCharSet(hps, 1));

    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 7, &helv), FONT_MATCH);
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 8, &helv), FONT_MATCH);
    // LCID_ALL deletes every defined id in one call.
    EXPECT_TRUE(GpiDeleteSetId(hps, LCID_ALL));
    EXPECT_FALSE(GpiSetCharSet(hps, 7));
    EXPECT_FALSE(GpiSetCharSet(hps, 8));
}

TEST_F(FontApi, SavedStatesKeepTheFontSelectionButNeverADeletedId) {
    FATTRS helv = Attrs("Helv");
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &helv), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    // FIXED values are 16.16, so 20 << 16 is a 20.0 box side.
    SIZEF box{20 << 16, 20 << 16};
    ASSERT_TRUE(GpiSetCharBox(hps, &box));
    LONG id = GpiSavePS(hps);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(GpiSetCharSet(hps, 0));
    SIZEF other{30 << 16, 30 << 16};
    ASSERT_TRUE(GpiSetCharBox(hps, &other));
    // -1 restores the most recent save, bringing back both the id and the character box.
    ASSERT_TRUE(GpiRestorePS(hps, -1));
    EXPECT_EQ(GpiQueryCharSet(hps), 1);
    SIZEF back{};
    ASSERT_TRUE(GpiQueryCharBox(hps, &back));
    EXPECT_EQ(back.cy, 20 << 16);

    // The id is deleted after the save, so restoring must fall back to 0 rather than select an id
    // that no longer exists.
    ASSERT_GT(GpiSavePS(hps), 0);
    ASSERT_TRUE(GpiDeleteSetId(hps, 1));
    ASSERT_TRUE(GpiRestorePS(hps, -1));
    EXPECT_EQ(GpiQueryCharSet(hps), 0);
}

// Leading is the part of ascender plus descender above the em: 13 + 4 - 13 = 4. The box reads back
// as 13.0, and setting a 40.0 box leaves the em at 13.
TEST_F(FontApi, TheSystemFontIsTenPointsAndIgnoresTheCharacterBox) {
    FONTMETRICS m = Metrics();
    EXPECT_STREQ(m.szFacename, "System");
    EXPECT_STREQ(m.szFamilyname, "DejaVu Sans");
    EXPECT_EQ(m.lEmHeight, 13); // trunc(10 * 96 / 72.24)
    EXPECT_EQ(m.lMaxAscender, 13);
    EXPECT_EQ(m.lMaxDescender, 4);
    EXPECT_EQ(m.lInternalLeading, m.lMaxAscender + m.lMaxDescender - m.lEmHeight);
    EXPECT_EQ(m.sYDeviceRes, 96);
    EXPECT_EQ(m.sNominalPointSize, 98); // round(13 * 720 / 96)
    EXPECT_EQ(m.fsDefn & FMDEFN_OUTLINE, FMDEFN_OUTLINE);
    EXPECT_EQ(m.fsSelection, 0);
    EXPECT_EQ(m.usCodePage, 850);
    SIZEF box{0, 0};
    ASSERT_TRUE(GpiQueryCharBox(hps, &box));
    EXPECT_EQ(box.cy, 13 << 16);

    SIZEF big{40 << 16, 40 << 16};
    ASSERT_TRUE(GpiSetCharBox(hps, &big));
    EXPECT_EQ(Metrics().lEmHeight, 13);
}

TEST_F(FontApi, TheEmHeightIsTheCharacterBoxHeight) {
    // A 12-point request at 96 dpi: box trunc(12 * 96 / 72.24) = 15, read back as 11 points.
    FATTRS helv = Attrs("Helv");
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &helv), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    LONG res[2] = {0, 0};
    ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_FONT_RES, 2, res));
    // With 96 as the second resolution value, 12 * 96 * 100 / 7224 = 115200 / 7224 = 15 in integer
    // division, then shifted into FIXED 15.0.
    FIXED side = static_cast<FIXED>(12 * res[1] * 100 / 7224) << 16;
    SIZEF box{side, side};
    ASSERT_TRUE(GpiSetCharBox(hps, &box));
    FONTMETRICS m = Metrics();
    EXPECT_EQ(m.lEmHeight, 15);
    // 15 * 7224 / 9600 = 11 after truncation, so the 12-point request reads back as 11 points.
    EXPECT_EQ(m.lEmHeight * 7224 / (100 * res[1]), 11);
    EXPECT_EQ(m.lMaxAscender, 14); // ceil(0.928 * 15)
    EXPECT_EQ(m.lMaxDescender, 4); // ceil(0.236 * 15)
    // Decipoints: 15 * 720 / 96 = 112.5, rounded to 113.
    EXPECT_EQ(m.sNominalPointSize, 113);
    EXPECT_STREQ(m.szFacename, "Helv");

    // Larger boxes give proportionally larger fonts and wider text.
    LONG narrow = Width("Hello");
    SIZEF twice{2 * side, 2 * side};
    ASSERT_TRUE(GpiSetCharBox(hps, &twice));
    EXPECT_EQ(Metrics().lEmHeight, 30);
    // The 3-pixel tolerance leaves room for rounding of per-glyph advances at the doubled size.
    EXPECT_NEAR(Width("Hello"), 2 * narrow, 3);
}

// Faces match regardless of case and come back in stored capitalisation. The reported selection
// joins bits implied by the face's design, as for "DejaVu Sans Bold" asked with 0, with the bits
// asked for. An unknown face falls back to DejaVu Sans in the asked style. Id 9 is redefined for
// each case.
TEST_F(FontApi, SelectionFlagsJoinTheFaceDesignAndWhatWasAsked) {
    struct Case {
        const char* face;
        USHORT selection;
        const char* realised;
        USHORT reported;
    };
    const Case cases[] = {
        {"Helv", 0, "Helv", 0},
        {"Helv Bold", FATTR_SEL_BOLD, "Helv Bold", FATTR_SEL_BOLD},
        {"helv bold italic", FATTR_SEL_BOLD | FATTR_SEL_ITALIC, "Helv Bold Italic",
         FATTR_SEL_BOLD | FATTR_SEL_ITALIC},
        {"Helv", FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT, "Helv",
         FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT},
        {"Tms Rmn Italic", FATTR_SEL_ITALIC | FATTR_SEL_UNDERSCORE, "Tms Rmn Italic",
         FATTR_SEL_ITALIC | FATTR_SEL_UNDERSCORE},
        {"DejaVu Sans Bold", 0, "DejaVu Sans Bold", FATTR_SEL_BOLD},
        {"No Such Face Italic", FATTR_SEL_ITALIC, "DejaVu Sans Italic", FATTR_SEL_ITALIC},
    };
    for (const Case& c : cases) {
        FATTRS attrs = Attrs(c.face, c.selection);
        ASSERT_NE(GpiCreateLogFont(hps, nullptr, 9, &attrs), GPI_ERROR) << c.face;
        ASSERT_TRUE(GpiSetCharSet(hps, 9));
        FONTMETRICS m = Metrics();
        EXPECT_STREQ(m.szFacename, c.realised) << c.face;
        EXPECT_EQ(m.fsSelection, c.reported) << c.face;
    }
}

TEST_F(FontApi, MetricsAreCutToTheBytesAskedFor) {
    // The buffer runs 8 bytes past one record and is filled with 0xAB, so any byte written beyond
    // the requested length shows.
    std::vector<unsigned char> buffer(sizeof(FONTMETRICS) + 8, 0xAB);
    auto* m = reinterpret_cast<FONTMETRICS*>(buffer.data());
    ASSERT_TRUE(GpiQueryFontMetrics(hps, 70, m));
    EXPECT_STREQ(m->szFacename, "System");
    EXPECT_EQ(buffer[70], 0xAB);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof(FONTMETRICS), m));
    EXPECT_EQ(buffer[sizeof(FONTMETRICS)], 0xAB);
    // A zero length with a null buffer succeeds; a nonzero length needs a buffer, and a negative
    // length fails.
    EXPECT_TRUE(GpiQueryFontMetrics(hps, 0, nullptr));
    EXPECT_FALSE(GpiQueryFontMetrics(hps, 10, nullptr));
    EXPECT_FALSE(GpiQueryFontMetrics(hps, -1, m));
}

TEST_F(FontApi, EnumerationCountsFirstThenFillsRecords) {
    LONG wanted = 0;
    // Counting first: a null buffer with wanted 0 returns the total and leaves wanted at 0.
    LONG total = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), nullptr);
    ASSERT_GE(total, 8);
    EXPECT_EQ(wanted, 0);

    std::vector<FONTMETRICS> records(size_t(total) + 1);
    // The spare record past the requested count keeps its fill, showing no write beyond wanted
    // records; the 0 returned means none were left over.
    std::memset(&records.back(), 0xAB, sizeof(FONTMETRICS));
    wanted = total;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), records.data()),
              0);
    EXPECT_EQ(wanted, total);
    EXPECT_EQ(records.back().szFacename[0], char(0xAB));
    const char* first[] = {"System", "Helv", "Courier", "Tms Rmn"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(records[size_t(i)].szFacename, first[i]);
    bool sansBold = false;
    // Every public face is enumerated at 12 points, which at 96 dpi is an em of 15, and as an
    // outline font.
    for (LONG i = 0; i < total; ++i) {
        const FONTMETRICS& m = records[size_t(i)];
        EXPECT_EQ(m.sNominalPointSize, 120) << m.szFacename;
        EXPECT_EQ(m.fsDefn & FMDEFN_OUTLINE, FMDEFN_OUTLINE) << m.szFacename;
        EXPECT_EQ(m.lEmHeight, 15) << m.szFacename;
        if (std::string(m.szFacename) == "DejaVu Sans Bold") {
            sansBold = true;
            EXPECT_EQ(m.fsSelection, FATTR_SEL_BOLD);
            EXPECT_EQ(m.usWeightClass, 700);
        }
    }
    EXPECT_TRUE(sansBold);
    EXPECT_EQ(records[2].fsType & FMTYPE_FIXED, FMTYPE_FIXED); // Courier

    // Asking for fewer answers how many were left out; a face name filters.
    wanted = 2;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), records.data()),
              total - 2);
    EXPECT_EQ(wanted, 2);
    // The face filter ignores case and finds one record; QF_PRIVATE finds none, since this space
    // loaded no private fonts.
    wanted = 5;
    EXPECT_EQ(
        GpiQueryFonts(hps, QF_PUBLIC, "courier", &wanted, sizeof(FONTMETRICS), records.data()), 0);
    EXPECT_EQ(wanted, 1);
    wanted = 5;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PRIVATE, nullptr, &wanted, sizeof(FONTMETRICS), records.data()),
              0);
    EXPECT_EQ(wanted, 0);
    // A null count pointer, or a nonzero count with a null buffer, fails with GPI_ALTERROR.
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, nullptr, 228, nullptr), GPI_ALTERROR);
    wanted = 3;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, 228, nullptr), GPI_ALTERROR);
}

TEST_F(FontApi, TheTextBoxConcatenationPointIsWhereDrawingLeavesThePosition) {
    const char* text = "Hello, World \x82\x81";
    LONG n = LONG(std::strlen(text));
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps, n, text, TXTBOX_COUNT, box));
    FONTMETRICS m = Metrics();
    // Box points are relative to the start point: the top edge at the ascender, the bottom at
    // minus the descender, and the concatenation point on the baseline at the text's width.
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, m.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -m.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, box[TXTBOX_CONCAT].x);
    EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].y, -m.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    EXPECT_GT(box[TXTBOX_CONCAT].x, 0);

    POINTL start{7, 30};
    ASSERT_EQ(GpiCharStringAt(hps, &start, n, text), GPI_OK);
    POINTL at{};
    ASSERT_TRUE(GpiQueryCurrentPosition(hps, &at));
    // Drawing leaves the current position exactly at the start plus the concatenation point.
    EXPECT_EQ(at.x, start.x + box[TXTBOX_CONCAT].x);
    EXPECT_EQ(at.y, start.y);

    // Widths add up, and only the points asked for are written.
    EXPECT_EQ(Width("Hello, ") + Width("World"), Width("Hello, World"));
    // Five points are prefilled with -9; asking for two writes only the first two, so the third
    // keeps its fill.
    POINTL two[TXTBOX_COUNT] = {{-9, -9}, {-9, -9}, {-9, -9}, {-9, -9}, {-9, -9}};
    ASSERT_TRUE(GpiQueryTextBox(hps, 3, "abc", 2, two));
    EXPECT_EQ(two[2].x, -9);
    // An empty string with a null pointer succeeds with a zero-width box, unlike a negative
    // length, a zero point count, or a null pointer with a nonzero length.
    ASSERT_TRUE(GpiQueryTextBox(hps, 0, nullptr, TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 0);
    EXPECT_FALSE(GpiQueryTextBox(hps, -1, "abc", TXTBOX_COUNT, box));
    EXPECT_FALSE(GpiQueryTextBox(hps, 3, "abc", 0, box));
    EXPECT_FALSE(GpiQueryTextBox(hps, 3, nullptr, TXTBOX_COUNT, box));
}

TEST_F(FontApi, StaleAndForgedSpacesFailCleanlyWithAnErrorRecord) {
    HPS stale = WinGetPS(hwnd);
    FATTRS helv = Attrs("Helv");
    ASSERT_EQ(GpiCreateLogFont(stale, nullptr, 1, &helv), FONT_MATCH);
    ASSERT_TRUE(WinReleasePS(stale));
    SIZEF box{15 << 16, 15 << 16};
    FONTMETRICS m;
    POINTL pts[TXTBOX_COUNT];
    POINTL at{0, 0};
    LONG count = 0;
    // The three handles are a released space, zero, and a value never handed out. GpiQueryCharSet
    // answers GPI_ALTERROR rather than FALSE, and the last error is still PMERR_INVALID_HPS after
    // the final call of the sequence.
    for (HPS bad : {stale, HPS(0), HPS(0x7FFFFFF0)}) {
        EXPECT_EQ(GpiCreateLogFont(bad, nullptr, 1, &helv), GPI_ERROR);
        EXPECT_EQ(WinGetLastError(hab), Err(PMERR_INVALID_HPS));
        EXPECT_FALSE(GpiSetCharSet(bad, 1));
        EXPECT_EQ(GpiQueryCharSet(bad), GPI_ALTERROR);
        EXPECT_FALSE(GpiDeleteSetId(bad, 1));
        EXPECT_FALSE(GpiSetCharBox(bad, &box));
        EXPECT_FALSE(GpiQueryCharBox(bad, &box));
        EXPECT_FALSE(GpiQueryFontMetrics(bad, sizeof m, &m));
        EXPECT_EQ(GpiQueryFonts(bad, QF_PUBLIC, nullptr, &count, 228, &m), GPI_ALTERROR);
        EXPECT_EQ(GpiCharStringAt(bad, &at, 3, "abc"), GPI_ERROR);
        EXPECT_EQ(GpiCharString(bad, 3, "abc"), GPI_ERROR);
        EXPECT_FALSE(GpiQueryTextBox(bad, 3, "abc", TXTBOX_COUNT, pts));
        EXPECT_EQ(WinGetLastError(hab), Err(PMERR_INVALID_HPS));
    }
}

TEST_F(FontApi, PresentationParameterFontsAreSelectedAtTheirSize) {
    struct Case {
        const char* value;
        const char* face;
        LONG em;
        USHORT selection;
    };
    // Values are the point size, the face, then style words in any case and order. Em heights
    // follow trunc(points * 96 / 72.24): 8 gives 10, 11 gives 14, 9 gives 11. An unknown face
    // falls back to DejaVu Sans with no style.
    const Case cases[] = {
        {"12.Courier", "Courier", 15, 0},
        {"8.Helv.Bold", "Helv", 10, FATTR_SEL_BOLD},
        {"10.Times New Roman.Bold.Underscore.Strikeout.Italic", "Times New Roman", 13,
         FATTR_SEL_BOLD | FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT | FATTR_SEL_ITALIC},
        {"11.helv.italic.BOLD", "Helv", 14, FATTR_SEL_BOLD | FATTR_SEL_ITALIC},
        {"9.No.Such.Face", "DejaVu Sans", 11, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kova::pm::SelectPresParamFont(hps, c.value)) << c.value;
        FONTMETRICS m = Metrics();
        EXPECT_STREQ(m.szFacename, c.face) << c.value;
        EXPECT_EQ(m.lEmHeight, c.em) << c.value;
        EXPECT_EQ(m.fsSelection, c.selection) << c.value;
    }
    // A program's ids are untouched by the layer's own font.
    FATTRS tms = Attrs("Tms Rmn");
    // Selecting a presentation-parameter font leaves id 1's definition intact, so selecting it
    // still gives Tms Rmn.
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &tms), FONT_MATCH);
    ASSERT_TRUE(kova::pm::SelectPresParamFont(hps, "10.Helv"));
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    EXPECT_STREQ(Metrics().szFacename, "Tms Rmn");

    // The space is reset to id 0 first so the final check shows that no refused value changed the
    // selection. The values lack a size or a face, have a non-digit, zero or five-digit size, give
    // only a style word, or contain an empty part.
    ASSERT_TRUE(GpiSetCharSet(hps, 0));
    for (const char* bad :
         {"Helv", ".Helv", "10.", "x1.Helv", "0.Helv", "12345.Helv", "10.Bold", "10..Italic"})
        EXPECT_FALSE(kova::pm::SelectPresParamFont(hps, bad)) << bad;
    EXPECT_FALSE(kova::pm::SelectPresParamFont(hps, nullptr));
    // A null value or an unknown handle is refused too.
    EXPECT_FALSE(kova::pm::SelectPresParamFont(0x7FFFFFF0, "10.Helv"));
    EXPECT_EQ(GpiQueryCharSet(hps), 0);
}
