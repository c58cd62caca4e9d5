/*
 * Turns a font request into FreeType outlines in 16.16 fixed point. MatchGlyphFace asks fontconfig
 * for a scalable file, under gConfigMutex and an optional pinned configuration, and prefers a
 * TrueType file of the same family. TGlyphOutlineSource::Open creates the FreeType library on
 * first use and sizes each face at 1000 pixels per em. TGlyphFace::LoadGlyph applies fontconfig's
 * emboldening and matrix, then converts each contour into line runs and quadratic records,
 * splitting cubics into quadratics. gFaceLifeMutex serialises creating and disposing faces, and
 * every face shares the library through a shared pointer.
 */
#include "platform/GlyphOutlines.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include "platform/Rounding.h"

// Shared by the source and each face it opens, so FreeType is shut down only once the last holder
// drops it.
struct TGlyphLibrary {
    FT_Library Library = nullptr;
    ~TGlyphLibrary()
    {
        if (Library) FT_Done_FreeType(Library);
    }
};

// FreeType lets faces of one library be used from different threads, but their creation and disposal
// change the library itself: those are taken one at a time, whichever source or document asks.
static std::recursive_mutex gFaceLifeMutex;  // a face refused inside Open is disposed of under it

// Destroys its face under gFaceLifeMutex, which is recursive because Open, already holding it,
// destroys a refused face on its early returns.
struct TGlyphFace::TFace {
    FT_Face Face = nullptr;
    ~TFace()
    {
        if (!Face) return;
        std::lock_guard lock(gFaceLifeMutex);
        FT_Done_Face(Face);
    }
};

namespace {

// The em of every face, in pixels: outlines then come out in the units the text layout works in.
constexpr FT_UInt kPixelsPerEm = 1000;

// Largest distance, in 16.16 font units, between a cubic and the quadratics that replace it: a quarter
// unit is far below the flattening tolerance of the layout.
constexpr double kCubicTolerance = 0.25 * kFixedOne;
constexpr int kMaxCubicPieces = 32;

std::mutex gConfigMutex;
FcConfig* gConfig = nullptr;  // a pinned configuration; null means the system's

// 26.6 pixels to 16.16; values beyond 32 em saturate instead of wrapping.
int32_t ToFixed(FT_Pos v)
{
    // Multiplying by 1024 moves the binary point from 6 to 16 bits, so one pixel goes from 64 to
    // 65536; the 64-bit product is clamped before narrowing.
    const int64_t fixed = static_cast<int64_t>(v) * 1024;
    return static_cast<int32_t>(
        std::clamp<int64_t>(fixed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TFixedPoint ToFixed(const FT_Vector& v)
{
    return {ToFixed(v.x), ToFixed(v.y)};
}

TFixedPoint Midpoint(TFixedPoint a, TFixedPoint b)
{
    // Sums in 64 bits so two large coordinates cannot overflow; the division truncates toward
    // zero, so (-3 + 0) / 2 gives -1.
    return {static_cast<int32_t>((int64_t{a.X} + b.X) / 2), static_cast<int32_t>((int64_t{a.Y} + b.Y) / 2)};
}

int32_t ToFixedRounded(double v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfEven(v), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Replaces the cubic p0 c1 c2 p3 by quadratics through equal steps of its parameter, each quadratic sharing
// the ends and end tangents of its piece; the step count follows the cubic's distance from a quadratic.
void AddCubic(TFixedPoint p0, TFixedPoint c1, TFixedPoint c2, TFixedPoint p3,
              std::vector<TGlyphCurveRecord>& curves)
{
    const double x[4] = {double(p0.X), double(c1.X), double(c2.X), double(p3.X)};
    const double y[4] = {double(p0.Y), double(c1.Y), double(c2.Y), double(p3.Y)};
    // The third difference p3 - 3c2 + 3c1 - p0 is zero for a cubic that is a raised quadratic;
    // sqrt(3)/36 times its length bounds the distance to a single quadratic.
    const double error = std::sqrt(3.0) / 36.0 *
                         std::hypot(x[3] - 3 * x[2] + 3 * x[1] - x[0], y[3] - 3 * y[2] + 3 * y[1] - y[0]);
    // Splitting into n equal steps divides that error by n cubed, hence the cube root: an error of
    // 8 tolerances gives n = 2, and a straight cubic still gives 1.
    const int n =
        std::clamp(static_cast<int>(std::ceil(std::cbrt(error / kCubicTolerance))), 1, kMaxCubicPieces);
    auto at = [](const double* c, double t) {
        const double s = 1 - t;
        return s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] + t * t * t * c[3];
    };
    auto slope = [](const double* c, double t) {
        const double s = 1 - t;
        return 3 * (s * s * (c[1] - c[0]) + 2 * s * t * (c[2] - c[1]) + t * t * (c[3] - c[2]));
    };
    for (int k = 0; k < n; ++k) {
        const double t0 = double(k) / n;
        const double t1 = double(k + 1) / n;
        const double h = (t1 - t0) / 3;
        const double x0 = at(x, t0), y0 = at(y, t0), x3 = at(x, t1), y3 = at(y, t1);
        const double x1 = x0 + h * slope(x, t0), y1 = y0 + h * slope(y, t0);
        const double x2 = x3 - h * slope(x, t1), y2 = y3 - h * slope(y, t1);
        // The average of (3c1 - p0)/2 and (3c2 - p3)/2, the quadratic controls that would each
        // keep only one end tangent.
        const TFixedPoint control{ToFixedRounded((3 * (x1 + x2) - (x0 + x3)) / 4),
                                  ToFixedRounded((3 * (y1 + y2) - (y0 + y3)) / 4)};
        // The last piece ends on p3 itself, not on a rounded evaluation, so the contour goes on
        // from the exact point.
        const TFixedPoint end = k == n - 1 ? p3 : TFixedPoint{ToFixedRounded(x3), ToFixedRounded(y3)};
        curves.push_back({grQSpline, {control, end}});
    }
}

struct TTaggedPoint {
    TFixedPoint P;
    int Tag;
};

// One FreeType contour as records. It starts on its first on-curve point, or on the midpoint of its first
// and last points when every point is off the curve; the walk then closes back to the start.
TGlyphContourRecord ConvertContour(const FT_Outline& outline, int first, int last)
{
    const int n = last - first + 1;
    auto tagged = [&](int i) {
        return TTaggedPoint{ToFixed(outline.points[first + i]), FT_CURVE_TAG(outline.tags[first + i])};
    };
    int startIndex = -1;
    for (int i = 0; i < n && startIndex < 0; ++i)
        if (tagged(i).Tag == FT_CURVE_TAG_ON) startIndex = i;

    TGlyphContourRecord contour;
    std::vector<TTaggedPoint> walk;
    if (startIndex >= 0) {
        contour.Start = tagged(startIndex).P;
        // The walk begins after the start point and wraps around, leaving the start out; the end
        // of the walk closes back to it.
        for (int k = 1; k < n; ++k) walk.push_back(tagged((startIndex + k) % n));
    } else {
        // Two conic controls in a row imply an on-curve point midway between them, so the midpoint
        // of the last and first points stands as the start and all n points follow.
        contour.Start = Midpoint(tagged(0).P, tagged(n - 1).P);
        for (int k = 0; k < n; ++k) walk.push_back(tagged(k));
    }

    auto& curves = contour.Curves;
    TFixedPoint current = contour.Start;
    size_t i = 0;
    auto isCubicPair = [&](size_t at) {
        return at + 1 < walk.size() && walk[at].Tag == FT_CURVE_TAG_CUBIC &&
               walk[at + 1].Tag == FT_CURVE_TAG_CUBIC;
    };
    while (i < walk.size()) {
        if (walk[i].Tag == FT_CURVE_TAG_ON) {
            // Consecutive on-curve points share one grLine record as a polyline; a new record
            // begins only at the start or after a curve. A lone on-curve point gives no records.
            if (curves.empty() || curves.back().Type != grLine) curves.push_back({grLine, {}});
            curves.back().Points.push_back(walk[i].P);
            current = walk[i].P;
            ++i;
        } else if (isCubicPair(i)) {
            const TFixedPoint end = i + 2 < walk.size() ? walk[i + 2].P : contour.Start;
            AddCubic(current, walk[i].P, walk[i + 1].P, end, curves);
            current = end;
            i += 3;
        } else {
            // A run of conic control points (cubic ones inside it count as conic), ended by the next
            // on-curve point or, at the end of the contour, by the start.
            TGlyphCurveRecord spline{grQSpline, {}};
            while (i < walk.size() && walk[i].Tag != FT_CURVE_TAG_ON) spline.Points.push_back(walk[i++].P);
            spline.Points.push_back(i < walk.size() ? walk[i++].P : contour.Start);
            current = spline.Points.back();
            curves.push_back(std::move(spline));
        }
    }
    return contour;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal lengths and equal bytes after std::tolower; the uint8_t cast keeps bytes above 127
    // from reaching tolower as negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

struct TPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// fontconfig reads a null config as its current one; the result is null when substitution fails or
// nothing matches.
TPattern MatchPattern(FcConfig* config, const std::string& family, bool bold, bool italic, bool trueTypeOnly)
{
    TPattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Documents made elsewhere name Arial most of all; its metric twin keeps their line breaks.
    if (EqualsNoCase(family, "Arial"))
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("Liberation Sans"));
    if (bold) FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    if (italic) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (trueTypeOnly)
        FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return TPattern(FcFontMatch(config, pattern.get(), &result));
}

std::string StringOf(const FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

}  // namespace

// ---- Face matching ----

void SetGlyphFontConfigFile(const std::string& fileName)
{
    std::lock_guard lock(gConfigMutex);
    // The old configuration is dropped before the new one is tried, so an empty name, or a file
    // that fails to load or build, leaves gConfig null and the system's configuration in use.
    if (gConfig) FcConfigDestroy(gConfig);
    gConfig = nullptr;
    if (fileName.empty()) return;
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(fileName.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return;
    }
    gConfig = config;
}

std::optional<TGlyphFaceMatch> MatchGlyphFace(const std::string& family, bool bold, bool italic)
{
    std::lock_guard lock(gConfigMutex);
    TPattern best = MatchPattern(gConfig, family, bold, italic, false);
    if (!best) return std::nullopt;
    // The TrueType match replaces the first only when its family name is the same, so the
    // preference never changes the family chosen.
    if (StringOf(best.get(), FC_FONTFORMAT) != "TrueType") {
        // A family that also comes as a TrueType file is read from that one.
        TPattern trueType = MatchPattern(gConfig, family, bold, italic, true);
        if (trueType && StringOf(trueType.get(), FC_FONTFORMAT) == "TrueType" &&
            StringOf(trueType.get(), FC_FAMILY) == StringOf(best.get(), FC_FAMILY))
            best = std::move(trueType);
    }
    TGlyphFaceMatch match;
    match.FileName = StringOf(best.get(), FC_FILE);
    if (match.FileName.empty()) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(best.get(), FC_INDEX, 0, &index) == FcResultMatch) match.FaceIndex = index;
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(best.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch) match.Embolden = embolden;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(best.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        match.HasMatrix = true;
        match.Matrix[0] = matrix->xx;
        match.Matrix[1] = matrix->xy;
        match.Matrix[2] = matrix->yx;
        match.Matrix[3] = matrix->yy;
    }
    return match;
}

std::vector<std::string> ScalableFontFamilies()
{
    std::vector<std::string> families;
    {
        std::lock_guard lock(gConfigMutex);
        TPattern pattern(FcPatternCreate());
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
            FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
        std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            FcFontList(gConfig, pattern.get(), objects.get()), FcFontSetDestroy);
        if (!fonts) return families;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                if (family != nullptr && *family != 0)
                    families.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    const auto lower = [](const std::string& name) {
        std::string folded = name;
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    };
    // Ordered without regard to case, with the exact bytes breaking ties, so exact duplicates sit
    // next to each other for std::unique.
    std::sort(families.begin(), families.end(), [&](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    // Only exact duplicates are removed: "Arial" and "arial" both stay.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// ---- Source and faces ----

TGlyphOutlineSource::TGlyphOutlineSource() = default;
TGlyphOutlineSource::~TGlyphOutlineSource() = default;

std::unique_ptr<TGlyphFace> TGlyphOutlineSource::OpenFace(const std::string& family, bool bold, bool italic)
{
    const std::optional<TGlyphFaceMatch> match = MatchGlyphFace(family, bold, italic);
    if (!match) return nullptr;
    return Open(*match);
}

std::unique_ptr<TGlyphFace> TGlyphOutlineSource::OpenFile(const std::string& fileName, int faceIndex)
{
    TGlyphFaceMatch match;
    match.FileName = fileName;
    match.FaceIndex = faceIndex;
    return Open(match);
}

std::unique_ptr<TGlyphFace> TGlyphOutlineSource::Open(const TGlyphFaceMatch& match)
{
    // The whole of Open runs under the lock, since creating the library and FT_New_Face both
    // change library state.
    std::lock_guard lock(gFaceLifeMutex);
    // The library is made on first use and kept even if this face then fails; a failed init leaves
    // FLibrary empty, so the next call tries again.
    if (!FLibrary) {
        auto library = std::make_shared<TGlyphLibrary>();
        if (FT_Init_FreeType(&library->Library) != 0) return nullptr;
        FLibrary = std::move(library);
    }
    // From here TFace owns the face, so each early return below disposes of it.
    auto face = std::make_unique<TGlyphFace::TFace>();
    if (FT_New_Face(FLibrary->Library, match.FileName.c_str(), match.FaceIndex, &face->Face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face->Face) || face->Face->units_per_EM == 0) return nullptr;
    // At 1000 pixels per em a pixel is a thousandth of an em, the unit that Metrics and LoadGlyph
    // report in; Metrics also divides by units_per_EM, hence the zero check above.
    if (FT_Set_Pixel_Sizes(face->Face, kPixelsPerEm, kPixelsPerEm) != 0) return nullptr;
    // Symbol fonts map their glyphs in a private range only; letters reach them there.
    if (!face->Face->charmap) FT_Select_Charmap(face->Face, FT_ENCODING_MS_SYMBOL);
    return std::unique_ptr<TGlyphFace>(new TGlyphFace(FLibrary, match, std::move(face)));
}

TGlyphFace::TGlyphFace(std::shared_ptr<TGlyphLibrary> library, TGlyphFaceMatch match,
                       std::unique_ptr<TFace> face)
    : FLibrary(std::move(library)), FMatch(std::move(match)), FFace(std::move(face))
{
}

TGlyphFace::~TGlyphFace() = default;

std::optional<TGlyphFaceMetrics> TGlyphFace::Metrics() const
{
    const FT_Face face = FFace->Face;
    // Converts font units to thousandths of an em: with 2048 units per em, a usWinAscent of 1854
    // gives round(905.27) = 905.
    const double scale = 1000.0 / face->units_per_EM;
    // The Windows ascent and descent are what the line height of text elsewhere was built on, not the
    // typographic values of the horizontal header.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType gives an OS/2 version of 0xFFFF for a placeholder table without usable values;
    // hhea's descender is negative below the baseline, hence its sign change.
    if (os2 && os2->version != 0xFFFF)
        return TGlyphFaceMetrics{RoundToInt(os2->usWinAscent * scale), RoundToInt(os2->usWinDescent * scale)};
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea)
        return TGlyphFaceMetrics{RoundToInt(hhea->Ascender * scale), RoundToInt(-hhea->Descender * scale)};
    return std::nullopt;
}

bool TGlyphFace::LoadGlyph(char16_t code, TGlyphOutline& glyph) const
{
    const FT_Face face = FFace->Face;
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Symbol fonts place their glyphs at 0xF000 plus the code, so codes below 0x100 are tried
    // there; an index that is still 0 loads the font's missing-glyph shape.
    if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && code < 0x100)
        index = FT_Get_Char_Index(face, 0xF000 + code);
    // Unhinted, the outline keeps its design shape; without bitmaps, an embedded bitmap cannot
    // take the outline's place.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& outline = slot->outline;
    if (FMatch.Embolden) {
        // The strength FreeType's own emboldening uses: a 24th of the em.
        const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_EmboldenXY(&outline, strength, strength);
    }
    if (FMatch.HasMatrix) {
        FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(FMatch.Matrix[0] * 65536)),
                         static_cast<FT_Fixed>(std::lround(FMatch.Matrix[1] * 65536)),
                         static_cast<FT_Fixed>(std::lround(FMatch.Matrix[2] * 65536)),
                         static_cast<FT_Fixed>(std::lround(FMatch.Matrix[3] * 65536))};
        FT_Outline_Transform(&outline, &matrix);
    }

    // Reset only now, so a failed load leaves the caller's glyph as it was and a successful one
    // never keeps old contours.
    glyph = TGlyphOutline{};
    glyph.Metrics.Advance = RoundToInt(slot->linearHoriAdvance / 65536.0);
    // An outline without contours, such as a space, keeps its advance and gets a 1 by 1 black box.
    if (outline.n_contours <= 0 || outline.n_points <= 0) {
        glyph.Metrics.BlackBoxX = glyph.Metrics.BlackBoxY = 1;
        return true;
    }
    FT_BBox box;
    FT_Outline_Get_BBox(&outline, &box);
    // Box values are 26.6; flooring the minimum and taking the ceiling of the maximum encloses the
    // outline in whole pixels: xMin -32 and xMax 600 give OriginX -1 and BlackBoxX 10 - (-1) = 11.
    auto floorPixel = [](FT_Pos v) { return static_cast<int>(std::floor(v / 64.0)); };
    auto ceilPixel = [](FT_Pos v) { return static_cast<int>(std::ceil(v / 64.0)); };
    glyph.Metrics.OriginX = floorPixel(box.xMin);
    glyph.Metrics.OriginY = ceilPixel(box.yMax);
    glyph.Metrics.BlackBoxX = ceilPixel(box.xMax) - floorPixel(box.xMin);
    glyph.Metrics.BlackBoxY = ceilPixel(box.yMax) - floorPixel(box.yMin);

    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        // A contour end that lies before its first point or past the points is skipped instead of
        // read, and first still moves past it.
        if (last >= first && last < outline.n_points)
            glyph.Contours.push_back(ConvertContour(outline, first, last));
        first = last + 1;
    }
    return true;
}
