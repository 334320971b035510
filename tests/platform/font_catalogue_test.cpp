/*
 * Checks how the font catalogue handles names. SplitFaceName peels trailing Bold and Italic words
 * off a face name. ResolveFace maps classic aliases and installed names to a family and a file,
 * and decides which styles come from a design file and which are synthesised. ListedFaces
 * enumerates the faces with the aliases first, and Cp850ToUnicode maps code-page bytes. Each test
 * runs a table of cases and streams the input into every expectation, so a failure names its case.
 * The resolve and list expectations need the DejaVu Sans, Sans Mono and Serif faces to be
 * installed.
 */
#include "platform/fonts/catalogue.h"
#include "platform/fonts/cp850.h"

#include <gtest/gtest.h>

#include <set>

using namespace kova::pm::fonts;

// The family keeps its own case and its inner spaces, while blanks around it are trimmed: "
// Courier  Italic " yields "Courier" with italic set, and "Tms Rmn Bold Italic" keeps the space
// inside "Tms Rmn".
TEST(FontFaceNames, TrailingStyleWordsAreSplitOffInAnyOrderAndCase) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Helv", "Helv", false, false},
        {"Helv Bold", "Helv", true, false},
        {"helv italic BOLD", "helv", true, true},
        {"Tms Rmn Bold Italic", "Tms Rmn", true, true},
        {"  Courier  Italic ", "Courier", false, true},
        {"Bold", "Bold", false, false},               // a lone word is a family
        {"Bold Helv", "Bold Helv", false, false},     // only trailing words count
        {"Helv Bold Bold", "Helv Bold", true, false}, // each word once
    };
    for (const Case& c : cases) {
        FaceNameParts parts = SplitFaceName(c.name);
        EXPECT_EQ(parts.family, c.family) << c.name;
        EXPECT_EQ(parts.boldWord, c.bold) << c.name;
        EXPECT_EQ(parts.italicWord, c.italic) << c.name;
    }
}

// The realised name is the requested name with its style words kept, recased to the alias's
// canonical spelling where one exists. For example, "system proportional" reads back as "System
// Proportional" and "HELV" as "Helv".
TEST(FontFaces, AliasesMapToTheSansMonospaceAndSerifFamilies) {
    struct Case {
        const char* name;
        const char* family;
        const char* realised;
    };
    const Case cases[] = {
        {"System", "DejaVu Sans", "System"},
        {"system proportional", "DejaVu Sans", "System Proportional"},
        {"HELV", "DejaVu Sans", "Helv"},
        {"Helvetica Bold", "DejaVu Sans", "Helvetica Bold"},
        {"courier", "DejaVu Sans Mono", "Courier"},
        {"System Monospaced Italic", "DejaVu Sans Mono", "System Monospaced Italic"},
        {"tms rmn", "DejaVu Serif", "Tms Rmn"},
        {"Times New Roman Bold Italic", "DejaVu Serif", "Times New Roman Bold Italic"},
    };
    for (const Case& c : cases) {
        const ResolvedFace& face = ResolveFace(c.name, false, false);
        EXPECT_TRUE(face.matched) << c.name;
        EXPECT_EQ(face.family, c.family) << c.name;
        EXPECT_EQ(face.realisedName, c.realised) << c.name;
        // Every alias must lead to an actual font file, not just to a family name.
        EXPECT_FALSE(face.file.empty()) << c.name;
    }
}

// For each of the four style combinations, every requested style is supplied exactly once, either
// by a design file or by simulation, and no style appears that was not asked for.
TEST(FontFaces, RequestedStylesAreFoundOrSynthesisedButNeverBoth) {
    for (const char* name : {"Helv", "Courier", "Tms Rmn", "DejaVu Sans"}) {
        for (int style = 0; style < 4; ++style) {
            // Bit 0 asks for bold and bit 1 for italic, so style 3 asks for bold italic and style
            // 2 for italic alone.
            bool bold = style & 1, italic = style & 2;
            const ResolvedFace& face = ResolveFace(name, bold, italic);
            EXPECT_EQ(face.designBold || face.simulateBold, bold) << name << style;
            EXPECT_FALSE(face.designBold && face.simulateBold) << name << style;
            EXPECT_EQ(face.designItalic || face.simulateItalic, italic) << name << style;
            EXPECT_FALSE(face.designItalic && face.simulateItalic) << name << style;
        }
    }
    // Style words in the name and selection bits ask for the same thing; only words show.
    EXPECT_EQ(ResolveFace("Helv Bold", false, false).file, ResolveFace("Helv", true, false).file);
    // Selection bits pick the file but leave the realised name alone, so "Helv" asked in bold
    // still reads back as plain "Helv".
    EXPECT_EQ(ResolveFace("Helv", true, false).realisedName, "Helv");
}

// A name that matches nothing falls back to the sans family with matched false. Its trailing Bold
// word still takes effect and appears in the realised name on the substitute family, giving
// "DejaVu Sans Bold".
TEST(FontFaces, UnknownFamiliesGetTheSansSubstituteUnderItsOwnName) {
    const ResolvedFace& face = ResolveFace("No Such Face Bold", false, false);
    EXPECT_FALSE(face.matched);
    EXPECT_EQ(face.family, "DejaVu Sans");
    EXPECT_EQ(face.realisedName, "DejaVu Sans Bold");
    EXPECT_TRUE(face.designBold || face.simulateBold);
    EXPECT_FALSE(ResolveFace("", false, false).matched);
}

// The first four entries are the aliases in a fixed order. From index 4 on, entries are strictly
// ascending by name. Every entry must resolve back to itself with the same file and no simulated
// style, so each listed name is a design face of its own.
TEST(FontFaces, TheListStartsWithTheAliasesAndEveryListedNameReadsBack) {
    const auto& listed = ListedFaces();
    ASSERT_GE(listed.size(), 6u);
    EXPECT_EQ(listed[0].realisedName, "System");
    EXPECT_EQ(listed[1].realisedName, "Helv");
    EXPECT_EQ(listed[2].realisedName, "Courier");
    EXPECT_EQ(listed[3].realisedName, "Tms Rmn");
    std::set<std::string> names;
    for (size_t i = 0; i < listed.size(); ++i) {
        const ResolvedFace& entry = listed[i];
        // The set's insert reports false as its second member for a name already seen, which
        // catches a duplicate entry.
        EXPECT_TRUE(names.insert(entry.realisedName).second)
            << "listed twice: " << entry.realisedName;
        if (i > 4) {
            EXPECT_LT(listed[i - 1].realisedName, entry.realisedName);
        }
        const ResolvedFace& back = ResolveFace(entry.realisedName, false, false);
        EXPECT_TRUE(back.matched) << entry.realisedName;
        EXPECT_EQ(back.realisedName, entry.realisedName);
        EXPECT_EQ(back.file, entry.file) << entry.realisedName;
        // A listed face is its own design file, so reading it back never needs simulated bold or
        // italic.
        EXPECT_FALSE(back.simulateBold || back.simulateItalic) << entry.realisedName;
    }
    EXPECT_TRUE(names.count("DejaVu Sans"));
    EXPECT_TRUE(names.count("DejaVu Sans Bold"));
    EXPECT_TRUE(names.count("DejaVu Sans Mono"));
    EXPECT_TRUE(names.count("DejaVu Serif"));
}

// Bytes 0x00 to 0x7F map to equal code points, as the first three cases check. The remaining cases
// sample the upper half, including both of its ends, 0x80 and 0xFF.
TEST(CodePage850, HighHalfMapsToItsUnicodeCharacters) {
    struct Case {
        unsigned char byte;
        char32_t code;
    };
    const Case cases[] = {{0x00, 0x0000}, {0x41, 'A'},    {0x7F, 0x7F},   {0x80, 0x00C7},
                          {0x81, 0x00FC}, {0x9C, 0x00A3}, {0x9F, 0x0192}, {0xB0, 0x2591},
                          {0xC4, 0x2500}, {0xD5, 0x0131}, {0xE1, 0x00DF}, {0xEE, 0x00AF},
                          {0xF2, 0x2017}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
    // Streaming the byte as an int makes a failure print it as a number rather than as a raw
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(Cp850ToUnicode(c.byte), c.code) << int(c.byte);
}
