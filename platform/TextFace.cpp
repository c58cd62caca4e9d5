// The text layer of the plain text shapes on the glyph outline source: a cache of faces, their glyphs at
// 1000 units per em, and extents and coverage at any cell height.

#include "platform/TextFace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/GlyphOutlines.h"
#include "platform/OutlineFill.h"
#include "platform/Rounding.h"

namespace {

// Flattened curves stay within this many pixels of the true outline.
constexpr double kFlatness = 0.1;
constexpr int kMaxCurvePieces = 64;
// Used when a face has neither OS/2 nor horizontal header metrics: a common split of the em.
constexpr TGlyphFaceMetrics kFallbackMetrics{800, 200};
// Lines of the decorations as fractions of the em, those of the usual sans faces.
constexpr double kUnderlineOffset = 0.106;
constexpr double kStrikeOutOffset = 0.259;
constexpr double kLineThickness = 0.073;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether unit i is the second half of a surrogate pair; it then has no glyph of its own.
bool IsPairTail(std::u16string_view text, size_t i)
{
    return i > 0 && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1]);
}

}  // namespace

int ClampTextHeight(int64_t height)
{
    return static_cast<int>(std::clamp<int64_t>(height, 1, TTextFace::kMaxHeight));
}

// A glyph with the box of its outline's points (16.16 font units, y up): the curves lie within their control
// points, so whatever the glyph covers at any size lies within the box scaled.
struct TFaceGlyph {
    TGlyphOutline Outline;
    TFixedPoint Low{INT32_MAX, INT32_MAX};
    TFixedPoint High{INT32_MIN, INT32_MIN};
};

struct TTextFace::TImpl {
    std::unique_ptr<TGlyphFace> Face;
    TGlyphFaceMetrics Metrics;
    // Shapes of a page are drawn on several threads at once, each asking its faces for glyphs: the glyph
    // map and the FreeType face behind it are touched by one at a time. A glyph once in the map stays put.
    std::mutex GlyphLock;
    std::unordered_map<char16_t, TFaceGlyph> Glyphs;

    // The glyphs' contours flattened at a cell height, relative to the pen on the baseline (pixels, y down):
    // a text is drawn again at every paint, and flattening its curves cost as much as filling them. The
    // tables go when their points pass kMaxFlatPoints; a drawing holds the one it uses meanwhile.
    struct TFlatGlyph {
        TArrayOfArrayOfDoublePoint Contours;
        TOutlineBox Box;  // of Contours, as the fill takes it
    };
    struct TFlatGlyphs {
        std::unordered_map<char16_t, TFlatGlyph> Glyphs;
    };
    static constexpr size_t kMaxFlatPoints = size_t{1} << 16;
    std::map<int, std::shared_ptr<TFlatGlyphs>> Flat;  // by cell height
    size_t FlatPoints = 0;

    const TFaceGlyph& Glyph(char16_t code)
    {
        std::lock_guard guard(GlyphLock);
        return LoadedGlyph(code);
    }

    // The contours of code's glyph at a cell height (clamped); hold keeps them while they are used.
    const TFlatGlyph& Flattened(char16_t code, int height, std::shared_ptr<TFlatGlyphs>& hold);

    // With GlyphLock held.
    const TFaceGlyph& LoadedGlyph(char16_t code)
    {
        auto found = Glyphs.find(code);
        if (found != Glyphs.end()) return found->second;
        TFaceGlyph glyph;
        if (!Face->LoadGlyph(code, glyph.Outline)) glyph.Outline = TGlyphOutline{};
        const auto extend = [&](TFixedPoint p) {
            glyph.Low = {std::min(glyph.Low.X, p.X), std::min(glyph.Low.Y, p.Y)};
            glyph.High = {std::max(glyph.High.X, p.X), std::max(glyph.High.Y, p.Y)};
        };
        for (const TGlyphContourRecord& contour : glyph.Outline.Contours) {
            extend(contour.Start);
            for (const TGlyphCurveRecord& curve : contour.Curves)
                for (const TFixedPoint p : curve.Points) extend(p);
        }
        return Glyphs.emplace(code, std::move(glyph)).first->second;
    }

    // Pixels per font unit at a cell height.
    double Scale(int height) const
    {
        return static_cast<double>(ClampTextHeight(height)) / (Metrics.Ascent + Metrics.Descent);
    }

    int Advance(char16_t code, double scale)
    {
        return RoundToInt(Glyph(code).Outline.Metrics.Advance * scale);
    }
};

namespace {

struct TFaceCache {
    std::mutex Lock;
    TGlyphOutlineSource Source;
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<TTextFace>> Faces;
};

TFaceCache& Cache()
{
    static TFaceCache* cache = new TFaceCache;  // lives as long as the program: faces are handed out raw
    return *cache;
}

void AddQuad(TArrayOfDoublePoint& line, TDoublePoint p0, TDoublePoint p1, TDoublePoint p2)
{
    const double dx = p0.X - 2 * p1.X + p2.X, dy = p0.Y - 2 * p1.Y + p2.Y;
    const double deviation = std::sqrt(dx * dx + dy * dy) / 4;
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / kFlatness))), 1, kMaxCurvePieces);
    for (int k = 1; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces, u = 1 - t;
        line.push_back(
            {u * u * p0.X + 2 * u * t * p1.X + t * t * p2.X, u * u * p0.Y + 2 * u * t * p1.Y + t * t * p2.Y});
    }
}

void AddRectangle(TArrayOfArrayOfDoublePoint& contours, double left, double top, double right, double bottom)
{
    contours.push_back({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// The contours of the texts a thread draws, kept for its next text with their room: a text is drawn on
// every paint, and the points of each contour grow a vector of their own.
struct TLayoutScratch {
    TArrayOfArrayOfDoublePoint Inside, Across, Lines, Spare;

    TArrayOfDoublePoint& NewContour(TArrayOfArrayOfDoublePoint& contours)
    {
        if (Spare.empty()) return contours.emplace_back();
        contours.push_back(std::move(Spare.back()));
        Spare.pop_back();
        Kept -= contours.back().capacity();
        contours.back().clear();
        return contours.back();
    }

    // Every contour back among the spare ones, its room kept, up to kKeptPoints points in all: a page's
    // texts stay far below it, a damaged file's huge one is let go.
    void Release()
    {
        static constexpr size_t kKeptPoints = size_t{1} << 16;
        for (TArrayOfArrayOfDoublePoint* contours : {&Inside, &Across, &Lines}) {
            for (TArrayOfDoublePoint& contour : *contours) {
                if (Kept + contour.capacity() > kKeptPoints) continue;
                Kept += contour.capacity();
                Spare.push_back(std::move(contour));
            }
            contours->clear();
        }
    }

    size_t Kept = 0;  // the room of the spare contours, in points
};

// Appends the flattened contours of glyph with its pen at (pen, baseline) in pixels; the points added.
int64_t AddGlyph(const TGlyphOutline& glyph, double pen, double baseline, double scale,
                 TArrayOfArrayOfDoublePoint& contours)
{
    const auto toPixel = [&](TFixedPoint p) {
        return TDoublePoint{pen + p.X * scale / kFixedOne, baseline - p.Y * scale / kFixedOne};
    };
    int64_t points = 0;
    for (const TGlyphContourRecord& contour : glyph.Contours) {
        TArrayOfDoublePoint& line = contours.emplace_back();
        TDoublePoint current = toPixel(contour.Start);
        line.push_back(current);
        for (const TGlyphCurveRecord& curve : contour.Curves) {
            const std::vector<TFixedPoint>& a = curve.Points;
            if (curve.Type != grQSpline || a.size() == 1) {
                for (const TFixedPoint p : a) line.push_back(current = toPixel(p));
                continue;
            }
            // Between two off-curve points lies an implied on-curve one, their midpoint.
            for (size_t u = 0; u + 1 < a.size(); ++u) {
                const TDoublePoint control = toPixel(a[u]);
                const TDoublePoint next = toPixel(a[u + 1]);
                const TDoublePoint end =
                    u + 2 < a.size() ? TDoublePoint{(control.X + next.X) / 2, (control.Y + next.Y) / 2}
                                     : next;
                AddQuad(line, current, control, end);
                current = end;
            }
        }
        points += static_cast<int64_t>(line.size());
    }
    return points;
}

}  // namespace

const TTextFace::TImpl::TFlatGlyph& TTextFace::TImpl::Flattened(char16_t code, int height,
                                                                std::shared_ptr<TFlatGlyphs>& hold)
{
    height = ClampTextHeight(height);
    std::lock_guard guard(GlyphLock);
    const TFaceGlyph& glyph = LoadedGlyph(code);
    if (!hold) {
        std::shared_ptr<TFlatGlyphs>& kept = Flat[height];
        if (!kept) kept = std::make_shared<TFlatGlyphs>();
        hold = kept;
    }
    auto found = hold->Glyphs.find(code);
    if (found != hold->Glyphs.end()) return found->second;
    // Flattened with the pen at 0 on a baseline at 0, the points are exactly what they would be offset by a
    // whole pen and baseline, less that offset.
    TFlatGlyph flat;
    const int64_t points = AddGlyph(glyph.Outline, 0, 0, Scale(height), flat.Contours);
    flat.Box = OutlineBox(flat.Contours);
    if (FlatPoints + static_cast<size_t>(points) > kMaxFlatPoints) {
        Flat.clear();
        FlatPoints = 0;
        Flat[height] = hold;
    }
    FlatPoints += static_cast<size_t>(points);
    return hold->Glyphs.emplace(code, std::move(flat)).first->second;
}

TTextFace* TTextFace::Find(const std::string& family, bool bold, bool italic)
{
    TFaceCache& cache = Cache();
    std::lock_guard guard(cache.Lock);
    const auto key = std::make_tuple(family, bold, italic);
    auto found = cache.Faces.find(key);
    if (found != cache.Faces.end()) return found->second.get();
    std::unique_ptr<TGlyphFace> face = cache.Source.OpenFace(family, bold, italic);
    if (!face) return nullptr;
    auto impl = std::make_unique<TImpl>();
    const std::optional<TGlyphFaceMetrics> metrics = face->Metrics();
    impl->Metrics = metrics && metrics->Ascent + metrics->Descent > 0 ? *metrics : kFallbackMetrics;
    impl->Face = std::move(face);
    auto created = std::unique_ptr<TTextFace>(new TTextFace(std::move(impl)));
    return cache.Faces.emplace(key, std::move(created)).first->second.get();
}

TTextFace::TTextFace(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

TTextFace::~TTextFace() = default;

const std::string& TTextFace::FileName() const
{
    return FImpl->Face->FileName();
}

int TTextFace::Ascent(int height) const
{
    return RoundToInt(FImpl->Metrics.Ascent * FImpl->Scale(height));
}

double TTextFace::EmPixels(int height) const
{
    return 1000.0 * FImpl->Scale(height);
}

TTextExtent TTextFace::TextExtent(std::u16string_view text, int height)
{
    if (text.empty()) text = u"W";
    const double scale = FImpl->Scale(height);
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsPairTail(text, i)) width += FImpl->Advance(text[i], scale);
    return {width, ClampTextHeight(height)};
}

void TTextFace::Advances(std::u16string_view text, int height, std::vector<int>& advances)
{
    const double scale = FImpl->Scale(height);
    advances.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        advances[i] = IsPairTail(text, i) ? 0 : FImpl->Advance(text[i], scale);
}

void TTextFace::AddDecorations(int height, double baseline, double from, double to,
                               const TTextDecoration& decoration, TArrayOfArrayOfDoublePoint& contours) const
{
    if (from == to || !(decoration.Underline || decoration.StrikeOut)) return;
    const double em = EmPixels(height);
    const double thickness = std::max(1, RoundToInt(em * kLineThickness));
    if (decoration.Underline) {
        const double top = baseline + RoundToInt(em * kUnderlineOffset);
        AddRectangle(contours, from, top, to, top + thickness);
    }
    if (decoration.StrikeOut) {
        const double top = baseline - RoundToInt(em * kStrikeOutOffset);
        AddRectangle(contours, from, top, to, top + thickness);
    }
}

TTextDrawWork TTextFace::DrawText(TBitmap32& bitmap, const TRect& clip, int x, int y,
                                  std::u16string_view text, int height, const TTextDecoration& decoration,
                                  TColor32 color, int64_t maxPoints)
{
    TTextDrawWork work;
    const int left = std::max(clip.Left, 0), right = std::min(clip.Right, bitmap.Width());
    const int top = std::max(clip.Top, 0), bottom = std::min(clip.Bottom, bitmap.Height());
    if (left >= right || top >= bottom || text.empty()) return work;
    const double scale = FImpl->Scale(height);
    const double unit = scale / kFixedOne;
    const double baseline = y + Ascent(height);
    // Only the glyphs that meet the clip are laid out: a long line shows a few of its characters at a time.
    // Those wholly inside it are filled as the polygon texts fill theirs; those across its edges are cut
    // to it pixel by pixel.
    thread_local TLayoutScratch scratch;
    TArrayOfArrayOfDoublePoint &inside = scratch.Inside, &across = scratch.Across, &lines = scratch.Lines;
    // Whatever way the drawing ends, the contours go back among the spare ones.
    struct TRelease {
        TLayoutScratch& Scratch;
        ~TRelease() { Scratch.Release(); }
    } release{scratch};
    const auto within = [&](double l, double t, double r, double b) {
        return l >= left && r <= right && t >= top && b <= bottom;
    };
    std::shared_ptr<TImpl::TFlatGlyphs> flat;
    TOutlineBox insideBox;
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPairTail(text, i)) continue;
        const TFaceGlyph& glyph = FImpl->Glyph(text[i]);
        if (!glyph.Outline.Contours.empty()) {
            const double l = pen + glyph.Low.X * unit, r = pen + glyph.High.X * unit;
            const double t = baseline - glyph.High.Y * unit, b = baseline - glyph.Low.Y * unit;
            if (r > left && l < right && b > top && t < bottom) {
                ++work.Glyphs;
                const bool inner = within(l, t, r, b);
                TArrayOfArrayOfDoublePoint& to = inner ? inside : across;
                const TImpl::TFlatGlyph& contours = FImpl->Flattened(text[i], height, flat);
                // Adding a whole pen and baseline keeps the order of the coordinates: the box moves exactly.
                if (inner) {
                    const TOutlineBox& own = contours.Box;
                    insideBox.Left = std::min(insideBox.Left, pen + own.Left);
                    insideBox.Top = std::min(insideBox.Top, baseline + own.Top);
                    insideBox.Right = std::max(insideBox.Right, pen + own.Right);
                    insideBox.Bottom = std::max(insideBox.Bottom, baseline + own.Bottom);
                    insideBox.Finite = insideBox.Finite && own.Finite;
                }
                for (const TArrayOfDoublePoint& from : contours.Contours) {
                    TArrayOfDoublePoint& line = scratch.NewContour(to);
                    line.resize(from.size());
                    for (size_t k = 0; k < from.size(); ++k)
                        line[k] = {pen + from[k].X, baseline + from[k].Y};
                    work.Points += static_cast<int64_t>(from.size());
                }
                if (work.Points > maxPoints) {
                    work.Cut = true;
                    return work;
                }
            }
        }
        pen += RoundToInt(glyph.Outline.Metrics.Advance * scale);
    }
    const size_t glyphContours = inside.size();
    // The lines run the whole text; only the stretch over the clip (and a pixel either side) is drawn.
    AddDecorations(height, baseline, std::clamp<double>(x, left - 1, right + 1),
                   std::clamp<double>(pen, left - 1, right + 1), decoration, lines);
    for (TArrayOfDoublePoint& line : lines) {
        const bool inner =
            within(std::min(line[0].X, line[1].X), line[0].Y, std::max(line[0].X, line[1].X), line[2].Y);
        (inner ? inside : across).push_back(std::move(line));
    }
    lines.clear();
    const TColor32 opaque = SetAlpha(color, 255);
    // The lines' own points join the box only when one of them lies inside.
    if (insideBox.Left <= insideBox.Right && inside.size() == glyphContours)
        FillOutlines(bitmap, inside, insideBox, opaque);
    else
        FillOutlines(bitmap, inside, opaque);
    if (across.empty()) return work;
    // The glyphs of a face overlap only where a design wants them to; the union of all of them is the text.
    RasterizePolyPolygon(across, TPolyFillMode::pfWinding, right, bottom, [&](const TCoverageSpan& span) {
        if (span.Y < top) return;
        TColor32* row = bitmap.ScanLine(span.Y);
        const int from = std::max(span.X, left), to = std::min(span.X + span.Length, right);
        for (int px = from; px < to; ++px) {
            const uint8_t coverage = span.At(px - span.X);
            const uint8_t alpha = std::max(AlphaComponent(row[px]), coverage);
            row[px] = SetAlpha(color, alpha);
        }
    });
    return work;
}
