/*
 * Turns the outlines that a face gives for single characters into flattened 16.16 polygons, caches
 * them per font, and lays text out from them. GetGlyph fetches a missing glyph through
 * LoadGlyphOutline, ParseGlyphOutline walks its contour records and halves each quadratic spline
 * in Flatten, and the y axis is then flipped. The manager shares fonts by reference count and
 * writes every font with all of its cached glyphs as one "FNT" record. Loading that record checks
 * each count against the bytes left before it allocates anything. TextToPolygons copies glyph
 * lines into the output, can cut long edges, and adds underline and strike-out rectangles.
 */
#include "engine/text/dtpTruetypeFonts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/Utf8.h"

namespace {

// Given to the reader as its error text, so each failed Require or Fail while loading raises this
// message.
constexpr char kCorruptFontFile[] = "Font file is corrupt or incorrect";
// Written right after the signature; on load any other value is refused with its own message.
constexpr uint16_t kFontFileVersion = 256;

// A project's outlines are a few hundred kilobytes per font; a stream beyond this is damage.
constexpr int64_t kMaxFontStreamBytes = 64 << 20;
// Smallest records, for bounding counts by the bytes left before anything is allocated.
constexpr size_t kMinFontRecordBytes = 4 + 1 + 4 * 4;
// A glyph without an outline takes 2 bytes for the code, 24 for six metrics and 1 for the flag, 27
// in all. A font with an empty name and no glyphs takes 4 + 1 + 16 = 21.
constexpr size_t kMinGlyphRecordBytes = 2 + 6 * 4 + 1;
// RefCounts grow by the texts that use a font in each session; far beyond any document, well below overflow.
constexpr int kMaxStoredRefCount = 1 << 24;

// Splines are halved until each piece deviates by at most this (font units, 16.16).
constexpr int64_t kFlatnessThreshold = 20 * int64_t{kFixedOne};
// Coordinates of a face are far below 2^32, so halving stops long before this; the cap only bounds work.
constexpr int kMaxFlattenDepth = 40;
// Extra points cutting long edges may add to one text; beyond it the remaining edges stay whole.
constexpr int64_t kMaxCutPoints = int64_t{1} << 22;
// A flattened glyph of a real face has a few hundred points, the most intricate a few thousand; a stored
// glyph beyond this is damage.
constexpr size_t kMaxGlyphPoints = 1 << 14;

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals the first 256 code points.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to one code point and appends it as UTF-8: 0x80..0x9F go through the table, every
// other byte is its own code point, so 0xE9 becomes U+00E9.
std::string Cp1252ToUtf8(std::span<const uint8_t> bytes)
{
    std::string out;
    for (uint8_t b : bytes) AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b});
    return out;
}

// Characters the code page lacks become '?', as the system's own conversion does.
std::vector<uint8_t> Utf8ToCp1252(std::string_view text)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4, and a continuation or other byte gives 0, which counts as invalid.
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        char32_t c = lead;
        bool valid = length > 0 && i + length <= text.size();
        if (valid && length > 1) {
            // 0x7F >> length keeps the payload bits of the lead (0x1F, 0x0F or 0x07). For C3 A9:
            // 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
            c = lead & (0x7F >> length);
            for (int k = 1; k < length; ++k) {
                const auto next = static_cast<uint8_t>(text[i + k]);
                valid = valid && (next & 0xC0) == 0x80;
                c = (c << 6) | (next & 0x3F);
            }
        }
        // An invalid sequence consumes one byte only, so each bad byte yields its own '?' and the
        // next byte is decoded afresh.
        i += valid ? length : 1;
        uint8_t byte = '?';
        // Below 0x80 and 0xA0..0xFF a code point is its own byte. Anything else is searched for in
        // the table and, if found, becomes 0x80 plus its index.
        if (valid && (c < 0x80 || (c >= 0xA0 && c < 0x100))) {
            byte = static_cast<uint8_t>(c);
        } else if (valid) {
            const auto* at = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
            if (at != std::end(kCp1252High))
                byte = static_cast<uint8_t>(0x80 + (at - std::begin(kCp1252High)));
        }
        out.push_back(byte);
    }
    return out;
}

// Clamps instead of wrapping, e.g. when negating INT32_MIN or mapping a point far off the page.
int32_t SaturateInt32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Sums in 64 bits so two large coordinates cannot overflow. The division truncates toward zero: (1
// + 2) / 2 = 1 and (-1 - 2) / 2 = -1.
TFixedPoint Midpoint(TFixedPoint a, TFixedPoint b)
{
    return {static_cast<int32_t>((int64_t{a.X} + b.X) / 2), static_cast<int32_t>((int64_t{a.Y} + b.Y) / 2)};
}

// The Manhattan length of the legs p to q and q to r, compared in Flatten against 20 font units in
// 16.16.
int64_t Flatness(TFixedPoint p, TFixedPoint q, TFixedPoint r)
{
    return std::abs(int64_t{p.X} - q.X) + std::abs(int64_t{p.Y} - q.Y) + std::abs(int64_t{q.X} - r.X) +
           std::abs(int64_t{q.Y} - r.Y);
}

// Exact on an axis, otherwise the Euclidean length rounded to whole 16.16 units: dx 3, dy 4 gives
// 5.
double Distance(TFixedPoint a, TFixedPoint b)
{
    const int64_t dx = int64_t{b.X} - a.X;
    const int64_t dy = int64_t{b.Y} - a.Y;
    if (dx == 0) return static_cast<double>(std::abs(dy));
    if (dy == 0) return static_cast<double>(std::abs(dx));
    return static_cast<double>(RoundHalfEven(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy))));
}

// De Casteljau split at t = 1/2: m01 and m12 are the new control points and m lies on the curve. A
// half that is flat enough adds its control point and end point; any other half is split again.
// Example in font units: p0 (0,0), p1 (10,0), p2 (10,10) gives m01 (5,0), m (7.5,2.5), m12 (10,5).
// Both halves measure 10, within 20, so m01, m, m12 and p2 are added.
void Flatten(TFixedPoint p0, TFixedPoint p1, TFixedPoint p2, TFixedPolygon& polygon, int depth)
{
    // With the control point on an end point the curve is a straight segment, so p1 and p2 are
    // added as they are.
    if (p0 == p1 || p1 == p2) {
        polygon.Add(p1);
        polygon.Add(p2);
        return;
    }
    const TFixedPoint m01 = Midpoint(p1, p0);
    const TFixedPoint m12 = Midpoint(p2, p1);
    const TFixedPoint m = Midpoint(m01, m12);
    // At depth 40 both halves are accepted whatever their flatness.
    const bool deep = depth >= kMaxFlattenDepth;
    if (deep || Flatness(p0, m01, m) <= kFlatnessThreshold) {
        polygon.Add(m01);
        polygon.Add(m);
    } else {
        Flatten(p0, m01, m, polygon, depth + 1);
    }
    if (deep || Flatness(m, m12, p2) <= kFlatnessThreshold) {
        polygon.Add(m12);
        polygon.Add(p2);
    } else {
        Flatten(m, m12, p2, polygon, depth + 1);
    }
}

}  // namespace

// ---- Outline parsing ----

void FlattenQuadSpline(TFixedPoint p0, TFixedPoint p1, TFixedPoint p2, TFixedPolygon& polygon)
{
    Flatten(p0, p1, p2, polygon, 0);
}

// The first contour goes into the polygon's current last line (a new polygon holds one empty
// line); each later contour starts a new line.
void ParseGlyphOutline(const std::vector<TGlyphContourRecord>& contours, TFixedPolygon& polygon)
{
    for (size_t c = 0; c < contours.size(); ++c) {
        if (c > 0) polygon.NewLine();
        TFixedPoint current = contours[c].Start;
        polygon.Add(current);
        for (const TGlyphCurveRecord& curve : contours[c].Curves) {
            const std::vector<TFixedPoint>& a = curve.Points;
            // Line records, and splines of a single point, add each point as a straight step,
            // skipping a point equal to the one before.
            if (curve.Type == grLine || (curve.Type == grQSpline && a.size() == 1)) {
                for (const TFixedPoint p : a) {
                    const TFixedPoint previous = current;
                    current = p;
                    if (!(p == previous)) polygon.Add(p);
                }
            } else if (curve.Type == grQSpline) {
                // Between two off-curve points lies an implied on-curve one, their midpoint.
                const size_t n = a.size();
                TFixedPoint b0 = current;
                // n points give n - 1 quadratics, each with a[u] as control, ending on the
                // midpoint with the next point or, for the last one, on a[n - 1]. For n = 3:
                // (current, a0, mid(a0,a1)) and then (mid(a0,a1), a1, a2).
                for (size_t u = 0; u + 1 < n; ++u) {
                    const TFixedPoint b2 = u + 2 < n ? Midpoint(a[u], a[u + 1]) : a[u + 1];
                    FlattenQuadSpline(b0, a[u], b2, polygon);
                    b0 = b2;
                }
                // The next record starts where this spline ends.
                current = b0;
            }
        }
    }
    // The face's y points up; text is laid out with y down.
    for (auto& line : polygon.Lines)
        for (TFixedPoint& p : line) p.Y = SaturateInt32(-int64_t{p.Y});
}

// ---- Glyphs ----

int TdtpGlyph::GetOrientation() const
{
    // Shoelace sum over each line of 3 or more points, with the last point joined back to the
    // first; shorter lines enclose nothing and are skipped.
    if (!Outline) return 0;
    // Products of two 32-bit coordinates summed over a whole outline can pass 64 bits; only the sign counts.
    __int128 area = 0;
    for (const auto& line : Outline->Lines) {
        const size_t n = line.size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const TFixedPoint a = line[i];
            const TFixedPoint b = line[(i + 1) % n];
            area += int64_t{a.X} * b.Y - int64_t{b.X} * a.Y;
        }
    }
    return area == 0 ? 0 : area > 0 ? 1 : 2;
}

// Field order must match LoadFromStream: code, six metrics, outline flag, then the line count and,
// for each line, its point count and X, Y pairs.
void TdtpGlyph::SaveToStream(TBinaryWriter& writer) const
{
    writer.WriteU16(Char);
    for (int v : {Advance, Advance2, OriginX, OriginY, BlackBoxX, BlackBoxY}) writer.WriteI32(v);
    writer.WriteU8(Outline ? 1 : 0);
    if (!Outline) return;
    writer.WriteI32(Outline->LineCount());
    for (const auto& line : Outline->Lines) {
        writer.WriteI32(static_cast<int32_t>(line.size()));
        for (const TFixedPoint p : line) {
            writer.WriteI32(p.X);
            writer.WriteI32(p.Y);
        }
    }
}

// Outline is reset before the record is read, so a record that fails partway leaves the glyph
// without an outline.
void TdtpGlyph::LoadFromStream(TBinaryReader& reader)
{
    Char = reader.ReadU16();
    Advance = reader.ReadI32();
    Advance2 = reader.ReadI32();
    OriginX = reader.ReadI32();
    OriginY = reader.ReadI32();
    BlackBoxX = reader.ReadI32();
    BlackBoxY = reader.ReadI32();
    const uint8_t hasOutline = reader.ReadU8();
    // The flag must be 0 or 1.
    reader.Require(hasOutline <= 1);
    Outline.reset();
    if (!hasOutline) return;
    const int32_t lineCount = reader.ReadI32();
    // Each line costs at least its 4-byte count, so the count is checked against the bytes left
    // before any line is allocated.
    reader.Require(lineCount >= 0 && static_cast<size_t>(lineCount) <= reader.Remaining() / 4);
    reader.Require(static_cast<size_t>(lineCount) <= kMaxGlyphPoints);
    auto outline = std::make_unique<TFixedPolygon>();
    // A new polygon already holds one line, so a count of 0 or 1 keeps that single line.
    if (lineCount > 1) outline->Lines.resize(lineCount);
    size_t points = 0;
    for (int32_t i = 0; i < lineCount; ++i) {
        const int32_t pointCount = reader.ReadI32();
        // Each point takes 8 bytes. The running total at the next step caps points across the
        // whole glyph, not per line.
        reader.Require(pointCount >= 0 && static_cast<size_t>(pointCount) <= reader.Remaining() / 8);
        points += static_cast<size_t>(pointCount);
        reader.Require(points <= kMaxGlyphPoints);
        auto& line = outline->Lines[i];
        line.resize(pointCount);
        for (TFixedPoint& p : line) {
            p.X = reader.ReadI32();
            p.Y = reader.ReadI32();
        }
    }
    // The outline is installed only once every line has been read.
    Outline = std::move(outline);
}

// Both codes lie in 0..65535, so the difference cannot overflow; its sign gives the order.
int TdtpGlyphList::Compare(const TdtpGlyph* item1, const TdtpGlyph* item2) const
{
    return int{item1->Char} - int{item2->Char};
}

// The lambda gives the glyph's code minus ch, the same order as Compare; Items(index) is returned
// only when Bisect reports a match.
TdtpGlyph* TdtpGlyphList::FindGlyph(char16_t ch) const
{
    int index = 0;
    return Bisect([ch](const TdtpGlyph* g) { return int{g->Char} - int{ch}; }, index) ? Items(index)
                                                                                      : nullptr;
}

// ---- Fonts ----

TdtpFont::TdtpFont(TdtpFontManager* manager, std::string name, TFontStyles style)
    : FManager(manager), FName(std::move(name)), FStyle(style)
{
}

TdtpFont::~TdtpFont() = default;

void TdtpFont::CreateHandle()
{
    // The face is opened at most once per font.
    if (FHandle) return;
    FHandle = FManager->GlyphSource().OpenFace(FName, FStyle & FontStyleBit(fsBold),
                                               FStyle & FontStyleBit(fsItalic));
    // FHandle stays null after a failure, so the next call tries to open the face again.
    if (!FHandle) throw Exception("Unable to create font with name \"" + FName + "\"");
    // A font from a project keeps the line it was laid out with, whatever face stands in for it here.
    if (FFromStream) return;
    // Without metrics from the face, Ascent and Descent keep their current values (0 for a new
    // font).
    if (const auto metrics = FHandle->Metrics()) {
        FAscent = metrics->Ascent;
        FDescent = metrics->Descent;
    }
}

TdtpGlyph* TdtpFont::GetGlyph(char16_t ch)
{
    // Texts of a page are laid out on several threads at once; a glyph, once added, stays where it is.
    std::lock_guard guard(FGlyphLock);
    if (TdtpGlyph* glyph = FGlyphs.FindGlyph(ch)) return glyph;
    // The glyph is built before CreateHandle; if that throws, the glyph is destroyed and nothing
    // is cached.
    auto glyph = std::make_unique<TdtpGlyph>(this, ch);
    CreateHandle();
    // A glyph the face cannot give is still cached, with zero metrics and no outline, so the face
    // is not asked for it again.
    LoadGlyphOutline(*glyph);
    TdtpGlyph* result = glyph.get();
    FGlyphs.Add(std::move(glyph));
    return result;
}

void TdtpFont::LoadGlyphOutline(TdtpGlyph& glyph)
{
    TGlyphOutline data;
    // Without a face, or when the face fails, the glyph is left as it is.
    if (!FHandle || !FHandle->LoadGlyph(glyph.Char, data)) return;
    glyph.Advance = glyph.Advance2 = data.Metrics.Advance;
    glyph.OriginX = data.Metrics.OriginX;
    glyph.OriginY = data.Metrics.OriginY;
    glyph.BlackBoxX = data.Metrics.BlackBoxX;
    glyph.BlackBoxY = data.Metrics.BlackBoxY;
    glyph.Outline.reset();
    // A blank glyph such as a space has no contours and keeps no outline.
    if (data.Contours.empty()) return;
    glyph.Outline = std::make_unique<TFixedPolygon>();
    ParseGlyphOutline(data.Contours, *glyph.Outline);
}

void TdtpFont::SaveToStream(TBinaryWriter& writer) const
{
    // Characters that Windows-1252 lacks are stored as '?', so such names do not come back
    // unchanged.
    const std::vector<uint8_t> name = Utf8ToCp1252(FName);
    writer.WriteI32(static_cast<int32_t>(name.size()));
    writer.WriteBytes(name);
    writer.WriteU8(FStyle);
    writer.WriteI32(FAscent);
    writer.WriteI32(FDescent);
    writer.WriteI32(FRefCount);
    writer.WriteI32(FGlyphs.Count());
    // The glyphs are written in list order, which is ascending by code as loading requires.
    for (int i = 0; i < FGlyphs.Count(); ++i) FGlyphs.Items(i)->SaveToStream(writer);
}

void TdtpFont::LoadFromStream(TBinaryReader& reader)
{
    const int32_t nameLength = reader.ReadI32();
    // The name length is bounded by the bytes left before they are read.
    reader.Require(nameLength >= 0 && static_cast<size_t>(nameLength) <= reader.Remaining());
    FName = Cp1252ToUtf8(reader.ReadBytes(nameLength));
    FStyle = reader.ReadU8();
    FAscent = reader.ReadI32();
    FDescent = reader.ReadI32();
    // The stored count is clamped to 0..2^24 so that later increments stay far from overflow.
    FRefCount = std::clamp(reader.ReadI32(), 0, kMaxStoredRefCount);
    // Makes CreateHandle keep the stored Ascent and Descent.
    FFromStream = true;
    const int32_t glyphCount = reader.ReadI32();
    // Bounded by the 27-byte smallest glyph record before any glyph is made.
    reader.Require(glyphCount >= 0 &&
                   static_cast<size_t>(glyphCount) <= reader.Remaining() / kMinGlyphRecordBytes);
    FGlyphs.Clear();
    for (int32_t i = 0; i < glyphCount; ++i) {
        auto glyph = std::make_unique<TdtpGlyph>(this, u'\0');
        glyph->LoadFromStream(reader);
        // Lookups bisect on the code, so a stream out of order would hide glyphs.
        reader.Require(i == 0 || glyph->Char > FGlyphs.Items(i - 1)->Char);
        FGlyphs.Add(std::move(glyph));
    }
}

// ---- Manager ----

TdtpFontManager::TdtpFontManager() = default;

TdtpFontManager::~TdtpFontManager()
{
    // Runs before any member is destroyed, so each font's face is closed while FGlyphSource still
    // exists.
    FFonts.clear();
}

TdtpFont* TdtpFontManager::AcquireFont(const std::string& name, TFontStyles style, TdtpFont* oldFont)
{
    // An empty name leaves oldFont untouched, with its count unchanged.
    if (name.empty()) return nullptr;
    if (oldFont) {
        // A match returns the same font without changing its count.
        if (oldFont->Name() == name && oldFont->Style() == style) return oldFont;
        oldFont->SetRefCount(oldFont->RefCount() - 1);
        // If no one else held oldFont, the purge frees it here; the caller must not use it
        // afterwards.
        PurgeUnusedFonts();
    }
    for (const auto& font : FFonts) {
        if (font->Name() == name && font->Style() == style) {
            // The increment saturates at INT_MAX.
            if (font->RefCount() < std::numeric_limits<int>::max()) font->SetRefCount(font->RefCount() + 1);
            return font.get();
        }
    }
    // The new font is appended last, so pop_back removes exactly this font; by then the caller's
    // old font has already been released.
    TdtpFont* font = AddFont(name, style);
    try {
        font->CreateHandle();
    } catch (...) {
        // A font no face stands for would only travel into the next save as an empty record.
        FFonts.pop_back();
        throw;
    }
    font->SetRefCount(1);
    return font;
}

// The font starts with RefCount 0, so a later PurgeUnusedFonts frees it unless its count is
// raised.
TdtpFont* TdtpFontManager::AddFont(const std::string& name, TFontStyles style)
{
    FFonts.push_back(std::make_unique<TdtpFont>(this, name, style));
    return FFonts.back().get();
}

void TdtpFontManager::PurgeUnusedFonts()
{
    std::erase_if(FFonts, [](const auto& font) { return font->RefCount() < 1; });
}

void TdtpFontManager::Clear()
{
    FFonts.clear();
}

// Builds the whole record in memory and writes it once: "FNT", the 16-bit version, the font count,
// then each font.
void TdtpFontManager::SaveToStream(TStream& stream) const
{
    std::vector<uint8_t> bytes;
    TBinaryWriter writer(bytes);
    writer.WriteBytes({reinterpret_cast<const uint8_t*>("FNT"), 3});
    writer.WriteU16(kFontFileVersion);
    writer.WriteI32(Count());
    for (const auto& font : FFonts) font->SaveToStream(writer);
    stream.WriteBuffer(bytes);
}

void TdtpFontManager::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.Position();
    // The size is checked before anything is read.
    if (stream.Size() - start > kMaxFontStreamBytes) throw EFormatError(kCorruptFontFile);
    const std::vector<uint8_t> bytes = stream.ReadRemaining();
    TBinaryReader reader(bytes, kCorruptFontFile);
    const auto signature = reader.ReadBytes(3);
    if (std::string_view(reinterpret_cast<const char*>(signature.data()), 3) != "FNT") reader.Fail();
    if (reader.ReadU16() != kFontFileVersion) throw EFormatError("Font file has unknown version");
    const int32_t count = reader.ReadI32();
    // Each font takes at least 21 bytes, which bounds the count.
    reader.Require(count >= 0 && static_cast<size_t>(count) <= reader.Remaining() / kMinFontRecordBytes);
    // Fonts are read into a local list and appended only after all of them load, so a throw leaves
    // FFonts unchanged.
    TdtpFontList loaded;
    for (int32_t i = 0; i < count; ++i) {
        loaded.push_back(std::make_unique<TdtpFont>(this, std::string(), 0));
        loaded.back()->LoadFromStream(reader);
    }
    for (auto& font : loaded) FFonts.push_back(std::move(font));
    // ReadRemaining consumed the rest of the stream, so the position is set back to just after
    // this record for any data that follows.
    stream.SetPosition(start + static_cast<int64_t>(reader.Position()));
}

// ---- Renderer ----

double TdtpFontRenderer::GetAscent() const
{
    // Font units are at 1000 per em: Ascent 800 at Size 10 gives 8 output units.
    return Font ? Font->Ascent() * Size / 1000 : 0;
}

double TdtpFontRenderer::GetLineHeight() const
{
    // Ascent 800 and Descent 200 at Size 10 give 10.
    return Font ? (double(Font->Ascent()) + Font->Descent()) * Size / 1000 : 0;
}

void TdtpFontRenderer::MeasureText(std::u16string_view text, double& width, double& height) const
{
    height = GetLineHeight();
    width = 0;
    if (!Font) return;
    double sum = 0;
    // Each character goes through GetGlyph, which may load the glyph from the face, and may throw
    // if no face opens.
    for (const char16_t ch : text) sum += Font->GetGlyph(ch)->Advance;
    // Spacing counts only between characters: "AB" with advances 600 and 700, spacing 0.1 and Size
    // 10 gives (1300 + 100) x 10 / 1000 = 14.
    if (LetterSpacing != 0 && text.size() >= 2) sum += double(text.size() - 1) * LetterSpacing * 1000;
    width = sum * Size / 1000;
}

void TdtpFontRenderer::TextToPolygons(std::u16string_view text, TFixedPolygon& polygon, double x, double y,
                                      double scale)
{
    // Placements is cleared even when there is no font or the text proves too large.
    if (Placements) Placements->clear();
    if (!Font) return;
    // k turns font units into output units; pen and baseline are kept in 16.16 output units.
    const double k = scale * Size / 1000;
    double pen = x * 65536;
    const double baseline = y * 65536;
    const double spacing = LetterSpacing * 1000;
    // MaxSegment in 16.16 output units after scaling; 0 or less turns cutting off.
    const int64_t d = RoundHalfEven(MaxSegment * scale * 65536);

    // Counted before anything is copied: glyphs are copied once per character, so a few kilobytes of text
    // over a heavy stored glyph would otherwise grow to gigabytes.
    int64_t points = 0;
    for (const char16_t ch : text) {
        const TdtpGlyph* glyph = Font->GetGlyph(ch);
        if (glyph->Outline)
            for (const auto& line : glyph->Outline->Lines) points += static_cast<int64_t>(line.size());
        // These 8 points are reserved for each character whether or not the style draws the lines.
        points += 8;  // an underline and a strike-out
        if (points > kMaxLayoutPoints) throw ETextTooLarge("Text outline has too many points");
    }
    // Cut points may use at most kMaxCutPoints and the room still left under kMaxLayoutPoints.
    int64_t cutBudget = std::min(kMaxCutPoints, kMaxLayoutPoints - points);
    int orientation = 0;

    // Font units (16.16, as doubles so rectangle corners are rounded once) to output units (16.16).
    auto map = [&](double fx, double fy) {
        // With Size 10 and scale 1, k is 0.01, so a glyph point at X = 500 x 65536 lands 5 x 65536
        // right of the pen.
        return TFixedPoint{SaturateInt32(RoundHalfEven(fx * k + pen)),
                           SaturateInt32(RoundHalfEven(fy * k + baseline))};
    };

    for (const char16_t ch : text) {
        const TdtpGlyph* glyph = Font->GetGlyph(ch);
        TdtpGlyphPlacement* placement = nullptr;
        if (Placements) {
            // BlackBoxX is in whole font units, hence the extra 65536. FirstLine is the index the
            // next NewLine will create.
            Placements->push_back({RoundToInt(pen), RoundToInt(glyph->BlackBoxX * k * 65536 + pen),
                                   polygon.LineCount(), glyph->Outline ? glyph->Outline->LineCount() : 0});
            placement = &Placements->back();
        }

        if (glyph->Outline) {
            for (const auto& line : glyph->Outline->Lines) {
                polygon.NewLine();
                const size_t n = line.size();
                // Without cutting, every point is mapped, and even lines of 0 or 1 points still
                // open a new output line.
                if (d <= 0) {
                    for (const TFixedPoint p : line) polygon.Add(map(p.X, p.Y));
                    continue;
                }
                if (n < 2) continue;
                TFixedPoint previous = map(line[0].X, line[0].Y);
                polygon.Add(previous);
                // i runs up to n, so the closing edge back to the first point is also cut, but the
                // first point is not added twice.
                for (size_t i = 1; i <= n; ++i) {
                    const TFixedPoint current = map(line[i % n].X, line[i % n].Y);
                    // m is the rounded edge length over d: a 3.4-unit edge with d of 1 unit gives
                    // m 3, adding points at 1/3 and 2/3.
                    int64_t m = std::max<int64_t>(1, RoundHalfEven(Distance(current, previous) / double(d)));
                    // When the budget cannot pay for this edge it stays whole, and the budget is
                    // left unchanged.
                    if (m - 1 > cutBudget) m = 1;
                    cutBudget -= m - 1;
                    const double dx = double(current.X) - previous.X;
                    const double dy = double(current.Y) - previous.Y;
                    for (int64_t j = 1; j < m; ++j)
                        polygon.Add({SaturateInt32(RoundHalfEven(previous.X + dx * j / m)),
                                     SaturateInt32(RoundHalfEven(previous.Y + dy * j / m))});
                    if (i < n) polygon.Add(current);
                    previous = current;
                }
            }
        }

        const TFontStyles style = Font->Style();
        if (style & (FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut))) {
            // Orientation is taken from the first glyph with a nonzero area and then kept, so
            // every rectangle in the text winds the same way.
            if (orientation == 0) orientation = glyph->GetOrientation();
            const double x1 = 0;
            // The rectangle spans the advance plus spacing, in 16.16 font units, so map places it
            // like an outline point.
            const double x2 = (glyph->Advance + spacing) * 65536;
            auto addRect = [&](double y1, double y2) {
                y1 *= 65536;
                y2 *= 65536;
                polygon.NewLine();
                if (orientation == 1) {
                    for (const auto& [cx, cy] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})
                        polygon.Add(map(cx, cy));
                } else {
                    for (const auto& [cx, cy] : {std::pair{x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}})
                        polygon.Add(map(cx, cy));
                }
                if (placement) ++placement->LineCount;
            };
            if (style & FontStyleBit(fsUnderline))
                addRect(double(Font->Descent()) - 105, double(Font->Descent()) - 30);
            if (style & FontStyleBit(fsStrikeOut)) {
                // Ascent 801 gives 400, so the strike-out band runs from -200 to -145, above the
                // baseline.
                const double half = Font->Ascent() / 2;  // integer division, as the line is placed
                addRect(200 - half, 255 - half);
            }
        }

        // Spacing is added after every character, the last one included.
        pen += (glyph->Advance + spacing) * 65536 * k;
    }
}
