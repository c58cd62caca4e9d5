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
#include "engine/dtpDocument.h"
#include "engine/resources/dtpBitmapResource.h"
#include "imaging/dtpRasterFormats.h"
#include "tests/platform/PeerScript.h"

using namespace resource_test;
using storage_test::TempDir;

namespace {

// Leading four bytes of the ZPK encoding as these tests see it; Head(saved, 4) is compared against
// it to tell which encoder wrote a resource's bytes.
const Bytes kZpkMagic{'Z', 'P', 'K', 0};
// Leading four bytes of the fake stream format; the broken sample {'F','A','K','E',1,2,3} below
// starts with them but carries nothing decodable after.
const Bytes kFakeMagic{'F', 'A', 'K', 'E'};

// Takes at most the first n bytes; because of the std::min clamp, a 2-byte input with n = 4 comes
// back whole instead of running an iterator past the end.
Bytes Head(const Bytes& bytes, size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

// Reads the resource's stream from position 0 to its end; the Unlock matches the Lock so the count
// ends where it started, since an extra Unlock raises "Access count mismatch".
Bytes ResourceBytes(TdtpResource& resource)
{
    resource.Lock();
    resource.Data().SetPosition(0);
    Bytes bytes = resource.Data().ReadRemaining();
    resource.Unlock();
    return bytes;
}

// Saves the resource into a fresh <Image> node and pulls the embedded bytes back out, so the
// result is what a document would carry for it.
Bytes SavedBytes(TdtpResource& resource)
{
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    resource.SaveToXml(node);
    return EmbeddedBytes(node);
}

// The fake formats are registered once for the whole suite, while each test gets its own resource
// list, scope and temporary folder.
class BitmapResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        RegisterFakeFormats();
    }

    // Writes the bytes inside the test's temporary folder and returns the full path, which some
    // tests compare with the resource's file name.
    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir / name;
        WriteFileAtomically(path, bytes);
        return path;
    }

    // Members are built in declaration order, so list exists before scope is given it, and scope
    // is destroyed before list.
    TdtpResourceThread list;
    TResourceListScope scope{list};
    TempDir dir;
};

TEST_F(BitmapResourceTest, ABitmapSetOnANewResourceIsStoredAsZpk)
{
    // A new resource has no file name of its own, so setting a picture encodes it as ZPK and the
    // file name becomes the bare extension ".zpk".
    const TBitmap32 picture = Picture(100, 50);
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->SetBitmap(&picture);
    EXPECT_EQ(resource->FileName(), ".zpk");
    // The 100 × 50 picture is 5000 pixels, so at four bytes each the decoded copy adds 20000 to
    // the memory count checked below.
    const Bytes saved = SavedBytes(*resource);
    EXPECT_EQ(Head(saved, 4), kZpkMagic);
    // The decoded picture counts four bytes a pixel beside its bytes.
    EXPECT_EQ(resource->GetMemoryUsed(), static_cast<int64_t>(saved.size()) + 20000);

    // Decoding the saved bytes with the ZPK reader and comparing pixels shows the encoding loses
    // nothing.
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
    // Passing nullptr empties the resource: level 0, no file or archive name and no memory
    // counted, even though a file name was set beforehand.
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
    // Loading from a file keeps its bytes as they are; the exact comparison below fails if
    // anything re-encodes them.
    resource->LoadFromFile(WriteFile("picture.fak", file));
    EXPECT_EQ(ResourceBytes(*resource), file);
    {
        const auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(SamePixels(*bitmap, picture));
    }
    // After the decoded picture is released and decoded again, saving still yields the original
    // file bytes, because nothing was changed.
    resource->ReleaseMemory();
    resource->Bitmap();
    EXPECT_EQ(SavedBytes(*resource), file);

    TBitmap32 changed = picture;
    {
        // Pixel (2, 1) is changed in the resource's picture and in the local copy alike, so the
        // re-encoded bytes can be checked against a fresh encoding of the copy.
        auto bitmap = resource->Bitmap();
        bitmap->Pixel(2, 1) = 0xFF123456;
        changed.Pixel(2, 1) = 0xFF123456;
        // Changed() marks the picture as edited; from then on the saved bytes are a new encoding,
        // still ".fak" here because that format has a stream writer.
        resource->Changed();
    }
    EXPECT_EQ(ExtractFileExt(resource->FileName()), ".fak");
    const Bytes saved = SavedBytes(*resource);
    EXPECT_EQ(saved, EncodeFake(changed));
}

// One row of the table below: the file name set before the picture, the name it ends up with, and
// the four bytes the saved data must start with.
struct KeptAsCase {
    const char* Name;
    const char* FileName;
    const char* Kept;  // the file name afterwards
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
    // In the table only the format with a stream writer keeps its name; a reader without writer,
    // an unknown extension or none at all ends in ".zpk", e.g. "picture" becomes "picture.zpk" and
    // ".fnw" becomes ".zpk".
    EXPECT_EQ(resource->FileName(), c.Kept);
    const Bytes saved = SavedBytes(*resource);
    EXPECT_EQ(Head(saved, 4), c.Magic);

    // The saved XML is read into a second resource, showing that whichever format was chosen
    // decodes back to the same pixels.
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    resource->SaveToXml(node);
    auto reread = MakeResource<TdtpBitmapResource>();
    reread->LoadFromXml(node);
    const auto bitmap = reread->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

// Each row's Name becomes the test's name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangedPictureTest,
    ::testing::Values(KeptAsCase{"StreamWriter", "picture.fak", "picture.fak", kFakeMagic},
                      KeptAsCase{"ReaderWithoutWriter", "picture.fnw", "picture.zpk", kZpkMagic},
                      KeptAsCase{"BareExtensionWithoutWriter", ".fnw", ".zpk", kZpkMagic},
                      KeptAsCase{"UnknownExtension", "picture.xyz", "picture.zpk", kZpkMagic},
                      KeptAsCase{"NoExtension", "picture", "picture.zpk", kZpkMagic}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BitmapResourceTest, AFormatReadOnlyFromFilesIsConvertedToZpkOnReading)
{
    const TBitmap32 picture = Picture(7, 2);
    auto resource = MakeResource<TdtpBitmapResource>();
    // A format that can only be read from files is decoded on loading and stored as ZPK, so the
    // file name changes to picture.zpk in the same folder.
    resource->LoadFromFile(WriteFile("picture.ffo", EncodeFake(picture)));
    EXPECT_EQ(resource->FileName(), dir / "picture.zpk");
    EXPECT_EQ(Head(ResourceBytes(*resource), 4), kZpkMagic);
    const auto bitmap = resource->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

TEST_F(BitmapResourceTest, BytesThatDoNotDecodeGiveAPictureWithoutRaising)
{
    auto resource = MakeResource<TdtpBitmapResource>();
    resource->LoadFromFile(WriteFile("broken.fak", Bytes{'F', 'A', 'K', 'E', 1, 2, 3}));
    // Decoding failure gives a non-null but empty picture rather than an exception or a null
    // handle.
    EXPECT_NO_THROW({
        const auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(bitmap->Empty());
    });
}

// Real PNG bytes, written and read back by Pillow.
TEST_F(BitmapResourceTest, PngBytesAreKeptUntilAChangeAndThenReencodedAsPng)
{
    // The test needs a registered PNG format that writes to streams and a Python with the PIL
    // module; without either it is skipped rather than failed.
    TdtpRasterClass png = TdtpImageFiler::FindSaveFormat(".png");
    if (!png || !(GetRasterFlags(png) & rcSaveToStream))
        GTEST_SKIP() << "no PNG format with a stream writer is registered in this build";
    const std::string python = peers::Python();
    if (std::system((python + " -c 'import PIL' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "Pillow is missing (scripts/deps.sh installs python3-pil)";

    const std::string source = dir / "source.png";
    // Builds a 4 × 3 RGBA picture whose twelve pixels, i = 0 to 11, are (10i, 255 − 10i, 7i, 255),
    // so the source bytes come from an encoder outside this program.
    const std::string script =
        "from PIL import Image\n"
        "im = Image.new('RGBA', (4, 3))\n"
        "im.putdata([(10 * i, 255 - 10 * i, 7 * i, 255) for i in range(12)])\n"
        "im.save('" +
        source + "')\n";
    std::ofstream(dir / "make.py") << script;
    ASSERT_EQ(std::system((python + " " + (dir / "make.py")).c_str()), 0);
    const Bytes file = ReadFileBytes(source);

    auto resource = MakeResource<TdtpBitmapResource>();
    // Loading, decoding and releasing must not alter the bytes: unchanged, the resource still
    // saves the file exactly as written.
    resource->LoadFromFile(source);
    resource->Bitmap();
    resource->ReleaseMemory();
    EXPECT_EQ(SavedBytes(*resource), file);

    {
        auto bitmap = resource->Bitmap();
        ASSERT_TRUE(bitmap);
        // Pixel (1, 1) of a 4-wide picture is index 1 × 4 + 1 = 5 in row order, which is why the
        // check script sets want[5] to (1, 2, 3, 255).
        bitmap->Pixel(1, 1) = Color32(1, 2, 3);
        resource->Changed();
    }
    EXPECT_EQ(ExtractFileExt(resource->FileName()), ".png");
    const Bytes saved = SavedBytes(*resource);
    // After the change the bytes differ from the source yet the extension stays ".png", so the
    // picture was re-encoded by the PNG writer.
    EXPECT_NE(saved, file);
    WriteFileAtomically(dir / "saved.png", saved);

    const std::string check =
        "from PIL import Image\n"
        "im = Image.open('" +
        (dir / "saved.png") +
        "').convert('RGBA')\n"
        "want = [(10 * i, 255 - 10 * i, 7 * i, 255) for i in range(12)]\n"
        "want[5] = (1, 2, 3, 255)\n"
        "assert list(im.getdata()) == want, list(im.getdata())\n";
    std::ofstream(dir / "check.py") << check;
    // The script's assert makes Python exit non-zero on any pixel mismatch, printing the pixels it
    // read.
    EXPECT_EQ(std::system((python + " " + (dir / "check.py")).c_str()), 0);
}

}  // namespace

namespace {

// A linked file that exists but is no picture, and embedded bytes that are none: the resource reads without
// raising, draws nothing, and its document tells the user once which file is at fault.
TEST_F(BitmapResourceTest, BrokenLinkedAndEmbeddedPicturesAreToldOnceAndDrawNothing)
{
    // Every message the document shows is collected in told, so the test can count how often each
    // broken file is reported.
    TdtpDocument document;
    std::vector<std::string> told;
    document.OnShowMessage = [&](TdtpDocument*, const std::string& text) { told.push_back(text); };
    // The file exists and has an extension read only from files, but its bytes are no picture.
    const std::string linked = WriteFile("linked.ffo", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});

    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    node.append_child("Storage").text() = "External";
    node.append_child("FileName").text() = linked.c_str();
    auto external = MakeResource<TdtpBitmapResource>(&document);
    EXPECT_NO_THROW(external->LoadFromXml(node));
    const auto bitmap = external->Bitmap();
    // A broken linked file may give either no picture or an empty one; both draw nothing.
    EXPECT_TRUE(!bitmap || bitmap->Empty());

    // The same file read again (another shape linking it) is not told twice.
    auto again = MakeResource<TdtpBitmapResource>(&document);
    EXPECT_NO_THROW(again->LoadFromXml(node));
    document.TellBrokenFiles();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(linked), std::string::npos) << told[0];

    // Embedded bytes of a format that stream readers know, but broken.
    auto embedded = MakeResource<TdtpBitmapResource>(&document);
    embedded->SetFileName("broken.fak");
    embedded->LoadFromFile(WriteFile("broken.fak", Bytes{'F', 'A', 'K', 'E', 1, 2, 3}));
    const auto drawn = embedded->Bitmap();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->Empty());
    // Only the newly broken file is reported: one more message, naming broken.fak, and a further
    // call with nothing new adds none.
    document.TellBrokenFiles();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("broken.fak"), std::string::npos) << told[1];
    document.TellBrokenFiles();
    EXPECT_EQ(told.size(), 2u);
}

}  // namespace
