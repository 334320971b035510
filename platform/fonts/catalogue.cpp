#include "platform/fonts/catalogue.h"

#include "platform/core/trace.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace kova::pm::fonts {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

struct Alias {
    const char* name;    // canonical spelling
    const char* generic; // fontconfig generic family
};

// The first four are the ones the enumeration lists.
constexpr Alias kAliases[] = {
    {"System", "sans-serif"},
    {"Helv", "sans-serif"},
    {"Courier", "monospace"},
    {"Tms Rmn", "serif"},
    {"System Proportional", "sans-serif"},
    {"Helvetica", "sans-serif"},
    {"System Monospaced", "monospace"},
    {"Times New Roman", "serif"},
};
constexpr size_t kListedAliases = 4;

const Alias* FindAlias(std::string_view family) {
    for (const Alias& alias : kAliases)
        if (EqualNoCase(alias.name, family))
            return &alias;
    return nullptr;
}

bool IsOutline(FcPattern* pattern) {
    FcBool outline = FcFalse;
    return FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

// Whether a built configuration offers a scalable font, the only kind the catalogue takes: a
// directory or configuration file may load without offering any.
bool OffersAFont(FcConfig* config) {
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(config, which);
        for (int i = 0; set && i < set->nfont; ++i)
            if (IsOutline(set->fonts[i]))
                return true;
    }
    return false;
}

// The fonts of the run: the system's configuration, or with KOVA_FONTS only the fonts of that
// directory (or what that configuration file sets up), so metrics need not depend on what else
// a machine has installed. The system's configuration is parsed only when it is the one used:
// with KOVA_FONTS it is never needed unless that names nothing usable.
FcConfig* Config() {
    static FcConfig* config = [] {
        // Nothing of fontconfig's is kept past a call (the catalogue copies what it needs), so
        // its state can be freed at exit; leak checkers then stay quiet.
        std::atexit(FcFini);
        const char* path = std::getenv("KOVA_FONTS");
        if (path && *path) {
            FcConfig* own = FcConfigCreate();
            struct stat info {};
            bool loaded = false;
            if (own && stat(path, &info) == 0) {
                auto* name = reinterpret_cast<const FcChar8*>(path);
                loaded = S_ISDIR(info.st_mode) ? FcConfigAppFontAddDir(own, name)
                                               : FcConfigParseAndLoad(own, name, FcFalse);
            }
            if (loaded && FcConfigBuildFonts(own) && OffersAFont(own) && FcConfigSetCurrent(own)) {
                FcConfigDestroy(own); // the current configuration keeps its own reference
                Trace("fonts", "KOVA_FONTS: fonts from %s only", path);
            } else {
                if (own)
                    FcConfigDestroy(own);
                // Not silent: the pictures and metrics then depend on the machine's fonts.
                std::fprintf(stderr,
                             "KOVA: KOVA_FONTS=%s: no usable fonts there; using the system's "
                             "fonts\n",
                             path);
            }
        }
        return FcConfigGetCurrent(); // loads the system's configuration unless one is set
    }();
    return config;
}

std::string StringOf(FcPattern* pattern, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

int IntOf(FcPattern* pattern, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Fills the file-level fields of a face from a fontconfig pattern.
ResolvedFace FaceOf(FcPattern* pattern) {
    ResolvedFace face;
    face.file = StringOf(pattern, FC_FILE);
    face.index = IntOf(pattern, FC_INDEX, 0);
    face.family = StringOf(pattern, FC_FAMILY);
    int weight = IntOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    face.designBold = weight >= FC_WEIGHT_BOLD;
    face.designItalic = IntOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    face.weightClass = FcWeightToOpenType(weight);
    if (face.weightClass <= 0)
        face.weightClass = face.designBold ? 700 : 400;
    return face;
}

// The best installed scalable face for a family (a generic one included) and style.
ResolvedFace MatchFamily(const char* family, bool bold, bool italic) {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    FcPatternDestroy);
    // The project's own families come first wherever they are installed, so the classic names
    // look the same on every machine; fontconfig's generic choice is the fallback.
    static const char* const kPreferred[][2] = {{"sans-serif", "DejaVu Sans"},
                                                {"monospace", "DejaVu Sans Mono"},
                                                {"serif", "DejaVu Serif"}};
    for (const auto& preferred : kPreferred)
        if (std::strcmp(family, preferred[0]) == 0)
            FcPatternAddString(pattern.get(), FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(preferred[1]));
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
        FcFontSort(Config(), pattern.get(), FcTrue, nullptr, &result), FcFontSetDestroy);
    if (!set)
        return {};
    for (int i = 0; i < set->nfont; ++i) {
        if (!IsOutline(set->fonts[i]))
            continue;
        FcPattern* rendered = FcFontRenderPrepare(Config(), pattern.get(), set->fonts[i]);
        ResolvedFace face = FaceOf(rendered ? rendered : set->fonts[i]);
        if (rendered)
            FcPatternDestroy(rendered);
        if (!face.file.empty())
            return face;
    }
    return {};
}

// The words an installed face is listed with after its family: its own style words other than
// the plain ones, then "Bold" and "Italic" from its design, so that every listed name reads back
// to the same face through SplitFaceName.
std::string StyleWords(const ResolvedFace& face, const std::string& style) {
    static const char* const kDropped[] = {"regular", "book",   "normal", "roman",
                                           "bold",    "italic", "oblique"};
    std::string words;
    size_t pos = 0;
    while (pos < style.size()) {
        size_t end = style.find(' ', pos);
        if (end == std::string::npos)
            end = style.size();
        std::string word = style.substr(pos, end - pos);
        pos = end + 1;
        std::string lower = Lower(word);
        if (word.empty() || std::any_of(std::begin(kDropped), std::end(kDropped),
                                        [&](const char* d) { return lower == d; }))
            continue;
        words += " " + word;
    }
    if (face.designBold)
        words += " Bold";
    if (face.designItalic)
        words += " Italic";
    return words;
}

// The best face for a generic family and style, asked of fontconfig once per run: sorting the
// installed fonts is the costly part of resolving a name.
const ResolvedFace& MatchedFamily(const char* generic, bool bold, bool italic) {
    static auto* matched = new std::map<std::tuple<std::string, bool, bool>, ResolvedFace>;
    auto key = std::make_tuple(std::string(generic), bold, italic);
    if (auto found = matched->find(key); found != matched->end())
        return found->second;
    return matched->emplace(key, MatchFamily(generic, bold, italic)).first->second;
}

// The regular sans-serif face: the substitute for unknown names and the system face.
const ResolvedFace& SansFace() {
    return MatchedFamily("sans-serif", false, false);
}

// The enumeration's list, made when it is first needed: it asks fontconfig for every installed
// face, which drawing the classic names never needs.
std::vector<ResolvedFace> MakeList() {
    std::vector<ResolvedFace> listed;
    for (size_t i = 0; i < kListedAliases; ++i) {
        ResolvedFace face = MatchedFamily(kAliases[i].generic, false, false);
        face.matched = true;
        face.realisedName = face.familyPart = kAliases[i].name;
        if (!face.file.empty())
            listed.push_back(face);
    }

    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, nullptr), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, nullptr),
        FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
        FcFontList(Config(), pattern.get(), objects.get()), FcFontSetDestroy);
    std::vector<ResolvedFace> installed;
    for (int i = 0; set && i < set->nfont; ++i) {
        ResolvedFace face = FaceOf(set->fonts[i]);
        if (face.file.empty() || face.family.empty())
            continue;
        face.matched = true;
        face.realisedName = face.family + StyleWords(face, StringOf(set->fonts[i], FC_STYLE));
        face.familyPart = SplitFaceName(face.realisedName).family;
        installed.push_back(face);
    }
    // Sorted by name, then file, so duplicates keep a stable winner.
    std::sort(installed.begin(), installed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.realisedName, a.file, a.index) <
               std::tie(b.realisedName, b.file, b.index);
    });
    for (const ResolvedFace& face : installed) {
        bool duplicate = std::any_of(listed.begin(), listed.end(), [&](const auto& f) {
            return EqualNoCase(f.realisedName, face.realisedName);
        });
        if (!duplicate)
            listed.push_back(face);
    }
    Trace("fonts", "catalogue: %zu faces listed; sans-serif is %s", listed.size(),
          SansFace().file.empty() ? "missing" : SansFace().file.c_str());
    return listed;
}

const std::vector<ResolvedFace>& Listed() {
    static auto* listed = new std::vector<ResolvedFace>(MakeList());
    return *listed;
}

// Names resolved so far, by lower-case name and the extra style requests.
std::map<std::tuple<std::string, bool, bool>, ResolvedFace>& Resolved() {
    static auto* resolved = new std::map<std::tuple<std::string, bool, bool>, ResolvedFace>;
    return *resolved;
}

std::string Words(bool bold, bool italic) {
    return std::string(bold ? " Bold" : "") + (italic ? " Italic" : "");
}

} // namespace

FaceNameParts SplitFaceName(std::string_view name) {
    FaceNameParts parts;
    std::string_view rest = Trim(name);
    for (;;) {
        size_t space = rest.rfind(' ');
        if (space == std::string_view::npos)
            break;
        std::string word = Lower(rest.substr(space + 1));
        if (word == "bold" && !parts.boldWord)
            parts.boldWord = true;
        else if (word == "italic" && !parts.italicWord)
            parts.italicWord = true;
        else
            break;
        rest = Trim(rest.substr(0, space));
    }
    parts.family = std::string(rest);
    return parts;
}

const ResolvedFace& ResolveFace(std::string_view faceName, bool bold, bool italic) {
    auto key = std::make_tuple(Lower(Trim(faceName)), bold, italic);
    if (auto found = Resolved().find(key); found != Resolved().end())
        return found->second;

    FaceNameParts parts = SplitFaceName(faceName);
    bool wantBold = bold || parts.boldWord;
    bool wantItalic = italic || parts.italicWord;
    ResolvedFace face;
    if (const Alias* alias = FindAlias(parts.family)) {
        face = MatchedFamily(alias->generic, wantBold, wantItalic);
        face.matched = true;
        face.familyPart = alias->name;
    } else {
        // Among the installed faces listed under this family, the one whose own style is
        // closest: exact first, then one that lacks only what can be synthesised.
        const ResolvedFace* best = nullptr;
        int bestScore = -1;
        for (const ResolvedFace& listed : Listed()) {
            if (!EqualNoCase(listed.familyPart, parts.family) || FindAlias(listed.familyPart))
                continue;
            int score = 0;
            if (listed.designBold == wantBold)
                score += 2;
            else if (!listed.designBold)
                score += 1; // can be emboldened
            if (listed.designItalic == wantItalic)
                score += 2;
            else if (!listed.designItalic)
                score += 1; // can be slanted
            if (score > bestScore) {
                best = &listed;
                bestScore = score;
            }
        }
        if (best) {
            face = *best;
            face.matched = true;
        } else {
            face = MatchedFamily("sans-serif", wantBold, wantItalic);
            face.matched = false;
            face.familyPart = SplitFaceName(SansFace().family).family;
        }
    }
    face.realisedName = face.familyPart + Words(parts.boldWord, parts.italicWord);
    face.simulateBold = wantBold && !face.designBold;
    face.simulateItalic = wantItalic && !face.designItalic;
    return Resolved().emplace(key, std::move(face)).first->second;
}

const ResolvedFace& SystemFace() {
    return ResolveFace("System", false, false);
}

const std::vector<ResolvedFace>& ListedFaces() {
    return Listed();
}

} // namespace kova::pm::fonts
