// The metafile reader and player against fixtures built byte by byte (tests/peers/metafile_peers.py), against
// LibreOffice's and libwmf's drawings of the same files, and against broken files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PeerScript.h"
#include "platform/Metafile.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file yields an empty vector, since the stream then
// gives nothing.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MetafileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One folder per process id, so suites run at once in several processes do not share
        // fixtures.
        FDir = fs::temp_directory_path() / ("sc_metafile_" + std::to_string(::getpid()));
        fs::create_directories(FDir);
        // The peer script builds every fixture into the folder; FMade records only whether the
        // script ran, and SetUp skips each test when it did not.
        FMade = peers::Run("metafile_peers.py", "{\"make\": \"" + FDir.string() + "\"}").has_value();
    }
    static void TearDownTestSuite() { fs::remove_all(FDir); }

    void SetUp() override
    {
        if (!FMade) GTEST_SKIP() << "python3 is missing: the metafile fixtures cannot be built";
    }

    // A fixture that does not parse surfaces as an exception from the TMetafile constructor.
    static std::unique_ptr<TMetafile> Load(const std::string& name)
    {
        const auto bytes = ReadBytes(FDir / name);
        return std::make_unique<TMetafile>(bytes);
    }

    // Plays onto a fully transparent w x h bitmap, so any nonzero pixel was drawn; the hook is
    // passed on to PlayMetafile unchanged.
    static TBitmap32 Play(const TMetafile& mf, int w, int h, const TMetafileRecordHook& hook = {})
    {
        TBitmap32 bitmap;
        bitmap.SetSize(w, h);
        std::fill_n(bitmap.Bits(), bitmap.PixelCount(), 0u);
        PlayMetafile(mf, bitmap, {0, 0, w, h}, hook);
        return bitmap;
    }

    // The render over white as raw RGB, for the peers.
    static fs::path WriteRaw(const TBitmap32& bitmap, const std::string& name)
    {
        std::string raw;
        for (int64_t i = 0; i < bitmap.PixelCount(); ++i) {
            const TColor32 c = bitmap.Bits()[i];
            // Composites each channel over white with straight alpha, rounding to nearest, and
            // writes the channels at shifts 16, 8 and 0 in that order: a = 0 gives 255, a = 255
            // keeps v, and a = 128 with v = 0 gives (0 + 255 * 127 + 127) / 255 = 127.
            const int a = c >> 24;
            for (int shift : {16, 8, 0}) {
                const int v = (c >> shift) & 0xFF;
                raw += static_cast<char>((v * a + 255 * (255 - a) + 127) / 255);
            }
        }
        const fs::path path = FDir / (name + ".raw");
        std::ofstream(path, std::ios::binary) << raw;
        return path;
    }

    // Counts parsed from the peer's reply; each is -1 when its key is missing from the reply.
    struct TPeerResult {
        int Compared = 0, Bad = 0, Max = 0, Inked = 0;
    };
    // Nothing when the peer tool is missing.
    static std::optional<TPeerResult> Compare(const std::string& file, const std::string& by,
                                              const TBitmap32& ours, const std::string& mask = "[]")
    {
        const fs::path raw = WriteRaw(ours, file);
        std::ostringstream job;
        // The job names the fixture to render, the renderer, our raw pixels with their size, and
        // the rectangles left out of the comparison.
        job << "{\"render\": \"" << (FDir / file).string() << "\", \"by\": \"" << by << "\", \"ours\": \""
            << raw.string() << "\", \"width\": " << ours.Width() << ", \"height\": " << ours.Height()
            << ", \"mask\": " << mask << "}";
        const auto out = peers::Run("metafile_peers.py", job.str());
        if (!out) return std::nullopt;
        TPeerResult r;
        // Finds the key written as "name": followed by a space and reads the integer after it;
        // that pattern is strlen(name) + 4 characters long, so for "bad" atoi starts 7 characters
        // past the match.
        auto field = [&](const char* name) {
            const auto at = out->find(std::string("\"") + name + "\": ");
            return at == std::string::npos ? -1 : std::atoi(out->c_str() + at + std::strlen(name) + 4);
        };
        r.Compared = field("compared");
        r.Bad = field("bad");
        r.Max = field("max");
        r.Inked = field("inked");
        // The reply is printed whole, so a failing comparison shows its numbers in the log.
        std::cout << "[ peer ] " << file << " by " << by << ": " << *out;
        return r;
    }

    static std::optional<std::string> LibreOfficeExport(const std::string& to)
    {
        // Each export format gets its own folder, so the emf and wmf runs do not meet.
        const fs::path dir = FDir / ("lo_" + to);
        fs::create_directories(dir);
        const auto out =
            peers::Run("metafile_peers.py", "{\"svg\": \"" + (FDir / "art.svg").string() + "\", \"to\": \"" +
                                                to + "\", \"dir\": \"" + dir.string() + "\"}");
        // Both a reply and the exported file are needed; if either is missing, the caller treats
        // the tool as missing.
        if (!out || !fs::exists(dir / ("art." + to))) return std::nullopt;
        // The export is copied next to the fixtures under its own name, because Load and Compare
        // look for files directly in FDir.
        fs::copy_file(dir / ("art." + to), FDir / ("lo_art." + to), fs::copy_options::overwrite_existing);
        return "lo_art." + to;
    }

    static inline fs::path FDir;
    static inline bool FMade = false;
};

// Row-major lookup; the row is widened to size_t before multiplying, so the index does not
// overflow int.
TColor32 Pixel(const TBitmap32& b, int x, int y)
{
    return b.Bits()[static_cast<size_t>(y) * b.Width() + x];
}

TEST_F(MetafileTest, FramesGiveSizesAt96PixelsPerInch)
{
    const auto emf = Load("shapes.emf");
    EXPECT_EQ(emf->Format(), TMetafileFormat::Enhanced);
    EXPECT_NEAR(emf->Width(), 240, 0.01);
    EXPECT_NEAR(emf->Height(), 120, 0.01);
    const auto wmf = Load("shapes.wmf");
    EXPECT_EQ(wmf->Format(), TMetafileFormat::Placeable);
    EXPECT_NEAR(wmf->Width(), 240, 1e-9);  // 2400 units at 960 an inch
    EXPECT_NEAR(wmf->Height(), 120, 1e-9);
}

TEST_F(MetafileTest, DrawnPixelsAreOpaqueAndOthersUntouched)
{
    const auto emf = Load("shapes.emf");
    TBitmap32 bitmap;
    bitmap.SetSize(240, 120);
    // A transparent and unusual colour as the ground, so an untouched pixel can be told apart from
    // any drawn one.
    std::fill_n(bitmap.Bits(), bitmap.PixelCount(), 0x00123456u);
    PlayMetafile(*emf, bitmap, {0, 0, 240, 120});
    int drawn = 0;
    for (int64_t i = 0; i < bitmap.PixelCount(); ++i) {
        const TColor32 c = bitmap.Bits()[i];
        // Every pixel is either exactly the ground or fully opaque: the drawing leaves no partial
        // alpha.
        ASSERT_TRUE(c == 0x00123456u || (c >> 24) == 0xFF) << std::hex << c;
        drawn += c != 0x00123456u;
    }
    // More than a third of the 28800 pixels, that is more than 9600, must be drawn.
    EXPECT_GT(drawn, 240 * 120 / 3);
    EXPECT_EQ(Pixel(bitmap, 50, 40), 0xFFDC1E1Eu);   // inside the red rectangle
    EXPECT_EQ(Pixel(bitmap, 3, 3), 0x00123456u);     // outside every shape
    EXPECT_EQ(Pixel(bitmap, 180, 70), 0xFF283CDCu);  // inside the blue ellipse
}

TEST_F(MetafileTest, FrameIsMappedOntoTheTargetRectangle)
{
    const auto emf = Load("shapes.emf");
    TBitmap32 bitmap;
    bitmap.SetSize(300, 200);
    std::fill_n(bitmap.Bits(), bitmap.PixelCount(), 0u);
    // The target runs from (30, 40) to (510, 280), 480 x 240 pixels, so every coordinate is
    // doubled and shifted, and the lower right part falls outside the 300 x 200 bitmap.
    PlayMetafile(*emf, bitmap, {30, 40, 30 + 480, 40 + 240});  // twice the size, partly outside
    // The red rectangle (10..90 x 10..70 at 1:1) lands at 30 + 2 x.
    EXPECT_EQ(Pixel(bitmap, 30 + 2 * 50, 40 + 2 * 40), 0xFFDC1E1Eu);
    // (40, 50) lies inside the target but outside every shape; (10, 10) lies before the target's
    // corner. Both must stay untouched.
    EXPECT_EQ(Pixel(bitmap, 30 + 2 * 5, 40 + 2 * 5), 0u);
    EXPECT_EQ(Pixel(bitmap, 10, 10), 0u);
}

TEST_F(MetafileTest, EmfAndWmfOfTheSameDrawingRenderAlike)
{
    const TBitmap32 a = Play(*Load("shapes.emf"), 240, 120);
    const TBitmap32 b = Play(*Load("shapes.wmf"), 240, 120);
    int differ = 0;
    for (int64_t i = 0; i < a.PixelCount(); ++i) differ += a.Bits()[i] != b.Bits()[i];
    // The same coordinates and objects: only the wide pen's ends may fall a pixel apart.
    EXPECT_LT(differ, 240 * 120 / 100);
}

TEST_F(MetafileTest, OverridesReplaceEveryPenAndBrushTheFileSelects)
{
    const auto mf = Load("brushes.emf");
    const TBitmap32 plain = Play(*mf, 200, 100);
    TMetafilePen pen;
    pen.Color = RGB(0, 0, 255);
    pen.Width = 0;
    TMetafileBrush brush;
    brush.Color = RGB(255, 0, 0);
    // The hook takes over playback: it sets both overrides before each record and then plays the
    // record itself.
    const TBitmap32 both = Play(*mf, 200, 100, [&](TMetafileDC& dc, const TMetafileRecord& r) {
        dc.SetPenOverride(&pen);
        dc.SetBrushOverride(&brush);
        dc.PlayRecord(r);
    });
    int red = 0, blue = 0;
    for (int64_t i = 0; i < both.PixelCount(); ++i) {
        const TColor32 c = both.Bits()[i];
        // Untouched pixels are skipped, and every drawn pixel must be exactly one of the two
        // override colours, so no pen or brush of the file shows.
        if (c == 0) continue;
        ASSERT_TRUE(c == 0xFFFF0000u || c == 0xFF0000FFu) << std::hex << c << " at " << i;
        red += c == 0xFFFF0000u;
        blue += c == 0xFF0000FFu;
    }
    // The hatched ellipse is red all over now, its inside included.
    EXPECT_EQ(Pixel(both, 145, 30), 0xFFFF0000u);
    EXPECT_EQ(Pixel(both, 146, 30), 0xFFFF0000u);
    EXPECT_GT(red, 5000);
    EXPECT_GT(blue, 200);
    // The file's own 4-pixel black pen became the one-pixel override: the rectangle's edge is blue at its
    // outer pixel and red inside.
    EXPECT_EQ(Pixel(plain, 10, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(plain, 11, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(both, 10, 50), 0xFF0000FFu);
    EXPECT_EQ(Pixel(both, 12, 50), 0xFFFF0000u);

    // Only the brush: the pens stay the file's.
    const TBitmap32 brushOnly = Play(*mf, 200, 100, [&](TMetafileDC& dc, const TMetafileRecord& r) {
        dc.SetBrushOverride(&brush);
        dc.PlayRecord(r);
    });
    // With only the brush overridden, the rectangle's edge keeps the file's black pen, while its
    // inside turns from the file's green to the override's red.
    EXPECT_EQ(Pixel(brushOnly, 10, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(brushOnly, 50, 50), 0xFFFF0000u);
    EXPECT_EQ(Pixel(plain, 50, 50), 0xFF00C800u);
}

TEST_F(MetafileTest, PenWidthGoesThroughTheMapping)
{
    const auto mf = Load("brushes.emf");
    TMetafilePen pen;
    pen.Color = RGB(0, 0, 255);
    pen.Width = 60;  // logical units: 6 pixels at 1:1, 12 at twice the size
    int widths[2];
    // The same pen at 1:1 and at twice the size; the bitmap grows with the scale, so the frame
    // maps onto twice as many pixels each way.
    for (int scale = 1; scale <= 2; ++scale) {
        const TBitmap32 b =
            Play(*mf, 200 * scale, 100 * scale, [&](TMetafileDC& dc, const TMetafileRecord& r) {
                dc.SetPenOverride(&pen);
                dc.PlayRecord(r);
            });
        int n = 0;
        // Counts the blue pixels of the middle row within the left quarter of the bitmap, where
        // the rectangle's left edge crosses it: this gives the stroke's width in pixels.
        for (int x = 0; x < 50 * scale; ++x) n += Pixel(b, x, 50 * scale) == 0xFF0000FFu;
        widths[scale - 1] = n;
    }
    EXPECT_NEAR(widths[0], 6, 1);
    EXPECT_NEAR(widths[1], 12, 1);
}

TEST_F(MetafileTest, TextIsDrawnInTheTextColour)
{
    const TBitmap32 b = Play(*Load("text.emf"), 200, 60);
    int ink = 0;
    for (int64_t i = 0; i < b.PixelCount(); ++i) {
        const TColor32 c = b.Bits()[i];
        // Every inked pixel must be exactly the opaque text colour, with no partial coverage at
        // the glyph edges.
        if (c == 0) continue;
        ASSERT_EQ(c, 0xFF0000A0u);
        ++ink;
    }
    EXPECT_GT(ink, 200);
    // The baseline sits at y 45: nothing but descenders below it, and the 32-pixel font stays above y 12.
    for (int x = 0; x < 200; ++x) EXPECT_EQ(Pixel(b, x, 8), 0u);
}

// ---- Outside renderers ----

TEST_F(MetafileTest, MatchesLibreOfficeOnOurFixtures)
{
    // LibreOffice's PDF fills hatched brushes solid, so the hatched ellipse of brushes.emf is masked.
    for (const auto& [file, w, h, mask] :
         {std::tuple{"shapes.emf", 240, 120, "[]"}, std::tuple{"brushes.emf", 200, 100, "[[97, 7, 193, 53]]"},
          std::tuple{"shapes.wmf", 240, 120, "[]"}}) {
        const TBitmap32 ours = Play(*Load(file), w, h);
        const auto r = Compare(file, "libreoffice", ours, mask);
        // GTEST_SKIP returns from the whole test, so once a tool is missing, the remaining files
        // are not compared either.
        if (!r) GTEST_SKIP() << "LibreOffice (libreoffice-draw-nogui) or pdftoppm is missing";
        // The peer must have compared over a third of the pixels and found over a fifth inked, and
        // at most one in 200 of the compared pixels may disagree: for 240 x 120 that means more
        // than 9600 compared and more than 5760 inked.
        EXPECT_GT(r->Compared, w * h / 3) << file;
        EXPECT_GT(r->Inked, w * h / 5) << file;
        EXPECT_LE(r->Bad, r->Compared / 200) << file;
    }
}

TEST_F(MetafileTest, MatchesLibreOfficeOnItsOwnExportsOfAnSvg)
{
    for (const std::string to : {"emf", "wmf"}) {
        const auto file = LibreOfficeExport(to);
        if (!file) GTEST_SKIP() << "LibreOffice (libreoffice-draw-nogui) is missing";
        const auto mf = Load(*file);
        // Each export is played at its own frame size, rounded to whole pixels.
        const int w = static_cast<int>(std::lround(mf->Width()));
        const int h = static_cast<int>(std::lround(mf->Height()));
        const TBitmap32 ours = Play(*mf, w, h);
        const auto r = Compare(*file, "libreoffice", ours);
        if (!r) GTEST_SKIP() << "pdftoppm is missing";
        EXPECT_GT(r->Inked, w * h / 5) << *file;
        EXPECT_LE(r->Bad, r->Compared / 200) << *file;
    }
}

TEST_F(MetafileTest, MatchesLibwmfOnWmf)
{
    const TBitmap32 ours = Play(*Load("plain.wmf"), 240, 120);
    // The same thresholds as for the other renderer, with the WMF drawn by wmf2gd instead.
    const auto r = Compare("plain.wmf", "wmf2gd", ours);
    if (!r) GTEST_SKIP() << "wmf2gd (libwmf-bin) is missing";
    EXPECT_GT(r->Inked, 240 * 120 / 5);
    EXPECT_LE(r->Bad, r->Compared / 200);
}

TEST_F(MetafileTest, TextMatchesLibreOfficeOutsideTheTextBox)
{
    const TBitmap32 ours = Play(*Load("text.emf"), 200, 60);
    // The text's line box, from the reference point at (20, 45): fonts differ, so only the rest is compared.
    const auto r = Compare("text.emf", "libreoffice", ours, "[[14, 6, 140, 58]]");
    if (!r) GTEST_SKIP() << "LibreOffice (libreoffice-draw-nogui) or pdftoppm is missing";
    EXPECT_GT(r->Compared, 200 * 60 / 3);
    // Outside the masked text box, not a single pixel may differ.
    EXPECT_EQ(r->Bad, 0);
}

// ---- Broken files ----

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with)
{
    // Grows the copy with zero bytes when the patch runs past its end, then overwrites at the
    // offset; the input is taken by value, so the caller's bytes stay intact.
    if (at + with.size() > bytes.size()) bytes.resize(at + with.size());
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

std::vector<uint8_t> U32(uint32_t v)
{
    // Little-endian order: U32(0x01020304) gives {4, 3, 2, 1}.
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The offset of the first EMF record of the given type.
size_t FindEmfRecord(const std::vector<uint8_t>& bytes, uint32_t type)
{
    size_t at = 0;
    // Walks the chain by each record's own size field, starting at the header; a size under 8
    // would not advance past the type and size, so the walk stops there and the type counts as
    // absent.
    while (at + 8 <= bytes.size()) {
        uint32_t t, size;
        std::memcpy(&t, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        if (t == type) return at;
        if (size < 8) break;
        at += size;
    }
    return std::string::npos;
}

TEST_F(MetafileTest, BrokenFilesAreRefused)
{
    const auto emf = ReadBytes(FDir / "shapes.emf");
    const auto wmf = ReadBytes(FDir / "shapes.wmf");
    // The offsets of the first polygon record and the first object-selection record, so their
    // point count and object index can be patched.
    const size_t polygon = FindEmfRecord(emf, 86);
    const size_t select = FindEmfRecord(emf, 37);
    ASSERT_NE(polygon, std::string::npos);
    ASSERT_NE(select, std::string::npos);
    // Each case is a whole file that the constructor must refuse with EMetafileError, and the
    // map's key names the case in any failure. The truncations cut bytes from the end; each patch
    // overwrites one field with a size, count or index the file cannot honour.
    const std::map<std::string, std::vector<uint8_t>> cases = {
        {"empty", {}},
        {"truncated EMF", std::vector<uint8_t>(emf.begin(), emf.end() - 30)},
        {"EMF without its end", std::vector<uint8_t>(emf.begin(), emf.end() - 20)},
        {"header size past the end", Patched(emf, 4, U32(1u << 30))},
        {"record size zero", Patched(emf, 108 + 4, U32(0))},
        {"record size unaligned", Patched(emf, 108 + 4, U32(13))},
        {"point count past the record", Patched(emf, polygon + 24, U32(1000))},
        {"point count huge", Patched(emf, polygon + 24, U32(0xFFFFFFFFu))},
        {"object index past the table", Patched(emf, select + 8, U32(500))},
        {"unknown stock object", Patched(emf, select + 8, U32(0x80000100u))},
        {"empty frame", Patched(emf, 32, U32(0xFFFFFFFFu))},
        {"truncated WMF", std::vector<uint8_t>(wmf.begin(), wmf.end() - 10)},
        {"WMF record size zero", Patched(wmf, 40, U32(0))},
        {"WMF record size past the end", Patched(wmf, 40, U32(1u << 28))},
        {"WMF with a zero inch", Patched(wmf, 14, {0, 0})},
    };
    // The TMetafile is built and discarded; only the throw is checked, so any other exception type
    // fails the case.
    for (const auto& [name, bytes] : cases) EXPECT_THROW(TMetafile{bytes}, EMetafileError) << name;
}

TEST_F(MetafileTest, OversizedBitmapsAreRefused)
{
    // A stretch-DIB record whose header claims 5000 x 5000 pixels in a few bytes.
    std::vector<uint8_t> emf = ReadBytes(FDir / "shapes.emf");
    // 120 bytes: 80 of record fields followed by a 40-byte bitmap header at offset 80. offBits is
    // 120, the record's end, and cbBits is 0, so no pixel bytes follow.
    std::vector<uint8_t> record(80 + 40, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&record[at], &v, 4); };
    put(0, 81);
    put(4, static_cast<uint32_t>(record.size()));
    put(48, 80);  // offBmi
    put(52, 40);  // cbBmi
    put(56, 120);
    put(60, 0);
    // Header size 40, then width and height; planes 1 at +12 and 24 bits a pixel at +14.
    put(80, 40);
    put(84, 5000);
    put(88, 5000);
    record[80 + 12] = 1;
    record[80 + 14] = 24;
    // Inserted ahead of the last 20 bytes, the part that the "EMF without its end" case removes,
    // so the new record comes right before the end.
    emf.insert(emf.end() - 20, record.begin(), record.end());
    EXPECT_THROW(TMetafile{emf}, EMetafileError);
    // The same with bits that are not there.
    put(84, 100);
    put(88, 100);
    std::vector<uint8_t> small = ReadBytes(FDir / "shapes.emf");
    small.insert(small.end() - 20, record.begin(), record.end());
    EXPECT_THROW(TMetafile{small}, EMetafileError);
}

TEST_F(MetafileTest, ExtremeSourceRectanglesPlayWithoutOverflow)
{
    // A stretch-DIB record with a real 2 x 2 bitmap whose source rectangle sits at the far ends of the 32-bit
    // range: flipping its rows to count from the top overflows 32-bit arithmetic (the sanitizer stops there).
    std::vector<uint8_t> record(80 + 40 + 16, 0);
    // The record is 136 bytes: record fields, the 40-byte header at 80, and 16 bytes of pixels at
    // 120. Two pixels of 3 bytes make 6 bytes, padded to 8 a row, times 2 rows.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&record[at], &v, 4); };
    put(0, 81);
    put(4, static_cast<uint32_t>(record.size()));
    put(24, 10);           // xDest
    put(28, 10);           // yDest
    put(36, 0x7FFFFFFFu);  // ySrc
    put(40, 2);            // cxSrc
    put(44, 0x7FFFFFFFu);  // cySrc
    put(48, 80);           // offBmi
    put(52, 40);           // cbBmi
    put(56, 120);          // offBits
    put(60, 16);           // cbBits
    put(68, 0x00CC0020u);  // SRCCOPY
    put(72, 50);           // cxDest
    put(76, 50);           // cyDest
    put(80, 40);
    put(84, 2);
    put(88, 2);
    record[80 + 12] = 1;
    record[80 + 14] = 24;
    // Both sides of the signed 32-bit limit: 0x7FFFFFFF is the largest int, and 0x80000000 is the
    // most negative one when read as signed. ySrc and cySrc are set alike.
    for (const uint32_t ySrc : {0x7FFFFFFFu, 0x80000000u}) {
        put(36, ySrc);
        put(44, ySrc);
        std::vector<uint8_t> emf = ReadBytes(FDir / "shapes.emf");
        emf.insert(emf.end() - 20, record.begin(), record.end());
        const TMetafile mf(emf);
        const TBitmap32 b = Play(mf, 240, 120);
        // The point is that playback returns; the width check only confirms the bitmap came back.
        EXPECT_EQ(b.Width(), 240);
    }
}

TEST_F(MetafileTest, DeepSaveStatesAndManyRecordsStayBounded)
{
    // Ten thousand SaveDC records and as many full-frame rectangles, then the end: the file reads, plays
    // and stops within its budget.
    std::vector<uint8_t> emf = ReadBytes(FDir / "shapes.emf");
    // Each round adds an 8-byte SaveDC record and a 24-byte rectangle over 0..2400 x 0..1200: 32
    // bytes a round, 320000 bytes in all.
    std::vector<uint8_t> extra;
    for (int i = 0; i < 10000; ++i) {
        for (uint32_t v : {33u, 8u}) {
            const auto b = U32(v);
            extra.insert(extra.end(), b.begin(), b.end());
        }
        for (uint32_t v : {43u, 24u, 0u, 0u, 2400u, 1200u}) {
            const auto b = U32(v);
            extra.insert(extra.end(), b.begin(), b.end());
        }
    }
    emf.insert(emf.end() - 20, extra.begin(), extra.end());
    const TMetafile mf(emf);
    const TBitmap32 b = Play(mf, 240, 120);
    // The centre pixel must end opaque: the rectangles were drawn despite the depth of saved
    // states.
    EXPECT_EQ(Pixel(b, 120, 60) >> 24, 0xFFu);
}

}  // namespace
