// "Fonts.dat": what the manager writes, a separately written Python reader of it, and streams from outside
// that are damaged or hostile.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/dtpDocument.h"
#include "engine/resources/kxStorage.h"
#include "engine/text/dtpTruetypeFonts.h"
#include "tests/engine/ErrorMessage.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/platform/GlyphOutlinesPeer.h"

namespace {

using namespace fonttest;

// The message that every structural failure in these tests produces.
constexpr char kCorrupt[] = "Font file is corrupt or incorrect";

// A space with no outline and a 1000-unit square A, stored with a reference count of 3.
FontSpec TwoGlyphFont()
{
    return {"Box", 0, 905, 212, 3, {{u' ', 250}, SquareGlyph(u'A', 1100, 1000)}};
}

// Returns the message the load raised; a load that raises nothing gives "no error", as the
// header-only stream below shows.
std::string LoadError(TdtpFontManager& manager, const Bytes& bytes)
{
    return MessageOf([&] { Load(manager, bytes); });
}

TEST(FontStreamTest, SignatureAndVersionAreCheckedFirst)
{
    TdtpFontManager manager;
    // A wrong signature is rejected before anything else is read.
    EXPECT_EQ(LoadError(manager, {'X', 'Y', 'Z', 0, 1, 0, 0, 0, 0}), kCorrupt);
    // The signature is right, but the version bytes differ from the 0, 1 that FontsDat writes.
    EXPECT_EQ(LoadError(manager, {'F', 'N', 'T', 1, 1, 0, 0, 0, 0}), "Font file has unknown version");
    EXPECT_EQ(LoadError(manager, {}), kCorrupt);
    // A valid header with a font count of zero loads and adds nothing.
    EXPECT_EQ(LoadError(manager, {'F', 'N', 'T', 0, 1, 0, 0, 0, 0}), "no error");
    EXPECT_EQ(manager.Count(), 0);
}

TEST(FontStreamTest, EveryTruncationFailsCleanlyAndLoadsNothing)
{
    const Bytes whole = FontsDat({TwoGlyphFont(), {"Other", 1, 1, 2, 1, {SquareGlyph(u'B', 10, 5)}}});
    TdtpFontManager manager;
    // A font that is already loaded, so that every failed load below must leave it untouched.
    Load(manager, FontsDat({TwoGlyphFont()}));
    const Bytes before = Save(manager);
    // Every proper prefix is tried, including the empty one and those cut inside a header, a name
    // or a point.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string error = LoadError(manager, Bytes(whole.begin(), whole.begin() + length));
        EXPECT_TRUE(error == kCorrupt) << length << ": " << error;
        // A failed load is all or nothing: the saved bytes match the snapshot taken before it.
        EXPECT_EQ(Save(manager), before) << length;
    }
    EXPECT_EQ(LoadError(manager, whole), "no error");
    // The preloaded font plus the two fonts in the stream.
    EXPECT_EQ(manager.Count(), 3);
}

TEST(FontStreamTest, AbsurdCountsAndDisorderAreRejectedBeforeAllocating)
{
    // Offsets in a stream of TwoGlyphFont: font count at 5, name length at 9, glyph count at 29; the glyph
    // records start at 33 (the space: 27 bytes), then "A": outline flag at 60 + 26, line count at 87, point
    // count at 91.
    struct Case {
        const char* name;
        size_t offset;
        Bytes bytes;
    };
    // Four little-endian bytes to patch over one stored int32.
    const auto i32 = [](int32_t v) {
        Bytes b(4);
        StoreLE32(b.data(), static_cast<uint32_t>(v));
        return b;
    };
    // Each count is either negative or large enough to demand a huge allocation. Flag 2 is neither
    // 0 nor 1. A code of 0x1F would place A before the space, and 0x20 repeats the space.
    const Case cases[] = {
        {"font count", 5, i32(0x7FFFFFFF)},
        {"negative font count", 5, i32(-1)},
        {"name length", 9, i32(0x7FFFFFF0)},
        {"negative name length", 9, i32(-3)},
        {"glyph count", 29, i32(0x40000000)},
        {"negative glyph count", 29, i32(-1)},
        {"outline flag", 86, {2}},
        {"line count", 87, i32(0x7FFFFFFF)},
        {"negative line count", 87, i32(-1)},
        {"point count", 91, i32(0x10000000)},
        {"negative point count", 91, i32(-7)},
        {"codes out of order", 60, {0x1F, 0x00}},
        {"a repeated code", 60, {0x20, 0x00}},
    };
    const Bytes good = FontsDat({TwoGlyphFont()});
    // Checks the offsets against the actual stream, so that every patch hits the intended field.
    ASSERT_EQ(good[60], 'A');
    ASSERT_EQ(good[86], 1);
    for (const Case& c : cases) {
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.offset);
        TdtpFontManager manager;
        // The load must fail within a second, which means a count is rejected before anything is
        // allocated or looped over.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LoadError(manager, bad), kCorrupt) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
        EXPECT_EQ(manager.Count(), 0) << c.name;
    }
}

TEST(FontStreamTest, ReloadIsByteIdenticalAndKeepsWhatWasStored)
{
    FontSpec odd = TwoGlyphFont();
    odd.Name = "Caf\xE9 \x80\x81";  // Windows-1252: e acute, the euro sign, an unassigned byte
    odd.Style = FontStyleBit(fsBold) | FontStyleBit(fsUnderline);
    // A negative ascent and a large descent are kept exactly as stored.
    odd.Ascent = -7;
    odd.Descent = 123456;
    odd.Glyphs[1].Lines.push_back({});  // an empty line
    // A second font with no glyphs and a reference count of 0.
    const Bytes stream = FontsDat({odd, {"Empty", 0, 1, 2, 0, {}}});
    TdtpFontManager manager;
    Load(manager, stream);
    ASSERT_EQ(manager.Count(), 2);
    const TdtpFont& font = *manager.Fonts(0);
    // The stored name bytes are converted for Name(), one code point per byte.
    EXPECT_EQ(font.Name(), "Caf\u00E9 \u20AC\u0081");
    EXPECT_EQ(font.Ascent(), -7);
    // The stored count is kept because no one has acquired the font yet.
    EXPECT_EQ(font.RefCount(), 3);
    EXPECT_FALSE(font.HasHandle());  // nothing was asked of the installed fonts
    // Every field, the empty line included, is written back byte for byte, so the name converts
    // back as well.
    EXPECT_EQ(Save(manager), stream);

    // Loading appends; a second manager reads the first one's stream back to the same bytes.
    Load(manager, stream);
    // Entries with the same name and style are not merged.
    EXPECT_EQ(manager.Count(), 4);
    TdtpFontManager other;
    Load(other, Save(manager));
    EXPECT_EQ(Save(other), Save(manager));
}

TEST(FontStreamTest, StoredRefCountsAreClamped)
{
    FontSpec negative = TwoGlyphFont(), huge = TwoGlyphFont();
    negative.RefCount = -5;
    huge.RefCount = 0x7FFFFFFF;
    TdtpFontManager manager;
    Load(manager, FontsDat({negative, huge}));
    // A negative stored count becomes 0.
    EXPECT_EQ(manager.Fonts(0)->RefCount(), 0);
    // The huge stored count is capped at 2^24.
    EXPECT_EQ(manager.Fonts(1)->RefCount(), 1 << 24);
    // Acquiring the saturated font still counts without overflow.
    EXPECT_EQ(manager.AcquireFont("Box", 0, nullptr), manager.Fonts(0));
    EXPECT_EQ(manager.Fonts(0)->RefCount(), 1);
}

TEST(FontStreamTest, NamesOutsideTheCodePageAreWrittenAsQuestionMarks)
{
    TdtpFontManager manager;
    manager.AddFont("\u03A9mega \u00E9\u20AC", 0);
    // Ten bytes that are not valid UTF-8.
    manager.AddFont(std::string("bad \xFF\xFE utf", 10), 0);
    const Bytes saved = Save(manager);
    const std::string text(saved.begin(), saved.end());
    // A length of 8 followed by the converted name; the length is given explicitly because the
    // pattern contains zero bytes.
    EXPECT_NE(text.find(std::string("\x08\0\0\0?mega \xE9\x80", 12)), std::string::npos);
    // Each invalid byte becomes a single '?'.
    EXPECT_NE(text.find("bad ?? utf"), std::string::npos);
}

// ---- The Python reader ----

std::string Describe(const TdtpFontManager& manager)
{
    // A text form of every field the stream holds, which the Python reader's output is compared
    // against.
    std::ostringstream out;
    for (int i = 0; i < manager.Count(); ++i) {
        const TdtpFont& font = *manager.Fonts(i);
        out << "font " << int(font.Style()) << ' ' << font.Ascent() << ' ' << font.Descent() << ' '
            << font.RefCount() << ' ' << font.Glyphs().Count() << ' ';
        for (const char c : font.Name())
            out << std::hex << std::setw(2) << std::setfill('0') << (int(c) & 0xFF);
        out << std::dec << '\n';
        for (int g = 0; g < font.Glyphs().Count(); ++g) {
            const TdtpGlyph& glyph = *font.Glyphs().Items(g);
            out << "glyph " << int(glyph.Char) << ' ' << glyph.Advance << ' ' << glyph.Advance2 << ' '
                << glyph.OriginX << ' ' << glyph.OriginY << ' ' << glyph.BlackBoxX << ' ' << glyph.BlackBoxY
                << ' ' << (glyph.Outline ? glyph.Outline->LineCount() : -1) << '\n';
            if (!glyph.Outline) continue;
            for (const auto& line : glyph.Outline->Lines) {
                out << "line " << line.size();
                for (const TFixedPoint p : line) out << ' ' << p.X << ' ' << p.Y;
                out << '\n';
            }
        }
    }
    return out.str();
}

class FontStreamPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(peers::TestFontConfig()); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
};

TEST_F(FontStreamPeerTest, PythonReaderAgreesWithASavedStream)
{
    TdtpFontManager manager;
    TdtpFont* sans = manager.AcquireFont("Arial", 0, nullptr);
    TdtpFont* bold =
        manager.AcquireFont("DejaVu Sans", FontStyleBit(fsBold) | FontStyleBit(fsItalic), nullptr);
    // Fetching glyphs fills the caches, so the saved stream contains outlines taken from real
    // faces.
    for (const char16_t ch : std::u16string(u"Sigilcraft \u00E9\u20AC")) {
        sans->GetGlyph(ch);
        bold->GetGlyph(ch);
    }
    manager.AddFont("Caf\u00E9", 0);
    const Bytes saved = Save(manager);
    const auto file =
        std::filesystem::temp_directory_path() / ("sc_fonts_" + std::to_string(::getpid()) + ".dat");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), saved.size());
    const auto output = peers::Run("fonts_dat_reader.py", "{\"file\": \"" + file.string() + "\"}");
    // The file is removed before asserting, so a failure does not leave it behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(output) << "the reader rejected the stream";
    EXPECT_EQ(*output, Describe(manager));

    // The saved stream is also read back in C++ and must reproduce the same description and the
    // same bytes.
    TdtpFontManager reloaded;
    Load(reloaded, saved);
    EXPECT_EQ(Describe(reloaded), Describe(manager));
    EXPECT_EQ(Save(reloaded), saved);
}

// ---- The document ----

Bytes ArchivedFonts(TdtpDocument& document)
{
    // Saves the whole document, then reopens the archive and extracts only the Fonts.dat entry.
    TMemoryStream saved;
    document.SaveToStream(saved);
    // The stream is rewound so that the archive reads from its start.
    saved.SetPosition(0);
    TkxStorage storage;
    storage.LoadFromStream(saved);
    TMemoryStream fonts;
    storage.ReadStream("Fonts.dat", fonts);
    return Bytes(fonts.Bytes().begin(), fonts.Bytes().end());
}

TEST(FontDocumentTest, FontsTravelWithTheFileAndClearEmptiesThem)
{
    TdtpDocument document;
    // Embedding is turned on so that the saved archive carries a Fonts.dat entry.
    document.SetFontEmbedding(true);
    const Bytes stream = FontsDat({TwoGlyphFont()});
    Load(document.FontManager(), stream);
    EXPECT_EQ(ArchivedFonts(document), stream);

    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);
    TdtpDocument reloaded;
    reloaded.LoadFromStream(saved);
    ASSERT_EQ(reloaded.FontManager().Count(), 1);
    // The reloaded manager writes the same bytes it was given.
    EXPECT_EQ(Save(reloaded.FontManager()), stream);

    // A closed file's fonts do not travel into the next one.
    reloaded.NewDocument();
    EXPECT_EQ(reloaded.FontManager().Count(), 0);
    reloaded.SetFontEmbedding(true);
    // An empty manager writes only the header and a font count of zero.
    EXPECT_EQ(ArchivedFonts(reloaded), (Bytes{'F', 'N', 'T', 0, 1, 0, 0, 0, 0}));
}

}  // namespace
