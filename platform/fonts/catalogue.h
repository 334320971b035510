#ifndef KOVA_PLATFORM_FONTS_CATALOGUE_H
#define KOVA_PLATFORM_FONTS_CATALOGUE_H

// The font catalogue on fontconfig: which installed file a face name means, the aliases of the
// classic face names, and the list of faces the enumeration reports.

#include <string>
#include <string_view>
#include <vector>

namespace kova::pm::fonts {

// A face name split into its family part and the trailing style words "Bold" and "Italic"
// (any order, any case), as callers append them to ask for a style.
struct FaceNameParts {
    std::string family;
    bool boldWord = false;
    bool italicWord = false;
};
FaceNameParts SplitFaceName(std::string_view name);

// One installed face file resolved for a request.
struct ResolvedFace {
    std::string file;
    int index = 0;
    std::string family;       // the family as installed, e.g. "DejaVu Sans"
    std::string realisedName; // the name reported back to the program
    std::string familyPart;   // realisedName without its style words
    bool matched = false;     // false: a substitute was used
    bool designBold = false;  // the face itself is bold / italic
    bool designItalic = false;
    bool simulateBold = false; // asked for, lacking in the face: synthesised
    bool simulateItalic = false;
    int weightClass = 400;
};

// Resolves a face name (aliases, then installed faces by their listed names; case-insensitive)
// with extra bold/italic requests; an unknown name gets the sans-serif substitute. The file is
// empty only when no scalable font is installed at all.
const ResolvedFace& ResolveFace(std::string_view faceName, bool bold, bool italic);

// The face of the system font ("System").
const ResolvedFace& SystemFace();

// What the enumeration lists: the aliases first, then every installed scalable face under
// "family" plus its style words, sorted by name.
const std::vector<ResolvedFace>& ListedFaces();

} // namespace kova::pm::fonts

#endif
