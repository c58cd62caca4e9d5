#pragma once
// Glyph outlines for polygon text. Each document owns one TdtpFontManager; text shapes obtain a TdtpFont from
// it by face name and style (AcquireFont) and lay text out with a TdtpFontRenderer made for each run:
//
//     TdtpFont* font = document.FontManager().AcquireFont(name, style, oldFont);
//     TdtpFontRenderer renderer(font);
//     renderer.Size = heightMm;                 // output units per em
//     renderer.LetterSpacing = spacing;         // fraction of the em after each character
//     renderer.MaxSegment = subdivide ? 1 : 0;  // cut longer edges, output units
//     renderer.Placements = &placements;        // caret positions, optional
//     renderer.TextToPolygons(text, polygon, 0, renderer.GetAscent(), 1);
//     renderer.MeasureText(text, width, height);
//
// A font is asked once per character for the outline of its glyph at 1000 units per em; the glyph keeps it
// flattened into lines of 16.16 fixed-point points, y down (baseline at 0, ascenders negative). All cached
// fonts and glyphs travel with the project as "Fonts.dat" (SaveToStream / LoadFromStream of the manager), so
// that the text keeps its look where the font is not installed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FontStyles.h"
#include "engine/text/SortedList.h"
#include "platform/BinaryIO.h"
#include "platform/Exceptions.h"
#include "platform/GlyphOutlines.h"
#include "platform/Streams.h"

using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;

// Lines of 16.16 fixed-point points: glyph outlines in font units, laid-out text in output units. Points are
// added to the last line; a new (or cleared) polygon holds one empty line.
struct TFixedPolygon {
    TArrayOfArrayOfFixedPoint Lines{1};

    void NewLine() { Lines.emplace_back(); }
    void Add(TFixedPoint p) { Lines.back().push_back(p); }
    void Clear() { Lines.assign(1, {}); }
    int LineCount() const { return static_cast<int>(Lines.size()); }
};

class TdtpFont;
class TdtpFontManager;

// A text whose outlines would pass the layout's point cap: it is not drawn.
class ETextTooLarge : public EFormatError {
public:
    using EFormatError::EFormatError;
};

// One character of a font: metrics in font units and its outline, one line per contour.
class TdtpGlyph {
public:
    TdtpGlyph(TdtpFont* font, char16_t ch) : Font(font), Char(ch) {}

    // 0: no outline or no area; 1: positive signed area (y down); 2: negative.
    int GetOrientation() const;
    void SaveToStream(TBinaryWriter& writer) const;
    // Reads one glyph record; raises "Font file is corrupt or incorrect" on any fault.
    void LoadFromStream(TBinaryReader& reader);

    TdtpFont* Font;
    char16_t Char;
    int Advance = 0;
    int Advance2 = 0;  // a copy of Advance, kept only for the stream
    int OriginX = 0;
    int OriginY = 0;
    int BlackBoxX = 0;
    int BlackBoxY = 0;
    std::unique_ptr<TFixedPolygon> Outline;  // none for a blank glyph
};

// The glyphs of a font in ascending character order.
class TdtpGlyphList : public TSortedList<TdtpGlyph> {
public:
    int Compare(const TdtpGlyph* item1, const TdtpGlyph* item2) const override;
    TdtpGlyph* FindGlyph(char16_t ch) const;
};

class TdtpFont {
public:
    TdtpFont(TdtpFontManager* manager, std::string name, TFontStyles style);
    ~TdtpFont();

    // Opens the face for Name and Style once (Ascent and Descent then come from it, unless the font came
    // from a stream); raises "Unable to create font with name "%s"" when no face opens at all.
    void CreateHandle();
    // The cached glyph, or the one fetched now from the face.
    TdtpGlyph* GetGlyph(char16_t ch);
    // Fills the glyph's metrics and outline from the face; a glyph the face cannot give keeps no outline.
    void LoadGlyphOutline(TdtpGlyph& glyph);
    void SaveToStream(TBinaryWriter& writer) const;
    void LoadFromStream(TBinaryReader& reader);

    const std::string& Name() const { return FName; }  // UTF-8
    TFontStyles Style() const { return FStyle; }
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    int RefCount() const { return FRefCount; }
    void SetRefCount(int value) { FRefCount = value; }
    bool HasHandle() const { return FHandle != nullptr; }
    const TdtpGlyphList& Glyphs() const { return FGlyphs; }
    TdtpFontManager* Manager() const { return FManager; }

private:
    std::mutex FGlyphLock;  // GetGlyph may be called from several threads at once
    TdtpGlyphList FGlyphs;
    TdtpFontManager* FManager;
    std::string FName;
    TFontStyles FStyle;  // FontStyleBit of bold, italic, underline, strike-out
    std::unique_ptr<TGlyphFace> FHandle;
    int FAscent = 0;
    int FDescent = 0;
    int FRefCount = 0;
    bool FFromStream = false;  // its Ascent and Descent are the stored ones and stay
};

using TdtpFontList = std::vector<std::unique_ptr<TdtpFont>>;

class TdtpFontManager {
public:
    TdtpFontManager();
    ~TdtpFontManager();
    TdtpFontManager(const TdtpFontManager&) = delete;
    TdtpFontManager& operator=(const TdtpFontManager&) = delete;

    // The font for Name (UTF-8, compared case-sensitively) and Style, shared by reference count. OldFont, the
    // caller's current font, is returned as it is when it matches; otherwise it is released (and freed when
    // no one else uses it). Null for an empty name.
    TdtpFont* AcquireFont(const std::string& name, TFontStyles style, TdtpFont* oldFont);
    TdtpFont* AddFont(const std::string& name, TFontStyles style);
    // Frees every font whose RefCount is below 1.
    void PurgeUnusedFonts();
    // Frees every font (a document being cleared); no one may hold one of them afterwards.
    void Clear();

    // "Fonts.dat". Loading appends the fonts read, all or nothing; their faces are opened only when a glyph
    // the stream lacks is asked for. Raises "Font file is corrupt or incorrect" or "Font file has unknown
    // version".
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

    int Count() const { return static_cast<int>(FFonts.size()); }
    TdtpFont* Fonts(int index) const { return FFonts[index].get(); }
    TGlyphOutlineSource& GlyphSource() { return FGlyphSource; }

private:
    TGlyphOutlineSource FGlyphSource;  // outlives the fonts' faces
    TdtpFontList FFonts;
};

// Where a character landed in a layout, 16.16 output units: the pen position and the pen position plus the
// scaled black box width; the glyph's lines in the output polygon (outline lines plus decoration rectangles).
struct TdtpGlyphPlacement {
    int Left = 0;
    int Right = 0;
    int FirstLine = 0;
    int LineCount = 0;
};

using TdtpGlyphPlacementList = std::vector<TdtpGlyphPlacement>;

// Lays out one run of text in a font; made for each layout, not owned by the font.

class TdtpFontRenderer {
public:
    explicit TdtpFontRenderer(TdtpFont* font) : Font(font) {}

    // Ascent x Size / 1000.
    double GetAscent() const;
    // (Ascent + Descent) x Size / 1000.
    double GetLineHeight() const;
    // Width: the advances of all characters plus the letter spacing between them, in output units; Height:
    // the line height.
    void MeasureText(std::u16string_view text, double& width, double& height) const;
    // Appends the outlines of the text to polygon, one new line per glyph line (plus underline and strike-out
    // rectangles wound like the glyphs); (x, y) is the left end of the baseline in output units and scale
    // multiplies Size. Fills Placements when set. Raises ETextTooLarge, adding nothing, when the outlines
    // would pass kMaxLayoutPoints.
    void TextToPolygons(std::u16string_view text, TFixedPolygon& polygon, double x, double y, double scale);

    TdtpFont* Font;
    bool UseKerning = false;   // kept, without effect
    double LetterSpacing = 0;  // fraction of the em added after each character
    double Size = 0;           // output units per em
    double MaxSegment = 0;     // > 0: edges longer than this are cut (output units before scaling)
    TdtpGlyphPlacementList* Placements = nullptr;
    double WordSpacing = 0;  // kept, without effect
};

// The outline records of a glyph as polygon lines, y turned down; splines flattened by FlattenQuadSpline.
void ParseGlyphOutline(const std::vector<TGlyphContourRecord>& contours, TFixedPolygon& polygon);
// Adds the subdivided control polygon of the quadratic p0 p1 p2 (not p0) to the polygon's last line, halving
// until each piece's flatness is within 20 font units.
void FlattenQuadSpline(TFixedPoint p0, TFixedPoint p1, TFixedPoint p2, TFixedPolygon& polygon);
