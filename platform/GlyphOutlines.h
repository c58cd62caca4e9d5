#pragma once
// Glyph outlines of installed TrueType faces at 1000 pixels per em, in the record model of a native outline
// call: per contour a start point followed by runs of straight lines and of quadratic splines (off-curve
// points with implied on-curve midpoints, the last point of a run on the curve). Coordinates are 16.16 fixed
// point with y pointing up; the font's em is 1000 units.
//
// Faces are chosen by fontconfig (family, bold, italic; its synthetic emboldening and slant matrix applied)
// and read by FreeType without hinting. Cubic (CFF) outlines arrive converted to quadratic runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A 16.16 fixed-point point: value x 65536.
struct TFixedPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

constexpr int32_t kFixedOne = 65536;

// The outline points of one laid-out text: thousands of characters of any real face. Beyond it a text would
// take gigabytes to lay out and draw, so it draws nothing.
inline constexpr int64_t kMaxLayoutPoints = int64_t{1} << 20;

// Kinds of curve record.
enum TGlyphRecordType : uint16_t {
    grLine = 1,     // straight lines through every point
    grQSpline = 2,  // a quadratic B-spline: off-curve points, the last one on the curve
};

struct TGlyphCurveRecord {
    uint16_t Type = grLine;
    std::vector<TFixedPoint> Points;
};

// One closed contour: it starts at Start, runs through its records and closes back to Start.
struct TGlyphContourRecord {
    TFixedPoint Start;
    std::vector<TGlyphCurveRecord> Curves;
};

// Metrics in font units (1000 per em), y up: the advance of the pen, the top-left of the black box relative
// to the pen on the baseline, and the black box size. A glyph without contours (a space) has a 1 x 1 box.
struct TGlyphMetrics {
    int Advance = 0;
    int OriginX = 0;
    int OriginY = 0;
    int BlackBoxX = 0;
    int BlackBoxY = 0;
};

struct TGlyphOutline {
    TGlyphMetrics Metrics;
    std::vector<TGlyphContourRecord> Contours;  // empty for a blank glyph
};

// Ascent and descent of the face's line, font units (from the OS/2 table's Windows metrics).
struct TGlyphFaceMetrics {
    int Ascent = 0;
    int Descent = 0;
};

// What fontconfig picked for a request: the file and face, and the synthesis it asks for.
struct TGlyphFaceMatch {
    std::string FileName;
    int FaceIndex = 0;
    bool Embolden = false;
    bool HasMatrix = false;
    double Matrix[4] = {1, 0, 0, 1};  // xx, xy, yx, yy
};

struct TGlyphLibrary;

// One opened face at 1000 pixels per em. Not safe for use from two threads at once.
class TGlyphFace {
public:
    ~TGlyphFace();
    TGlyphFace(const TGlyphFace&) = delete;
    TGlyphFace& operator=(const TGlyphFace&) = delete;

    const std::string& FileName() const { return FMatch.FileName; }
    int FaceIndex() const { return FMatch.FaceIndex; }
    // Nothing when the face has neither an OS/2 nor a horizontal header table.
    std::optional<TGlyphFaceMetrics> Metrics() const;
    // The outline of the glyph the face maps the UTF-16 code unit to (its missing-glyph shape when it maps
    // none). False when FreeType cannot load it.
    bool LoadGlyph(char16_t code, TGlyphOutline& glyph) const;

private:
    friend class TGlyphOutlineSource;
    struct TFace;
    TGlyphFace(std::shared_ptr<TGlyphLibrary> library, TGlyphFaceMatch match, std::unique_ptr<TFace> face);

    std::shared_ptr<TGlyphLibrary> FLibrary;  // kept alive while a face of it exists
    TGlyphFaceMatch FMatch;
    std::unique_ptr<TFace> FFace;
};

// The FreeType library the faces of one owner share; created on first use.
class TGlyphOutlineSource {
public:
    TGlyphOutlineSource();
    ~TGlyphOutlineSource();
    TGlyphOutlineSource(const TGlyphOutlineSource&) = delete;
    TGlyphOutlineSource& operator=(const TGlyphOutlineSource&) = delete;

    // The installed face that best matches family (UTF-8), weight and slant; an unknown family gets the
    // closest face fontconfig offers. Nothing only when no face opens at all.
    std::unique_ptr<TGlyphFace> OpenFace(const std::string& family, bool bold, bool italic);
    // A face straight from a font file, without synthesis; nothing when it does not open.
    std::unique_ptr<TGlyphFace> OpenFile(const std::string& fileName, int faceIndex = 0);

private:
    std::unique_ptr<TGlyphFace> Open(const TGlyphFaceMatch& match);
    std::shared_ptr<TGlyphLibrary> FLibrary;
};

// The face fontconfig picks for a request (Arial falls back on the metric-compatible Liberation Sans;
// TrueType files are preferred among those of the matched family). Nothing when fontconfig offers none.
std::optional<TGlyphFaceMatch> MatchGlyphFace(const std::string& family, bool bold, bool italic);

// The family names of every scalable face fontconfig knows (each name a face answers to), sorted without
// regard to case, each once: the names a font box offers, every one of which MatchGlyphFace outlines.
std::vector<std::string> ScalableFontFamilies();

// From now on faces are matched under this fontconfig file instead of the system configuration (tests pin
// their fonts so); an empty name returns to the system configuration.
void SetGlyphFontConfigFile(const std::string& fileName);
