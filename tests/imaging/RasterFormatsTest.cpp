// The format registry and the image filer, with small stand-in formats registered in the same order and with
// the same extension lists and capability words as the real ones.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "imaging/dtpRasterFormats.h"

namespace fs = std::filesystem;

namespace {

// A format that stores one byte per pixel of a 1-row bitmap behind an optional 4-byte signature.
template <int Id>
class TFakeFormat : public TdtpRaster {
public:
    // Indexed by the template argument to give each instantiation its ClassName, so TFakeFormat<3>
    // and the TFakeJ2K built on it both report "TFakeJ2K".
    static constexpr std::array<const char*, 7> kNames{"TFakeBmp", "TFakeJpg", "TFakeZpk", "TFakeJ2K",
                                                       "TFakeTif", "TFakePng", "TFakeBare"};
    static constexpr const char* ClassName = kNames[Id];
    // Only TFakeZpk checks content; every other instantiation accepts any stream, even a null one,
    // which is why a content scan in registration order stops at TFakeBmp.
    static constexpr bool kSigned = Id == 2;
    // Static per instantiation and never reset, so they keep the arguments of that fake's latest
    // LoadFromStream across tests; tests read them right after a load.
    static inline TPoint LastMaxSize{};
    static inline int LastPageIndex = -1;

    static bool CanLoad(TStream* stream)
    {
        if (!kSigned) return true;
        if (!stream) return false;
        const int64_t at = stream->Position();
        char sig[4] = {};
        const size_t got = stream->Read(sig, 4);
        // The position is restored whatever was read, so a short or mismatched stream is left
        // where the loader will start.
        stream->SetPosition(at);
        return got == 4 && std::string(sig, 4) == "SIG1";
    }

    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override
    {
        LastMaxSize = maxSize;
        LastPageIndex = pageIndex;
        // Skipping the signature makes the width count only the payload: "SIG1xy" loads as a
        // 2-pixel row.
        if (kSigned) stream.Seek(4, TSeekOrigin::soCurrent);
        const auto bytes = stream.ReadRemaining();
        // The width equals the number of bytes left from the current position, each byte becoming
        // a red channel, so width and Size checks reveal where reading began.
        bitmap.SetSize(static_cast<int>(bytes.size()), 1);
        for (size_t i = 0; i < bytes.size(); ++i) bitmap.Bits()[i] = Color32(bytes[i], 0, 0);
        // A value other than the default 1, so a test can see whether the filer copies the
        // raster's page count.
        PageCount = 3;
    }

    void SaveToStream(TStream& stream, TBitmap32& bitmap) override
    {
        // One byte per pixel after the optional signature: a 4-pixel bitmap gives 8 bytes for
        // TFakeZpk and 4 for the others.
        if (kSigned) stream.WriteBuffer("SIG1", 4);
        for (TColor32 c : bitmap.Pixels()) {
            const uint8_t r = RedComponent(c);
            stream.WriteBuffer(&r, 1);
        }
        // Thrown only after all bytes are written, so saving a 13-pixel row fails with output
        // already produced.
        if (bitmap.Width() == 13) throw ERasterError("writer failed");
    }
};

using TFakeBmp = TFakeFormat<0>;
using TFakeJpg = TFakeFormat<1>;
using TFakeZpk = TFakeFormat<2>;
using TFakeTif = TFakeFormat<4>;
using TFakePng = TFakeFormat<5>;
using TFakeBare = TFakeFormat<6>;

// Works on files only, as the JPEG 2000 format does.
class TFakeJ2K : public TFakeFormat<3> {
public:
    static inline int FileSaves = 0;
    void SaveToFile(const std::string& fileName, TBitmap32& bitmap) override
    {
        ++FileSaves;
        // Always 7 bytes whatever the bitmap, so a Size of 7 shows the filer measured the written
        // file.
        WriteFileAtomically(fileName, std::vector<uint8_t>(7, 'j'));
    }
    void LoadFromFile(const std::string& fileName, TBitmap32& bitmap, TPoint&, int) override
    {
        bitmap.SetSize(2, 2);
        // Nothing is read; the Size of 42 shows that the loader took the file path and reports the
        // raster's own Size.
        Size = 42;
    }
};

// Each test starts with exactly these six fakes in this order and a private temporary folder;
// TFakeBare stays unregistered, which tests use to check defaults for an unknown class.
class RasterRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        // The global list is copied before clearing so TearDown can put the real registrations
        // back.
        FSaved = RasterClassList();
        RasterClassList().clear();
        RegisterRasterFormat(RasterClassOf<TFakeBmp>(), "Windows Bitmap", ".bmp;.dib;", 0x000F);
        RegisterRasterFormat(RasterClassOf<TFakeJpg>(), "JPEG images", ".jpg;.jp;.jpeg;", 0x0E1F);
        RegisterRasterFormat(RasterClassOf<TFakeZpk>(), "ZPK Image", ".zpk;", 0x006F);
        RegisterRasterFormat(RasterClassOf<TFakeJ2K>(), "JPeg2000 Image", ".jp2;", 0x000A);
        RegisterRasterFormat(RasterClassOf<TFakeTif>(), "TIFF Image", ".tiff;.tif;", 0x206F);
        // Extensions given in upper case are stored lower-cased, as a check below on this entry
        // shows.
        RegisterRasterFormat(RasterClassOf<TFakePng>(), "Portable Network Graphics", ".PNG;.pwt;.pww;",
                             0x004F);
        FDir = fs::temp_directory_path() / ("raster_test_" + std::to_string(::getpid()));
        fs::create_directories(FDir);
    }
    void TearDown() override
    {
        RasterClassList() = FSaved;
        fs::remove_all(FDir);
    }

    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const
    {
        WriteFileAtomically(PathOf(name), {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
        return PathOf(name);
    }

    std::vector<TRasterClassHolder> FSaved;
    fs::path FDir;
};

// Turns an ERasterError into its message and a normal return into a fixed text; other exception
// types still propagate.
std::string RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ERasterError& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// A name matches only when its final extension equals a whole entry of some list, ignoring case;
// fragments of entries, names without an extension, an extension on a folder and the empty name
// find nothing.
TEST_F(RasterRegistry, FindsClassByWholeExtensionEntry)
{
    const struct {
        const char* name;
        TdtpRasterClass expected;
    } cases[] = {
        {"picture.PNG", RasterClassOf<TFakePng>()},
        {"a.jp", RasterClassOf<TFakeJpg>()},
        {"a.jpeg", RasterClassOf<TFakeJpg>()},
        {"a.tif", RasterClassOf<TFakeTif>()},
        {"a.TIFF", RasterClassOf<TFakeTif>()},
        {"/some.dir/b.dib", RasterClassOf<TFakeBmp>()},
        {"a.jp2", RasterClassOf<TFakeJ2K>()},
        // parts of an entry are not entries
        {"a.peg", nullptr},
        {"a.if", nullptr},
        {"a.ng", nullptr},
        {"a.p", nullptr},
        {"a.xyz", nullptr},
        {"noextension", nullptr},
        {"folder.png/file", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(FindRasterClass(c.name), c.expected) << c.name;
}

TEST_F(RasterRegistry, RegisteringAgainReplacesEntryInPlace)
{
    // Registering an already listed class replaces its description, extensions and flags at index
    // 1 instead of appending, and its old extensions stop matching.
    RegisterRasterFormat(RasterClassOf<TFakeJpg>(), "Other", ".JFIF;", 0x0003);
    const auto& list = RasterClassList();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[1].RasterClass, RasterClassOf<TFakeJpg>());
    EXPECT_EQ(list[1].Description, "Other");
    EXPECT_EQ(list[1].Extensions, ".jfif;");
    EXPECT_EQ(list[1].ClassName, "TFakeJpg");
    EXPECT_EQ(GetRasterFlags(RasterClassOf<TFakeJpg>()), 0x0003);
    EXPECT_EQ(FindRasterClass("x.jpg"), nullptr);
    EXPECT_EQ(FindRasterClass("x.jfif"), RasterClassOf<TFakeJpg>());

    EXPECT_EQ(list[5].Extensions, ".png;.pwt;.pww;");
    // Unregistered, TFakeBare reports flags 0, and Create on it yields flags 0 and one page, while
    // Create on a registered class copies the registered flags.
    EXPECT_EQ(GetRasterFlags(RasterClassOf<TFakeBare>()), 0);
    EXPECT_EQ(RasterClassOf<TFakeTif>()->Create()->Flags, 0x206F);
    EXPECT_EQ(RasterClassOf<TFakeBare>()->Create()->Flags, 0);
    EXPECT_EQ(RasterClassOf<TFakeBare>()->Create()->PageCount, 1);
}

TEST_F(RasterRegistry, SaveFormatNeedsFileWriting)
{
    // TFakeBare now also claims .png but with these flags is never a save format: .RO finds
    // nothing, .png still gives TFakePng, and TFakeJ2K qualifies though it overrides only file
    // operations.
    RegisterRasterFormat(RasterClassOf<TFakeBare>(), "Read only", ".ro;.png;", 0x0003);
    EXPECT_EQ(TdtpImageFiler::FindSaveFormat(".RO"), nullptr);
    EXPECT_EQ(TdtpImageFiler::FindSaveFormat(".png"), RasterClassOf<TFakePng>());
    EXPECT_EQ(TdtpImageFiler::FindSaveFormat(".jp2"), RasterClassOf<TFakeJ2K>());
}

TEST_F(RasterRegistry, ContentDecidesWhenExtensionLies)
{
    TBitmap32 bitmap;
    TdtpImageFiler filer;
    // TFakeZpk rejects "abc" for lack of a signature, so the scan falls to the first accepting
    // format, TFakeBmp; the extension stays .zpk and the width is 3.
    filer.SetFileName(Write("unsigned.zpk", "abc"));
    filer.Load(&bitmap);
    // The scan asks every format in order and the first one that cannot tell accepts.
    EXPECT_EQ(filer.Extension(), ".zpk");
    EXPECT_NE(dynamic_cast<TFakeBmp*>(filer.Raster()), nullptr);
    EXPECT_EQ(bitmap.Width(), 3);

    // TFakeBmp accepts by extension without checking, so the signature bytes become pixels: width
    // 6.
    filer.SetFileName(Write("signed.bmp", "SIG1xy"));
    filer.Load(&bitmap);
    EXPECT_NE(dynamic_cast<TFakeBmp*>(filer.Raster()), nullptr) << "a trusting format takes its extension";
    EXPECT_EQ(bitmap.Width(), 6);

    // TFakeZpk verifies and skips the signature, giving width 2, while Size counts all 6 bytes and
    // PageCount comes from the raster.
    filer.SetFileName(Write("signed.zpk", "SIG1xy"));
    filer.Load(&bitmap);
    EXPECT_NE(dynamic_cast<TFakeZpk*>(filer.Raster()), nullptr);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(filer.Size, 6);
    EXPECT_EQ(filer.PageCount, 3);
}

TEST_F(RasterRegistry, BareStreamIsNeverScanned)
{
    TMemoryStream stream(std::vector<uint8_t>{'a', 'b'});
    TBitmap32 bitmap;
    // The direct stream loader goes by the extension alone: unsigned content under .zpk raises
    // instead of scanning, with the same text as an unregistered extension.
    EXPECT_EQ(RaisedBy([&] {
                  LoadBitmapFromStream(stream, ".zpk", bitmap, {0, 0}, 0);
              }),
              "Unknown raster format \".zpk\"");
    EXPECT_EQ(RaisedBy([&] {
                  LoadBitmapFromStream(stream, ".xyz", bitmap, {0, 0}, 0);
              }),
              "Unknown raster format \".xyz\"");
}

TEST_F(RasterRegistry, StreamLoadCountsBytesFromItsPosition)
{
    TMemoryStream stream(std::vector<uint8_t>{'S', 'I', 'G', '1', 9, 8, 7});
    TBitmap32 bitmap;
    // A zero limit reaches the raster as 4000 by 4000, and the page index is passed unchanged.
    LoadBitmapFromStream(stream, ".zpk", bitmap, {0, 0}, 2);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(TFakeZpk::LastMaxSize, (TPoint{4000, 4000}));
    EXPECT_EQ(TFakeZpk::LastPageIndex, 2);

    // A format that trusts its extension reads from where the stream stands.
    TdtpImageFiler filer;
    filer.SetExtension(".png");
    // Two of seven bytes remain after position 5, so Size is 2; MaxWidth 10 pairs with the default
    // height 4000.
    stream.SetPosition(5);
    filer.SetStream(&stream);
    filer.MaxWidth = 10;
    filer.Load(&bitmap);
    EXPECT_EQ(filer.Size, 2);
    EXPECT_EQ(TFakePng::LastMaxSize, (TPoint{10, 4000}));

    stream.SetPosition(0);
    LoadBitmapFromStream(stream, ".png", bitmap, {30, 20}, 0);
    EXPECT_EQ(TFakePng::LastMaxSize, (TPoint{30, 20}));
    stream.SetPosition(0);
    // A zero height replaces the whole limit with the default, not only the height.
    LoadBitmapFromStream(stream, ".png", bitmap, {30, 0}, 0);
    EXPECT_EQ(TFakePng::LastMaxSize, (TPoint{4000, 4000}));
}

TEST_F(RasterRegistry, FileOnlyFormatUsesFileOperations)
{
    TBitmap32 bitmap(3, 1);
    TMemoryStream stream;
    TdtpImageFiler filer;
    // With both a file name and a stream set, the file-only format saves through SaveToFile: the
    // stream stays empty and Size is the 7-byte file length.
    filer.SetFileName(PathOf("out.jp2"));
    filer.SetStream(&stream);
    const int before = TFakeJ2K::FileSaves;
    filer.Save(&bitmap);
    EXPECT_EQ(TFakeJ2K::FileSaves, before + 1);
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(filer.Size, 7);

    TdtpImageFiler loader;
    // Loading likewise goes through LoadFromFile, and Size is the 42 set by the raster rather than
    // the file length.
    loader.SetFileName(PathOf("out.jp2"));
    loader.Load(&bitmap);
    EXPECT_EQ(loader.Size, 42);
    EXPECT_EQ(bitmap.Width(), 2);
}

TEST_F(RasterRegistry, SaveThroughStreamAndFile)
{
    TBitmap32 bitmap(4, 1);
    TMemoryStream stream;
    // The stream already holds 2 bytes; Size 8 is the signature plus four pixel bytes, so only
    // what this save wrote is counted.
    stream.WriteBuffer("xx", 2);
    TdtpImageFiler filer;
    filer.SetExtension(".zpk");
    filer.SetStream(&stream);
    filer.Save(&bitmap);
    EXPECT_EQ(filer.Size, 8);

    TdtpImageFiler toFile;
    toFile.SetFileName(PathOf("out.PNG"));
    toFile.Save(&bitmap);
    EXPECT_EQ(toFile.Size, 4);
    EXPECT_EQ(fs::file_size(PathOf("out.PNG")), 4u);

    // A save that fails half-way leaves the previous file as it was.
    TBitmap32 failing(13, 1);
    // The writer throws after emitting 13 bytes, and the file still holds its earlier 4.
    EXPECT_EQ(RaisedBy([&] { toFile.Save(&failing); }), "writer failed");
    EXPECT_EQ(fs::file_size(PathOf("out.PNG")), 4u);
}

TEST_F(RasterRegistry, ErrorTexts)
{
    RegisterRasterFormat(RasterClassOf<TFakeBare>(), "Bare", ".bare;.nostream;", 0x000F);
    TBitmap32 bitmap;
    TdtpImageFiler filer;
    EXPECT_EQ(RaisedBy([&] { filer.Load(nullptr); }), "Input bitmap not assigned");
    EXPECT_EQ(RaisedBy([&] { filer.Save(nullptr); }), "Input bitmap not assigned");
    filer.SetFileName(PathOf("out.xyz"));
    EXPECT_EQ(RaisedBy([&] { filer.Save(&bitmap); }), "Cannot save format \".xyz\"");
    // With no file name, the extension set directly decides the format; an empty one on load is
    // quoted as an empty name.
    filer.SetFileName("");
    filer.SetExtension(".gif");
    EXPECT_EQ(RaisedBy([&] { filer.Save(&bitmap); }), "Cannot save format \".gif\"");
    filer.SetExtension("");
    EXPECT_EQ(RaisedBy([&] { filer.Load(&bitmap); }), "Unknown raster format \"\"");
}

// Overrides nothing, so every operation is the base one.
class TBareFormat : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TBareFormat";
};

TEST_F(RasterRegistry, BaseOperationsRefuse)
{
    const std::string file = Write("a.bare", "abc");
    TBitmap32 bitmap(1, 1);
    const struct {
        TRasterCapabilities flags;
        bool save;
        const char* message;
    } cases[] = {
        {0x000F, false, "Loading from stream is not implemented"},
        {0x000F, true, "Method not implemented"},
        {0x000A, false, "Method not implemented"},
        {0x000A, true, "Method not implemented"},
    };
    // The same class is re-registered with each flag set, replacing its entry; only a stream load
    // under 0x000F gets its own text, and the file keeps its 3 bytes after the failed saves.
    for (const auto& c : cases) {
        RegisterRasterFormat(RasterClassOf<TBareFormat>(), "Bare", ".bare;", c.flags);
        TdtpImageFiler filer;
        filer.SetFileName(file);
        EXPECT_EQ(RaisedBy([&] { c.save ? filer.Save(&bitmap) : filer.Load(&bitmap); }), c.message)
            << c.flags << " " << c.save;
    }
    EXPECT_EQ(fs::file_size(file), 3u);
}

TEST_F(RasterRegistry, NewFileNameDetectsAfresh)
{
    TBitmap32 bitmap;
    TdtpImageFiler filer;
    filer.SetFileName(Write("first.zpk", "SIG1a"));
    filer.Load(&bitmap);
    EXPECT_NE(dynamic_cast<TFakeZpk*>(filer.Raster()), nullptr);
    // Setting the current name again keeps the chosen raster; a different name clears it until the
    // next Load.
    filer.SetFileName(filer.FileName());
    EXPECT_NE(filer.Raster(), nullptr) << "the same name keeps the format";
    filer.SetFileName(Write("second.jpeg", "abc"));
    EXPECT_EQ(filer.Raster(), nullptr);
    filer.Load(&bitmap);
    // second.jpeg is picked by its extension rather than by a scan, which would have stopped at
    // TFakeBmp.
    EXPECT_NE(dynamic_cast<TFakeJpg*>(filer.Raster()), nullptr);
    EXPECT_EQ(filer.Size, 3);
}

}  // namespace
