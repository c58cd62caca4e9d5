// The bitmap resource: which form its bytes take (the file's own, or ZPK), when they are re-encoded, and
// what a picture format without a stream writer turns into.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ResourceTestSupport.h"
#include "StorageTestSupport.h"
#include "engine/Units.h"
#include "engine/dtpBitmapResource.h"
#include "imaging/dtpRasterFormats.h"

using namespace resource_test;
using storage_test::TempDir;

namespace {

// The four bytes every ZPK stream is expected to begin with.
const Bytes kZpkMagic{'Z', 'P', 'K', 0};
// The four bytes the fake format's encoder writes first. Files in the fake formats here (.fak,
// .fnw, .ffo) are made with EncodeFake.
const Bytes kFakeMagic{'F', 'A', 'K', 'E'};

// Returns the first n bytes, or all of them when the buffer is shorter, so a short result cannot
// read past the end.
Bytes Head(const Bytes& bytes, size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

// Reads the resource's stored bytes inside a Lock/Unlock pair. It rewinds first, so the read
// starts at byte 0 wherever earlier reads left the position.
Bytes ResourceBytes(TdtpResource& resource)
{
    resource.Lock();
    resource.Data().SetPosition(0);
    Bytes bytes = resource.Data().ReadRemaining();
    resource.Unlock();
    return bytes;
}

// Returns the bytes the resource writes when saved into a fresh Image node, as extracted back out
// of that node.
Bytes SavedBytes(TdtpResource& resource)
{
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    resource.SaveToXml(node);
    return EmbeddedBytes(node);
}

class BitmapResourceTest : public ::testing::Test {
protected:
    // Runs once for the suite, so units and the fake picture formats exist before any resource is
    // made.
    static void SetUpTestSuite()
    {
        InitializeUnits();
        RegisterFakeFormats();
    }

    // Writes the bytes to a file in the test's temporary folder and returns its full path.
    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir / name;
        WriteFileAtomically(path, bytes);
        return path;
    }

    TdtpResourceThread list;
    // Declared after list, so the scope is built once the list exists and is destroyed before it.
    TResourceListScope scope{list};
    TempDir dir;
};

TEST_F(BitmapResourceTest, ABitmapSetOnANewResourceIsStoredAsZpk)
{
    const TBitmap32 picture = Picture(100, 50);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->SetBitmap(&picture);
    EXPECT_EQ(resource->FileName(), ".zpk");
    const Bytes saved = SavedBytes(*resource);
    EXPECT_EQ(Head(saved, 4), kZpkMagic);
    // The decoded picture counts four bytes a pixel beside its bytes.
    EXPECT_EQ(resource->GetMemoryUsed(), static_cast<int64_t>(saved.size()) + 20000);

    TMemoryStream stream(saved);
    TBitmap32 decoded;
    LoadBitmapFromStream(stream, ".zpk", decoded, TPoint{0, 0}, 0);
    EXPECT_TRUE(SamePixels(decoded, picture));
}

TEST_F(BitmapResourceTest, SettingNothingClearsTheResource)
{
    const TBitmap32 picture = Picture(3, 3);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->SetFileName("picture.fak");
    resource->SetBitmap(&picture);
    // Setting a null bitmap must take the resource back to empty: level 0, no file or archive
    // name, no picture and no memory counted.
    resource->SetBitmap(nullptr);
    EXPECT_EQ(resource->GetLevel(), 0);
    EXPECT_EQ(resource->FileName(), "");
    EXPECT_EQ(resource->ArchiveName(), "");
    EXPECT_FALSE(resource->Bitmap());
    EXPECT_EQ(resource->GetMemoryUsed(), 0);
}

TEST_F(BitmapResourceTest, AFilesOwnBytesStayUntouchedUntilThePictureChanges)
{
    const TBitmap32 picture = Picture(6, 4);
    const Bytes file = EncodeFake(picture);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->LoadFromFile(WriteFile("picture.fak", file));
    // Straight after loading, the stored bytes are the file's exact bytes.
    EXPECT_EQ(ResourceBytes(*resource), file);
    {
        const auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(SamePixels(*bitmap, picture));
    }
    resource->ReleaseMemory();
    // Decodes again after the memory was released. A decode alone must not re-encode, so the saved
    // bytes still equal the file.
    resource->Bitmap();
    EXPECT_EQ(SavedBytes(*resource), file);

    TBitmap32 changed = picture;
    {
        auto bitmap = resource->Bitmap();
        bitmap->Pixel(2, 1) = 0xFF123456;
        changed.Pixel(2, 1) = 0xFF123456;
        // Changed() marks the edited picture for re-encoding. The surrounding block ends the
        // bitmap handle before saving.
        resource->Changed();
    }
    EXPECT_EQ(ExtractFileExt(resource->FileName()), ".fak");
    const Bytes saved = SavedBytes(*resource);
    // The fake format has a stream writer, so the change is re-encoded in that same format rather
    // than in ZPK.
    EXPECT_EQ(saved, EncodeFake(changed));
}

// One row of the table below: the name the resource is given, the extension it should end with
// after a new picture is set, and the first four bytes of its saved form.
struct KeptAsCase {
    const char* Name;
    const char* FileName;
    const char* Extension;
    Bytes Magic;
};

class ChangedPictureTest : public BitmapResourceTest, public ::testing::WithParamInterface<KeptAsCase> {};

TEST_P(ChangedPictureTest, IsKeptInAFormatThatCanBeReadBack)
{
    const KeptAsCase& c = GetParam();
    const TBitmap32 picture = Picture(5, 3);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->SetFileName(c.FileName);
    resource->SetBitmap(&picture);
    EXPECT_EQ(ExtractFileExt(resource->FileName()), c.Extension);
    const Bytes saved = SavedBytes(*resource);
    EXPECT_EQ(Head(saved, 4), c.Magic);

    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    resource->SaveToXml(node);
    auto reread = MakeResource<TdtpBitmapResource>();
    // Loads the saved node into a second resource to prove the chosen format reads back to the
    // same pixels.
    reread->LoadFromXml(node);
    const auto bitmap = reread->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

// Only the format with a stream writer keeps its own extension. A reader without a writer, an
// unknown extension and no extension all fall back to ZPK.
INSTANTIATE_TEST_SUITE_P(Table, ChangedPictureTest,
                         ::testing::Values(KeptAsCase{"StreamWriter", "picture.fak", ".fak", kFakeMagic},
                                           KeptAsCase{"ReaderWithoutWriter", "picture.fnw", ".zpk",
                                                      kZpkMagic},
                                           KeptAsCase{"UnknownExtension", "picture.xyz", ".zpk", kZpkMagic},
                                           KeptAsCase{"NoExtension", "picture", ".zpk", kZpkMagic}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BitmapResourceTest, AFormatReadOnlyFromFilesIsConvertedToZpkOnReading)
{
    const TBitmap32 picture = Picture(7, 2);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->LoadFromFile(WriteFile("picture.ffo", EncodeFake(picture)));
    // A format that is read only from files is converted on loading. The name keeps its folder and
    // base name and takes the .zpk extension.
    EXPECT_EQ(resource->FileName(), dir / "picture.zpk");
    EXPECT_EQ(Head(ResourceBytes(*resource), 4), kZpkMagic);
    const auto bitmap = resource->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

TEST_F(BitmapResourceTest, BytesThatDoNotDecodeGiveAPictureWithoutRaising)
{
    auto resource = MakeResource<TdtpBitmapResource>();
    // The fake magic followed by three bytes that cannot decode. The test expects an empty picture
    // rather than an exception or a null bitmap.
    resource->LoadFromFile(WriteFile("broken.fak", Bytes{'F', 'A', 'K', 'E', 1, 2, 3}));
    EXPECT_NO_THROW({
        const auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(bitmap->Empty());
    });
}

// Real PNG bytes, written and read back by Pillow.
TEST_F(BitmapResourceTest, PngBytesAreKeptUntilAChangeAndThenReencodedAsPng)
{
    TdtpRasterClass png = TdtpImageFiler::FindSaveFormat(".png");
    // Skips unless a PNG format that writes to streams is registered and Pillow can be imported.
    if (!png || !(GetRasterFlags(png) & rcSaveToStream))
        GTEST_SKIP() << "no PNG format with a stream writer is registered in this build";
    if (std::system("python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "Pillow is not installed";

    const std::string source = dir / "source.png";
    const std::string script =
        "from PIL import Image\n"
        "im = Image.new('RGBA', (4, 3))\n"
        "im.putdata([(10 * i, 255 - 10 * i, 7 * i, 255) for i in range(12)])\n"
        "im.save('" +
        source + "')\n";
    std::ofstream(dir / "make.py") << script;
    ASSERT_EQ(std::system(("python3 " + (dir / "make.py")).c_str()), 0);
    // Keeps the exact bytes Pillow wrote, to compare against what the resource saves before any
    // change.
    const Bytes file = ReadFileBytes(source);

    auto resource = MakeResource<TdtpBitmapResource>();
    resource->LoadFromFile(source);
    resource->Bitmap();
    resource->ReleaseMemory();
    // Decoding and releasing memory must leave the PNG bytes untouched.
    EXPECT_EQ(SavedBytes(*resource), file);

    {
        auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        // In the 4-pixel-wide picture, pixel (1, 1) is row-major index 1 × 4 + 1 = 5, which is why
        // the check script replaces want[5].
        bitmap->Pixel(1, 1) = Color32(1, 2, 3);
        resource->Changed();
    }
    EXPECT_EQ(ExtractFileExt(resource->FileName()), ".png");
    const Bytes saved = SavedBytes(*resource);
    EXPECT_NE(saved, file);
    WriteFileAtomically(dir / "saved.png", saved);

    const std::string check =
        "from PIL import Image\n"
        "im = Image.open('" +
        (dir / "saved.png") +
        "').convert('RGBA')\n"
        "want = [(10 * i, 255 - 10 * i, 7 * i, 255) for i in range(12)]\n"
        "want[5] = (1, 2, 3, 255)\n"
        "assert im.format == 'PNG' and list(im.getdata()) == want, list(im.getdata())\n";
    std::ofstream(dir / "check.py") << check;
    // Pillow must read the saved bytes as PNG with every pixel matching, including the edited one.
    EXPECT_EQ(std::system(("python3 " + (dir / "check.py")).c_str()), 0);
}

}  // namespace
