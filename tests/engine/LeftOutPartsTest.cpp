// A project whose pages cannot all be read opens with what can be read, tells once what it left out, and
// keeps what it could not read, so that the next save loses nothing more. The projects are written by the
// document itself and then damaged stream by stream, as a broken copy or a hand edit would.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/resources/kxStorage.h"
#include "platform/Streams.h"
#include "tests/PeakMemory.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> StreamBytes(TkxStorage& archive, const std::string& name)
{
    TMemoryStream stream;
    archive.ReadStream(name, stream);
    return stream.Data();
}

void PutStream(TkxStorage& archive, const std::string& name, const std::string& text)
{
    TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    archive.WriteStream(name, stream);
}

class LeftOutPartsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sc-left-out-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        // Three pages of 127 mm, one named shape on each.
        TdtpDocument document;
        document.SetDefaultPageWidth(127);
        document.SetDefaultPageHeight(127);
        while (document.PageCount() < 3) document.AddPage();
        for (int i = 0; i < 3; ++i) {
            document.SetCurrentPageIndex(i);
            auto shape = std::make_unique<TdtpShape>();
            shape->SetName("shape " + std::to_string(i + 1));
            shape->SetDocBounds(10, 10, 20, 10);
            document.AddShape(std::move(shape));
        }
        document.SaveToFile(Whole());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }
    std::string Whole() const { return (Folder / "whole.mkw").string(); }
    // The project with its archive changed by damage, as a new file.
    std::string Damaged(const std::function<void(TkxStorage&)>& damage) const
    {
        TkxStorage archive;
        archive.LoadFromFile(Whole());
        damage(archive);
        const std::string file = (Folder / "damaged.mkw").string();
        archive.SaveToFile(file);
        return file;
    }
    // Opens the file and shows every page, as the page list does; what the person is told is kept.
    void OpenAndShowAll(TdtpDocument& document, const std::string& file)
    {
        document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { Told.push_back(text); };
        document.LoadFromFile(file);
        for (int i = 0; i < document.PageCount(); ++i) document.GetPage(i)->EnsureLoaded();
        document.TellBrokenFiles();
    }

    fs::path Folder;
    std::vector<std::string> Told;
};

}  // namespace

TEST_F(LeftOutPartsTest, MissingPagesStayPagesAreToldOnceAndSurviveTheNextSave)
{
    const std::string file = Damaged([](TkxStorage& archive) {
        archive.DeleteStream("Page0002.xml");
        archive.DeleteStream("Page0003.xml");
    });
    TdtpDocument document;
    OpenAndShowAll(document, file);
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(Told, std::vector<std::string>{"Pages 2 and 3 are missing from this file and open empty."});
    EXPECT_EQ(document.GetPage(0)->ShapeCount(), 1);
    EXPECT_EQ(document.GetPage(1)->ShapeCount(), 0);
    EXPECT_FLOAT_EQ(document.GetPage(1)->PageWidth(), 127);

    // Saved, the gaps are the empty pages they showed: nothing more is lost, and nothing more is told.
    const std::string saved = (Folder / "saved.mkw").string();
    document.SaveToFile(saved);
    Told.clear();
    TdtpDocument reopened;
    OpenAndShowAll(reopened, saved);
    EXPECT_EQ(reopened.PageCount(), 3);
    EXPECT_TRUE(Told.empty()) << Told.front();
}

TEST_F(LeftOutPartsTest, AnUnreadablePageIsToldAndKeptAsItWasByTheNextSave)
{
    const std::string cut = "<Page><Index>2</Index><Shape";
    const std::string file = Damaged([&](TkxStorage& archive) { PutStream(archive, "Page0002.xml", cut); });
    TdtpDocument document;
    OpenAndShowAll(document, file);
    ASSERT_EQ(document.PageCount(), 3);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Told[0].starts_with("Page 2 of this file could not be read (")) << Told[0];
    EXPECT_EQ(document.GetPage(2)->ShapeCount(), 1);
    // Showing it again tells nothing new.
    document.SetCurrentPageIndex(1);
    document.TellBrokenFiles();
    EXPECT_EQ(Told.size(), 1u);

    const std::string saved = (Folder / "saved.mkw").string();
    document.SaveToFile(saved);
    TkxStorage archive;
    archive.LoadFromFile(saved);
    EXPECT_EQ(StreamBytes(archive, "Page0002.xml"), std::vector<uint8_t>(cut.begin(), cut.end()));
}

TEST_F(LeftOutPartsTest, APageWithoutSizeOpensAtTheDefaultSizeAndSaysSo)
{
    const std::string file = Damaged([](TkxStorage& archive) {
        PutStream(archive, "Page0002.xml",
                  "<Page><Index>2</Index><IsDefaultPage>False</IsDefaultPage><PageWidth>0</PageWidth>"
                  "<PageHeight>-4</PageHeight></Page>");
    });
    TdtpDocument document;
    OpenAndShowAll(document, file);
    EXPECT_EQ(Told, std::vector<std::string>{
                        "Page 2 of this file has no size; it opens at the default page size."});
    EXPECT_FLOAT_EQ(document.GetPage(1)->PageWidth(), 127);
    EXPECT_FLOAT_EQ(document.GetPage(1)->PageHeight(), 127);
}

// Two kinds of loss in one file are one event to the person: one message, a paragraph for each.
TEST_F(LeftOutPartsTest, TwoKindsOfLossInOneFileAreToldInOneMessage)
{
    const std::string file = Damaged([](TkxStorage& archive) {
        PutStream(archive, "Page0001.xml",
                  "<Page><Index>1</Index><IsDefaultPage>False</IsDefaultPage><PageWidth>0</PageWidth>"
                  "<PageHeight>0</PageHeight></Page>");
        archive.DeleteStream("Page0002.xml");
    });
    TdtpDocument document;
    OpenAndShowAll(document, file);
    EXPECT_EQ(Told, std::vector<std::string>{"Page 2 is missing from this file and opens empty.\n\n"
                                             "Page 1 of this file has no size; it opens at the default page size."});
}

// The fuzz seed of 1 KB that names page 8896: the pages between are stubs that are never read, each of which
// holds no more than its place and size. Opening it, saving every missing page as the empty page it shows
// and opening the result again (as the fuzz target does) stays within a bounded peak resident size: the
// stubs, the archive's store and the saved file, each taken once.
TEST_F(LeftOutPartsTest, ThousandsOfMissingPagesOpenSaveAndReopenWithinBoundedMemory)
{
    TMemoryStream seed;
    seed.LoadFromFile(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open/many-pages.mkw");
    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    {
        TdtpDocument document;
        document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { Told.push_back(text); };
        document.LoadFromStream(seed);
        TMemoryStream saved;
        document.SaveToStream(saved);
        saved.SetPosition(0);
        TdtpDocument reopened;
        reopened.LoadFromStream(saved);
        ASSERT_EQ(reopened.PageCount(), 8896);
        reopened.SetCurrentPageIndex(8894);
        EXPECT_EQ(reopened.ShapeCount(), 0);
    }
    const int64_t grown = peak_memory::PeakResidentKiB() - before;
    std::printf("open, save and reopen: peak grew by %lld KiB\n", static_cast<long long>(grown));
    EXPECT_LT(grown, 46 * 1024);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].find("are missing from this file"), std::string::npos) << Told[0];
    EXPECT_NE(Told[0].find("has no size"), std::string::npos) << Told[0];
}

// The same seed with thumbnails large enough to draw: the missing pages are alike, so their thumbnail is
// drawn once and stored for each, and no page that was never shown keeps a drawn picture of its own (a
// thumbnail of 80 x 60 for each of 8,895 pages would hold 170 MB).
TEST_F(LeftOutPartsTest, ThousandsOfMissingPagesShareOneDrawnThumbnail)
{
    TMemoryStream seed;
    seed.LoadFromFile(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open/many-pages.mkw");
    TdtpDocument document;
    document.OnShowMessage = [this](TdtpDocument*, const std::string& text) { Told.push_back(text); };
    document.LoadFromStream(seed);
    document.SetThumbnailWidth(8);
    document.SetThumbnailHeight(6);
    TMemoryStream saved;
    document.SaveToStream(saved);
    int drawn = 0;
    for (int i = 1; i < 8895; ++i)
        if (document.GetPage(i)->Thumbnail() != nullptr) ++drawn;
    EXPECT_LE(drawn, 1);

    saved.SetPosition(0);
    TdtpDocument reopened;
    reopened.LoadFromStream(saved);
    ASSERT_EQ(reopened.PageCount(), 8896);
    const TBitmap32* first = reopened.GetPage(1)->Thumbnail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 8);
    EXPECT_EQ(first->Height(), 6);
    for (const int index : {2, 4999, 8894}) {
        const TBitmap32* other = reopened.GetPage(index)->Thumbnail();
        ASSERT_NE(other, nullptr) << index;
        EXPECT_TRUE(std::equal(first->Pixels().begin(), first->Pixels().end(), other->Pixels().begin(),
                               other->Pixels().end()))
            << index;
    }
}
