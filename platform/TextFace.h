#pragma once
// Text measured and drawn the way the plain text shapes need it, over the unhinted glyph outlines:
// - a font is a face plus a cell height in pixels, the face's Windows ascent plus descent scaled to it;
// - the extent of a text is the sum of its glyphs' advances, each rounded to whole pixels, by the cell
//   height; an empty text measures "W";
// - drawing fills the glyph outlines with anti-aliased coverage at whole-pixel pen positions, with no
//   hinting, no kerning and no prefix processing ("&" is a character like any other).
// A surrogate pair is one glyph: its first half carries the advance, its second half none.
//
// Faces come from a shared cache and live as long as the program. Shapes drawn on different threads may
// use one face at once: its glyph cache takes one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/GlyphOutlines.h"
#include "platform/Raster2D.h"

struct TTextExtent {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TTextExtent&, const TTextExtent&) = default;
};

// What drawing a text took: the glyphs laid out and the outline points filled. Cut when the glyphs that meet
// the clip need more points than allowed: nothing was drawn then.
struct TTextDrawWork {
    int64_t Glyphs = 0;
    int64_t Points = 0;
    bool Cut = false;
};

// Lines drawn with the glyphs.
struct TTextDecoration {
    bool Underline = false;
    bool StrikeOut = false;
};

class TTextFace {
public:
    // Cell heights beyond this are drawn at it: no text of a page needs more, and a damaged file must not
    // ask for glyph outlines of astronomical size.
    static constexpr int kMaxHeight = 32767;

    // The shared face fontconfig picks for family (UTF-8) and style; an unknown family gets the closest one.
    // Null only when no face opens at all.
    static TTextFace* Find(const std::string& family, bool bold, bool italic);

    ~TTextFace();
    TTextFace(const TTextFace&) = delete;
    TTextFace& operator=(const TTextFace&) = delete;

    // The file the face was read from (for tests and diagnostics).
    const std::string& FileName() const;
    // Pixels from the top of the cell to the baseline at a cell height.
    int Ascent(int height) const;
    // The em size in pixels at a cell height.
    double EmPixels(int height) const;
    TTextExtent TextExtent(std::u16string_view text, int height);
    // The advance in pixels of each UTF-16 unit of text (0 for the second half of a surrogate pair).
    void Advances(std::u16string_view text, int height, std::vector<int>& advances);
    // Draws text in the cell at (x, y) into bitmap, inside clip only, in color (its alpha ignored): the
    // glyphs that meet the clip are laid out and filled; each pixel takes the text's coverage over its own
    // alpha. Nothing is drawn (Cut) when those glyphs need more than maxPoints outline points.
    TTextDrawWork DrawText(TBitmap32& bitmap, const TRect& clip, int x, int y, std::u16string_view text,
                           int height, const TTextDecoration& decoration, TColor32 color,
                           int64_t maxPoints = kMaxLayoutPoints);

private:
    // The underline and strike-out of a text whose pens run from `from` to `to`.
    void AddDecorations(int height, double baseline, double from, double to,
                        const TTextDecoration& decoration, TArrayOfArrayOfDoublePoint& contours) const;

    struct TImpl;
    explicit TTextFace(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> FImpl;
};

// The cell height clamped to 1 .. kMaxHeight.
int ClampTextHeight(int64_t height);
