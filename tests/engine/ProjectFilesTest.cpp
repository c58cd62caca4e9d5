// Project files: settings, pages, thumbnails and fonts in the archive, lazy pages, saving only what
// changed, progress, failed saves, and the clipboard's "Selection" XML.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/resources/kxStorage.h"
#include "platform/BinaryIO.h"
#include "platform/BmpCodec.h"
#include "platform/Codecs.h"
#include "platform/Streams.h"
#include "platform/XmlHelper.h"
#include "tests/TestHome.h"
#include "tests/engine/resources/StorageTestSupport.h"

namespace {

// Writes past the limit fail with EFBIG (the signal that would end the process is ignored meanwhile).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        FPrevious = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FPrevious);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
    void (*FPrevious)(int) = SIG_DFL;
};

}  // namespace

namespace {

using namespace storage_test;

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// A document that records which pages it reads from its archive.
class TRecordingDocument : public TdtpDocument {
public:
    void LoadPage(int index) override
    {
        Loads.push_back(index);
        TdtpDocument::LoadPage(index);
    }
    std::vector<int> Loads;
};

TdtpShape* AddShape(TdtpDocument& document, const std::string& name, float left, float top)
{
    auto shape = std::make_unique<TdtpShape>();
    shape->SetName(name);
    shape->SetDocBounds(left, top, 20, 10);
    TdtpShape* added = shape.get();
    document.AddShape(std::move(shape));
    return added;
}

TBitmap32 Picture(int width, int height, uint8_t seed)
{
    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Pixel(x, y) = Color32(static_cast<uint8_t>(x * 3 + seed), static_cast<uint8_t>(y * 4),
                                         static_cast<uint8_t>(seed));
    return bitmap;
}

std::string PageXml(const TdtpDocument& document, int index)
{
    pugi::xml_document xmlDocument;
    document.GetPage(index)->SaveToXml(xmlDocument.append_child("Page"));
    return xml::SaveDocument(xmlDocument);
}

std::string SettingsXml(const TdtpDocument& document)
{
    pugi::xml_document xmlDocument;
    document.WriteSettings(xmlDocument.append_child("Document"));
    return xml::SaveDocument(xmlDocument);
}

// Three pages: shapes on each, a group on the first, page 2 with settings of its own, a thumbnail per page
// and settings that differ from every default, black and zero values among them.
void BuildThreePages(TdtpDocument& document)
{
    document.SetPageCount(3);
    document.SetCurrentPageIndex(0);
    AddShape(document, "title", 10, 20);
    auto group = std::make_unique<TdtpGroupShape>();
    group->SetName("group");
    auto child = std::make_unique<TdtpShape>();
    child->SetName("inner");
    child->SetDocBounds(1, 2, 3, 4);
    group->AddShape(std::move(child));
    document.AddShape(std::move(group));
    document.SetCurrentPageIndex(1);
    AddShape(document, "second", 30, 40)->SetDocAngle(45);
    document.CurrentPage()->SetPageColor(MakeTColor(0x123456));
    document.CurrentPage()->SetGridSize(0);
    document.SetCurrentPageIndex(2);
    AddShape(document, "third", 50, 60)->SetMasterAlpha(128);
    document.SetCurrentPageIndex(0);

    document.SetDefaultPageColor(clBlack);
    document.SetDefaultGridColor(clBlack);
    document.SetDefaultMarginLeft(0);
    document.SetDefaultGridSize(0);
    document.SetShowMargins(false);
    document.SetQuality(TStretchFilter::sfLanczos);
    document.SetHandleColor(MakeTColor(0xFF00000F));
    document.SetStepAngle(15);
    document.SetDefaultPageWidth(127);
    document.SetDefaultPageHeight(127);
    document.SetSnapToGrid(true);
    document.SetFontEmbedding(false);
    for (int i = 0; i < 3; ++i) {
        const TBitmap32 thumbnail = Picture(80, 60, static_cast<uint8_t>(40 * i));
        document.GetPage(i)->SetThumbnail(&thumbnail);
    }
}

Bytes StreamOf(const std::string& fileName, const std::string& name)
{
    TkxStorage storage;
    storage.LoadFromFile(fileName);
    return storage.StreamExists(name) ? Get(storage, name) : Bytes{};
}

TMemoryStream ArchiveWith(const std::vector<std::pair<std::string, std::string>>& streams)
{
    TkxStorage storage;
    for (const auto& [name, text] : streams) Put(storage, name, TextBytes(text));
    TMemoryStream saved;
    storage.SaveToStream(saved);
    saved.SetPosition(0);
    return saved;
}

class ProjectFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
    TempDir dir;
};

TEST_F(ProjectFilesTest, AThreePageDocumentRoundTrips)
{
    TdtpDocument original;
    BuildThreePages(original);
    std::string companySaved;
    original.OnSaveAdditionalInfo = [](TdtpDocument*, pugi::xml_node node) {
        xml::AddString(node, "CompanyName", "Brightvane");
    };
    const std::string file = dir / "logo.mkw";
    ASSERT_GT(original.UndoCount(), 0);
    original.SaveToFile(file);
    EXPECT_FALSE(original.Modified());
    EXPECT_EQ(original.UndoCount(), 0);

    TdtpDocument reloaded;
    std::string company;
    reloaded.OnLoadAdditionalInfo = [&](TdtpDocument*, pugi::xml_node node) {
        company = xml::ReadString(node, "CompanyName", "");
    };
    reloaded.LoadFromFile(file);
    EXPECT_EQ(company, "Brightvane");
    ASSERT_EQ(reloaded.PageCount(), 3);
    EXPECT_FALSE(reloaded.Modified());
    EXPECT_EQ(SettingsXml(reloaded), SettingsXml(original));
    EXPECT_EQ(reloaded.DefaultPageColor(), clBlack);
    EXPECT_EQ(reloaded.DefaultGridColor(), clBlack);
    EXPECT_EQ(reloaded.DefaultMarginLeft(), 0);
    EXPECT_FALSE(reloaded.ShowMargins());
    EXPECT_EQ(reloaded.Quality(), TStretchFilter::sfLanczos);
    EXPECT_EQ(reloaded.HandleColor(), MakeTColor(0xFF00000F));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(reloaded.GetPage(i)->Thumbnail(), nullptr);
        EXPECT_EQ(EncodeBmp(*reloaded.GetPage(i)->Thumbnail(), 24),
                  EncodeBmp(*original.GetPage(i)->Thumbnail(), 24));
        EXPECT_EQ(PageXml(reloaded, i), PageXml(original, i));
    }
    EXPECT_EQ(reloaded.GetPage(1)->PageColor(), MakeTColor(0x123456));
    EXPECT_FALSE(reloaded.Modified());
}

// Stored thumbnails are read when first asked for, not on opening: each must still come to the page it was
// saved with after pages move, are added or are removed, and one that does not decode leaves its page
// opening with a thumbnail drawn from the page.
TEST_F(ProjectFilesTest, StoredThumbnailsFollowTheirPagesAndABrokenOneIsRedrawn)
{
    TdtpDocument original;
    BuildThreePages(original);
    const std::string file = dir / "logo.mkw";
    original.SaveToFile(file);
    const auto thumbnailOf = [&](int i) { return EncodeBmp(*original.GetPage(i)->Thumbnail(), 24); };

    {
        TdtpDocument reloaded;
        reloaded.LoadFromFile(file);
        // Pages 0, 1, 2 become 2, 0, new page, 1 before any thumbnail is asked for.
        reloaded.MovePage(2, 0);
        reloaded.InsertPage(2, nullptr);
        ASSERT_EQ(reloaded.PageCount(), 4);
        const int savedAs[] = {2, 0, -1, 1};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const TBitmap32* thumbnail = reloaded.GetPage(i)->Thumbnail();
            if (savedAs[i] < 0) {
                EXPECT_EQ(thumbnail, nullptr);
                continue;
            }
            ASSERT_NE(thumbnail, nullptr);
            EXPECT_EQ(EncodeBmp(*thumbnail, 24), thumbnailOf(savedAs[i]));
        }
        // A page removed before its thumbnail was read takes it along.
        std::unique_ptr<TdtpPage> extracted = reloaded.ExtractPage(3);
        ASSERT_NE(extracted->Thumbnail(), nullptr);
    }
    {
        TdtpDocument reloaded;
        reloaded.LoadFromFile(file);
        std::unique_ptr<TdtpPage> extracted = reloaded.ExtractPage(1);
        ASSERT_NE(extracted->Thumbnail(), nullptr);
        EXPECT_EQ(EncodeBmp(*extracted->Thumbnail(), 24), thumbnailOf(1));
        EXPECT_EQ(EncodeBmp(*reloaded.GetPage(1)->Thumbnail(), 24), thumbnailOf(2));
    }

    for (const std::string& damage : {std::string("BM"), std::string(200, '\xFF'), std::string()}) {
        SCOPED_TRACE(damage.size());
        TkxStorage storage;
        storage.LoadFromFile(file);
        Put(storage, "Thumb0002.bmp", TextBytes(damage));
        const std::string damaged = dir / "damaged.mkw";
        storage.SaveToFile(damaged);
        TdtpDocument reloaded;
        ASSERT_NO_THROW(reloaded.LoadFromFile(damaged));
        ASSERT_EQ(reloaded.PageCount(), 3);
        EXPECT_EQ(reloaded.GetPage(1)->Thumbnail(), nullptr);
        const TBitmap32* redrawn = reloaded.GetPage(1)->GetThumbnail();
        ASSERT_NE(redrawn, nullptr);
        EXPECT_EQ(redrawn->Width(), reloaded.ThumbnailWidth());
        EXPECT_EQ(PageXml(reloaded, 1), PageXml(original, 1));
        EXPECT_EQ(EncodeBmp(*reloaded.GetPage(2)->Thumbnail(), 24), thumbnailOf(2));
    }
}

TEST_F(ProjectFilesTest, StoredStreamsAreReadableXmlAndBitmaps)
{
    TdtpDocument document;
    BuildThreePages(document);
    const std::string file = dir / "logo.mkw";
    document.SaveToFile(file);
    pugi::xml_document page;
    xml::LoadDocument(page, StreamOf(file, "Page0002.xml"), "broken");
    ASSERT_STREQ(page.document_element().name(), "Page");
    EXPECT_STREQ(page.document_element().first_child().name(), "Index");
    EXPECT_EQ(xml::ReadInteger(page.document_element(), "Index", 0), 2);
    const Bytes thumb = StreamOf(file, "Thumb0003.bmp");
    ASSERT_GT(thumb.size(), 54u);
    EXPECT_EQ(thumb[0], 'B');
    EXPECT_EQ(thumb[28], 24);  // bits per pixel
}

TEST_F(ProjectFilesTest, SavingAfterEditingPageTwoLeavesTheOtherPagesAlone)
{
    const std::string file = dir / "logo.mkw";
    {
        TdtpDocument original;
        BuildThreePages(original);
        original.SaveToFile(file);
    }
    const Bytes page1 = StreamOf(file, "Page0001.xml");
    const Bytes page3 = StreamOf(file, "Page0003.xml");
    const Bytes thumb3 = StreamOf(file, "Thumb0003.bmp");

    TRecordingDocument document;
    document.LoadFromFile(file);
    EXPECT_EQ(document.Loads, std::vector<int>{0});
    document.SetCurrentPageIndex(1);
    // Reading pages is no edit: nothing to undo, nothing to save.
    EXPECT_EQ(document.UndoCount(), 0);
    EXPECT_FALSE(document.Modified());
    AddShape(document, "added", 1, 1);
    document.SaveToFile(file);

    EXPECT_EQ(document.Loads, (std::vector<int>{0, 1}));
    EXPECT_FALSE(document.GetPage(2)->IsLoaded());
    EXPECT_EQ(StreamOf(file, "Page0001.xml"), page1);
    EXPECT_EQ(StreamOf(file, "Page0003.xml"), page3);
    EXPECT_EQ(StreamOf(file, "Thumb0003.bmp"), thumb3);
    const Bytes page2 = StreamOf(file, "Page0002.xml");
    EXPECT_NE(std::string(page2.begin(), page2.end()).find("added"), std::string::npos);

    TdtpDocument reloaded;
    reloaded.LoadFromFile(file);
    reloaded.SetCurrentPageIndex(2);
    ASSERT_EQ(reloaded.ShapeCount(), 1);
    EXPECT_EQ(reloaded.GetShape(0)->Name(), "third");
}

TEST_F(ProjectFilesTest, APageInsertedFirstTakesNumberOneAndTheOldStreamsMove)
{
    const std::string file = dir / "two.mkw";
    {
        TdtpDocument original;
        original.SetPageCount(2);
        original.SetCurrentPageIndex(1);
        AddShape(original, "b", 5, 5);
        original.SaveToFile(file);
    }
    const Bytes first = StreamOf(file, "Page0001.xml");
    const Bytes second = StreamOf(file, "Page0002.xml");
    TRecordingDocument document;
    document.LoadFromFile(file);
    document.InsertPage(0);
    document.SaveToFile(file);
    EXPECT_EQ(StreamOf(file, "Page0002.xml"), first);
    EXPECT_EQ(StreamOf(file, "Page0003.xml"), second);
    EXPECT_EQ(document.Loads, std::vector<int>{0});  // the old first page, read when the file opened
}

TEST_F(ProjectFilesTest, MissingPageStreamsStillCountAndShowEmpty)
{
    TMemoryStream archive =
        ArchiveWith({{"Index.xml", "<Document/>"},
                     {"Page0001.xml", "<Page><Index>1</Index><Shape Index=\"1\"/></Page>"},
                     {"Page0003.xml", "<Page><Index>3</Index></Page>"}});
    TdtpDocument document;
    std::vector<std::string> told;
    document.OnShowMessage = [&](TdtpDocument*, const std::string& text) { told.push_back(text); };
    document.LoadFromStream(archive);
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(document.ShapeCount(), 1);
    EXPECT_EQ(told, std::vector<std::string>{"Page 2 is missing from this file and opens empty."});
    EXPECT_EQ(ErrorOf([&] { document.SetCurrentPageIndex(1); }), "");
    EXPECT_EQ(document.ShapeCount(), 0);
    EXPECT_FALSE(document.IsLoading());

    // The gap is filed as the empty page it shows.
    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);
    TdtpDocument reloaded;
    reloaded.LoadFromStream(saved);
    EXPECT_EQ(ErrorOf([&] { reloaded.SetCurrentPageIndex(1); }), "");
    EXPECT_EQ(reloaded.ShapeCount(), 0);
}

TEST_F(ProjectFilesTest, PageNumbersAreFourDigits)
{
    TMemoryStream archive = ArchiveWith({{"Index.xml", "<Document/>"},
                                         {"Page0001.xml", "<Page><Index>1</Index></Page>"},
                                         {"Page0896.xml", "<Page><Index>896</Index></Page>"},
                                         {"PageXY12.xml", ""}});
    TdtpDocument document;
    document.LoadFromStream(archive);
    EXPECT_EQ(document.PageCount(), 896);
}

TEST_F(ProjectFilesTest, EveryPageSavedReopens)
{
    TdtpDocument original;
    while (original.PageCount() < 30) original.AddPage();
    original.CopyPage(0, 30);
    original.InsertPage(3);
    ASSERT_EQ(original.PageCount(), 32);
    const std::string file = dir / "many.mkw";
    original.SaveToFile(file);
    TdtpDocument reloaded;
    reloaded.LoadFromFile(file);
    EXPECT_EQ(reloaded.PageCount(), 32);
}

TEST_F(ProjectFilesTest, NoPageOperationPassesThePageLimit)
{
    TdtpDocument document;
    document.SetPageCount(kMaxPageCount);
    const std::string refused = "A document holds at most 9999 pages";
    EXPECT_EQ(ErrorOf([&] { document.AddPage(); }), refused);
    EXPECT_EQ(ErrorOf([&] { document.InsertPage(0); }), refused);
    EXPECT_EQ(ErrorOf([&] { document.CopyPage(0, 1); }), refused);
    EXPECT_EQ(ErrorOf([&] { document.SetPageCount(kMaxPageCount + 1); }), "Invalid page count");
    EXPECT_EQ(document.PageCount(), kMaxPageCount);
}

TEST_F(ProjectFilesTest, OpeningFailuresLeaveAClearedDocument)
{
    const std::string missing = dir / "missing.mkw";
    struct TCase {
        const char* Label;
        std::function<void(TdtpDocument&)> Open;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"empty index",
         [](TdtpDocument& d) {
             TMemoryStream s = ArchiveWith({{"Index.xml", ""}, {"Page0001.xml", "<Page/>"}});
             d.LoadFromStream(s);
         },
         "No index found in archive"},
        {"no index",
         [](TdtpDocument& d) {
             TMemoryStream s = ArchiveWith({{"Page0001.xml", "<Page/>"}});
             d.LoadFromStream(s);
         },
         "Stream \"Index.xml\" not found in the storage"},
        {"missing file", [&](TdtpDocument& d) { d.LoadFromFile(missing); },
         "Cannot find file \"" + missing + "\""},
        {"not an archive",
         [](TdtpDocument& d) {
             TMemoryStream s(TextBytes("<Document/> is no archive at all, just text"));
             d.LoadFromStream(s);
         },
         "File is not a storage file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TdtpDocument document;
        EXPECT_EQ(ErrorOf([&] { c.Open(document); }), c.Message);
        EXPECT_FALSE(document.IsLoading());
        EXPECT_FALSE(document.IsWorking());
        if (std::string(c.Label) != "missing file") {
            EXPECT_EQ(document.PageCount(), 0);
        }
    }
}

TEST_F(ProjectFilesTest, SettingsReadTheirDefaultsAndRejectUnusableValues)
{
    struct TCase {
        const char* Xml;
        std::function<void(const TdtpDocument&)> Check;
    };
    const std::vector<TCase> cases = {
        {"<Document/>",
         [](const TdtpDocument& d) {
             EXPECT_EQ(d.Quality(), TStretchFilter::sfNearest);
             EXPECT_FALSE(d.ShowMargins());
             EXPECT_TRUE(d.StoreThumbnails());
             EXPECT_EQ(d.DefaultGridColor(), MakeTColor(0xFFFFC0));
             EXPECT_EQ(d.DefaultPageColor(), clWhite);
             EXPECT_EQ(d.DefaultMarginTop(), 10);
             EXPECT_EQ(d.DefaultGridSize(), 5);
             EXPECT_EQ(d.DefaultPageWidth(), 210);
             EXPECT_EQ(d.DefaultPageHeight(), 297);
             EXPECT_EQ(d.ThumbnailWidth(), 80);
             EXPECT_EQ(d.ThumbnailHeight(), 60);
             EXPECT_FALSE(d.FontEmbedding());
             EXPECT_DOUBLE_EQ(d.RenderDpm(), 5.905511811023622);
             EXPECT_EQ(d.HandleColor(), clBlack);
         }},
        {"<Document><DefaultGridSize>5,5</DefaultGridSize><StepAngle>7,25</StepAngle></Document>",
         [](const TdtpDocument& d) {
             EXPECT_FLOAT_EQ(d.DefaultGridSize(), 5.5f);
             EXPECT_FLOAT_EQ(d.StepAngle(), 7.25f);
         }},
        {"<document><showmargins>true</showmargins><DEFAULTPAGECOLOR>$000000FF</DEFAULTPAGECOLOR></document>",
         [](const TdtpDocument& d) {
             EXPECT_TRUE(d.ShowMargins());
             EXPECT_EQ(d.DefaultPageColor(), clRed);
         }},
        {"<Document><RenderDpm>nan</RenderDpm><ScreenDpm>-3</ScreenDpm><ThumbnailWidth>100000</"
         "ThumbnailWidth>"
         "<ThumbnailHeight>0</ThumbnailHeight><StretchFilter>99</StretchFilter><ViewStyle>-1</ViewStyle>"
         "<DefaultPageWidth>1e300</DefaultPageWidth><DefaultMarginLeft>-4</DefaultMarginLeft>"
         "<StepAngle>inf</StepAngle></Document>",
         [](const TdtpDocument& d) {
             EXPECT_DOUBLE_EQ(d.RenderDpm(), 5.905511811023622);
             EXPECT_DOUBLE_EQ(d.ScreenDpm(), 5.905511811023622);
             EXPECT_EQ(d.ThumbnailWidth(), 80);
             EXPECT_EQ(d.ThumbnailHeight(), 60);
             EXPECT_EQ(d.Quality(), TStretchFilter::sfNearest);
             EXPECT_EQ(d.ViewStyle(), vsPrintLayout);
             EXPECT_EQ(d.DefaultPageWidth(), 210);
             EXPECT_EQ(d.DefaultMarginLeft(), 10);
             EXPECT_EQ(d.StepAngle(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        pugi::xml_document xmlDocument;
        ASSERT_TRUE(xmlDocument.load_string(c.Xml));
        TdtpDocument document;
        document.ReadSettings(xmlDocument.document_element());
        c.Check(document);
    }
}

TEST_F(ProjectFilesTest, FalseZeroAndBlackSurviveASaveAndReload)
{
    TdtpDocument document;
    document.SetStoreThumbnails(false);
    document.SetDefaultGridColor(clBlack);
    document.SetDefaultPageColor(clBlack);
    document.SetDefaultMarginLeft(0);
    document.SetDefaultMarginTop(0);
    document.SetDefaultMarginRight(0);
    document.SetDefaultMarginBottom(0);
    document.SetDefaultGridSize(0);
    document.SetShowMargins(false);
    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);

    TdtpDocument reloaded;
    reloaded.LoadFromStream(saved);
    EXPECT_FALSE(reloaded.StoreThumbnails());
    EXPECT_EQ(reloaded.DefaultGridColor(), clBlack);
    EXPECT_EQ(reloaded.DefaultPageColor(), clBlack);
    EXPECT_EQ(reloaded.DefaultMarginLeft(), 0);
    EXPECT_EQ(reloaded.DefaultMarginBottom(), 0);
    EXPECT_EQ(reloaded.DefaultGridSize(), 0);
    EXPECT_FALSE(reloaded.ShowMargins());
    EXPECT_EQ(SettingsXml(reloaded), SettingsXml(document));
}

TEST_F(ProjectFilesTest, ProgressOfThreePages)
{
    TdtpDocument document;
    document.SetPageCount(3);
    struct TStep {
        TdtpProgressType Type;
        int Count;
        int Total;
        float Percent;
    };
    std::vector<TStep> steps;
    document.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int count, int total, float percent) {
        steps.push_back({type, count, total, percent});
    };
    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);
    TdtpDocument reloaded;
    reloaded.OnProgress = document.OnProgress;
    reloaded.LoadFromStream(saved);

    const std::vector<TStep> expected = {
        {ptSave, 1, 3, 0.0667f}, {ptSave, 1, 3, 0.2f},    {ptSave, 1, 3, 0.2333f}, {ptSave, 2, 3, 0.4f},
        {ptSave, 2, 3, 0.5333f}, {ptSave, 2, 3, 0.5667f}, {ptSave, 3, 3, 0.7333f}, {ptSave, 3, 3, 0.8667f},
        {ptSave, 3, 3, 0.9f},    {ptSave, 3, 3, 1.0f},    {ptLoad, 1, 3, 0.0f},    {ptLoad, 2, 3, 0.3333f},
        {ptLoad, 3, 3, 0.6667f}, {ptLoad, 3, 3, 1.0f},
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].Type, expected[i].Type);
        EXPECT_EQ(steps[i].Count, expected[i].Count);
        EXPECT_EQ(steps[i].Total, expected[i].Total);
        EXPECT_NEAR(steps[i].Percent, expected[i].Percent, 0.0001);
    }
}

TEST_F(ProjectFilesTest, AFailedSaveLeavesTheDocumentModifiedAndTheFileAsItWas)
{
    const std::string file = dir / "logo.mkw";
    TdtpDocument document;
    BuildThreePages(document);
    document.SaveToFile(file);
    const Bytes previous = ReadFileBytes(file);
    AddShape(document, "unsaved", 3, 3);
    ASSERT_TRUE(document.Modified());
    const int undoCount = document.UndoCount();
    ASSERT_GT(undoCount, 0);

    // A disk that fills up part-way: every write past 512 bytes fails, for root too. (A read-only folder
    // stops no root, and a child forked to drop root would hang on the save's worker threads, which do not
    // survive a fork.)
    bool failed = false;
    {
        TFileSizeLimit full(512);
        failed = !ErrorOf([&] { document.SaveToFile(file); }).empty();
    }
    EXPECT_TRUE(failed) << "the save did not fail";
    EXPECT_TRUE(document.Modified());
    EXPECT_TRUE(document.CurrentPage()->Modified());
    EXPECT_EQ(document.UndoCount(), undoCount);
    EXPECT_FALSE(document.IsWorking());
    EXPECT_EQ(ReadFileBytes(file), previous);
}

TEST_F(ProjectFilesTest, UndoPastSaveKeepsTheUndoListThroughASave)
{
    TdtpDocument document;
    document.SetUndoPastSave(true);
    AddShape(document, "kept", 1, 1);
    const int undoCount = document.UndoCount();
    ASSERT_GT(undoCount, 0);
    TMemoryStream saved;
    document.SaveToStream(saved);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.UndoCount(), undoCount);
}

TEST_F(ProjectFilesTest, LoadAndSaveRefuseToRunInsideAnotherLongOperation)
{
    TdtpDocument document;
    document.BeginWorking();
    TMemoryStream stream;
    EXPECT_EQ(ErrorOf([&] { document.SaveToStream(stream); }), "Threading error (working already)");
    EXPECT_EQ(ErrorOf([&] { document.LoadFromStream(stream); }), "Threading error (working already)");
    document.EndWorking();
    EXPECT_EQ(document.PageCount(), 1);
}

TEST_F(ProjectFilesTest, EmbeddedFontsAreFramedKeptAndBrokenOnesIgnored)
{
    TdtpDocument document;
    document.SetFontEmbedding(true);
    TMemoryStream saved;
    document.SaveToStream(saved);
    saved.SetPosition(0);
    TkxStorage storage;
    storage.LoadFromStream(saved);
    EXPECT_EQ(Get(storage, "Fonts.dat"), (Bytes{'F', 'N', 'T', 0, 1, 0, 0, 0, 0}));

    const std::string index = "<Document><FontEmbedding>True</FontEmbedding></Document>";
    // One font "Box" without glyphs.
    const std::string fonts =
        std::string("FNT\x00\x01\x01\x00\x00\x00\x03\x00\x00\x00", 13) + "Box" + std::string(17, '\0');
    for (const std::string& stream : {fonts, std::string("XYZ\x00\x01", 5), std::string("FNT\x01\x01", 5)}) {
        TMemoryStream archive =
            ArchiveWith({{"Index.xml", index}, {"Fonts.dat", stream}, {"Page0001.xml", ""}});
        TdtpDocument reloaded;
        reloaded.LoadFromStream(archive);
        EXPECT_EQ(reloaded.PageCount(), 1);
        TMemoryStream resaved;
        reloaded.SaveToStream(resaved);
        resaved.SetPosition(0);
        TkxStorage check;
        check.LoadFromStream(resaved);
        // Outlines that read are written back as they were; broken ones leave an empty list.
        EXPECT_EQ(Get(check, "Fonts.dat"),
                  stream == fonts ? TextBytes(fonts) : (Bytes{'F', 'N', 'T', 0, 1, 0, 0, 0, 0}));
    }
}

// ---- Clipboard ----

// Packed shape data built by hand: streams, then the shape's XML.
std::string PackedShape(const std::vector<std::pair<std::string, std::string>>& streams,
                        const std::string& xmlText)
{
    Bytes data;
    TBinaryWriter writer(data);
    writer.WriteI32(static_cast<int32_t>(streams.size()));
    for (const auto& [name, bytes] : streams) {
        writer.WriteI32(static_cast<int32_t>(name.size()));
        writer.WriteBytes(TextBytes(name));
        writer.WriteI32(static_cast<int32_t>(bytes.size()));
        writer.WriteBytes(TextBytes(bytes));
    }
    writer.WriteI32(static_cast<int32_t>(xmlText.size()));
    writer.WriteBytes(TextBytes(xmlText));
    return Base64Encode(data);
}

std::string Selection(const std::string& className, const std::string& packed)
{
    return "<?xml version=\"1.0\"?><Selection><shape><ClassName>" + className + "</ClassName>" + packed +
           "</shape></Selection>";
}

std::vector<std::string> TempStreams(TdtpDocument& document)
{
    std::vector<std::string> names;
    for (int i = 0; i < document.Archive()->StreamCount(); ++i)
        if (TkxStorage::IsTempName(document.Archive()->GetStreamName(i)))
            names.push_back(document.Archive()->GetStreamName(i));
    return names;
}

TEST_F(ProjectFilesTest, SelectionXmlCarriesShapesIntoAnotherDocument)
{
    TdtpDocument source;
    AddShape(source, "a", 1, 2);
    AddShape(source, "b", 3, 4)->SetSelected(true);
    AddShape(source, "c", 5, 6)->SetSelected(true);
    const std::string text = source.GetSelectionXml();
    ASSERT_TRUE(text.starts_with("<?xml"));

    TdtpDocument target;
    AddShape(target, "kept", 0, 0)->SetSelected(true);
    EXPECT_EQ(target.InsertSelectionXml(text), 2);
    ASSERT_EQ(target.ShapeCount(), 3);
    EXPECT_FALSE(target.GetShape(0)->Selected());
    EXPECT_EQ(target.SelectedCount(), 2);
    EXPECT_EQ(target.GetShape(1)->Name(), "b");
    EXPECT_EQ(target.GetShape(2)->Name(), "c");
    EXPECT_FLOAT_EQ(target.GetShape(2)->DocTop(), 6);

    TdtpDocument empty;
    EXPECT_EQ(empty.GetSelectionXml(), "");
}

TEST_F(ProjectFilesTest, TextThatIsNoSelectionPastesNothing)
{
    const std::string packed = PackedShape({}, "<shape><Name>x</Name></shape>");
    for (const std::string& text :
         {std::string("plain words"), std::string("<?xml version=\"1.0\"?><Other/>"),
          std::string("<?xml version=\"1.0\"?><Selection/>"),
          "<?xml version=\"1.0\"?><Selection><shape>" + packed + "</shape>",
          "<?xml version=\"1.0\"?><Document><shape>" + packed + "</shape></Document>"}) {
        SCOPED_TRACE(text);
        TdtpDocument document;
        EXPECT_EQ(document.InsertSelectionXml(text), 0);
        EXPECT_EQ(document.ShapeCount(), 0);
    }
}

TEST_F(ProjectFilesTest, APasteOfMoreThanOnePasteTakesIsRefusedWholeBeforeAShapeIsMade)
{
    const std::string packed = PackedShape({}, "<shape><Name>x</Name></shape>");
    const std::string one = "<shape><ClassName>TdtpShape</ClassName>" + packed + "</shape>";
    std::string manyShapes = "<?xml version=\"1.0\"?><Selection>";
    for (int i = 0; i <= TdtpDocument::kMaxPastedShapes; ++i) manyShapes += one;
    manyShapes += "</Selection>";
    // One shape whose text runs past the byte bound.
    std::string manyBytes = Selection("TdtpShape", packed);
    manyBytes.insert(manyBytes.find("<shape>") + 7,
                     "<Padding>" + std::string(TdtpDocument::kMaxPasteBytes, 'x') + "</Padding>");
    for (const std::string* text : {&manyShapes, &manyBytes}) {
        TdtpDocument document;
        AddShape(document, "kept", 0, 0)->SetSelected(true);
        try {
            document.InsertSelectionXml(*text);
            ADD_FAILURE() << "a paste of " << text->size() << " bytes was taken";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), TdtpDocument::kPasteTooLargeText);
        }
        EXPECT_EQ(document.ShapeCount(), 1);
        EXPECT_TRUE(document.GetShape(0)->Selected());
    }
}

TEST_F(ProjectFilesTest, AnUnknownClassNameBecomesAPlainShape)
{
    TdtpDocument document;
    const std::string packed = PackedShape({}, "<shape><Name>odd</Name><DocWidth>12</DocWidth></shape>");
    EXPECT_EQ(document.InsertSelectionXml(Selection("TdtpNoSuchShape", packed)), 1);
    ASSERT_EQ(document.ShapeCount(), 1);
    EXPECT_STREQ(document.GetShape(0)->ClassName(), "TdtpShape");
    EXPECT_EQ(document.GetShape(0)->Name(), "odd");
    EXPECT_FLOAT_EQ(document.GetShape(0)->DocWidth(), 12);
}

TEST_F(ProjectFilesTest, PastedDataNeverWritesTheDocumentsOwnStreams)
{
    TdtpDocument document;
    TMemoryStream saved;
    document.SaveToStream(saved);
    const Bytes index = Get(*document.Archive(), "Index.xml");
    const Bytes page = Get(*document.Archive(), "Page0001.xml");
    for (const char* name :
         {"Index.xml", "Page0001.xml", "Fonts.dat", "tmp0000001.zpk", "../TMP0000001.zpk"}) {
        SCOPED_TRACE(name);
        const int streams = document.Archive()->StreamCount();
        const std::string packed = PackedShape({{name, "hostile"}}, "<shape><Name>x</Name></shape>");
        EXPECT_EQ(document.InsertSelectionXml(Selection("TdtpShape", packed)), 1);
        EXPECT_EQ(document.Archive()->StreamCount(), streams);
        EXPECT_EQ(Get(*document.Archive(), "Index.xml"), index);
        EXPECT_EQ(Get(*document.Archive(), "Page0001.xml"), page);
    }
}

TEST_F(ProjectFilesTest, PastingTwiceGivesEachCopyItsOwnStream)
{
    TdtpDocument document;
    std::vector<std::string> referenced;
    document.OnShapeLoadAdditionalInfo = [&](TdtpDocument*, TdtpShape*, pugi::xml_node node) {
        referenced.push_back(xml::ReadString(xml::FindChild(node, "Picture"), "ArchiveName", ""));
    };
    const std::string packed = PackedShape(
        {{"TMP0000001.zpk", "picture bytes"}},
        "<shape><Name>pic</Name><Picture><ArchiveName>TMP0000001.zpk</ArchiveName></Picture></shape>");
    EXPECT_EQ(document.InsertSelectionXml(Selection("TdtpShape", packed)), 1);
    EXPECT_EQ(document.InsertSelectionXml(Selection("TdtpShape", packed)), 1);

    const std::vector<std::string> names = TempStreams(document);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              std::set<std::string>(referenced.begin(), referenced.end()));
    EXPECT_EQ(referenced[0], "TMP0000001.zpk");
    EXPECT_NE(referenced[1], referenced[0]);
    EXPECT_TRUE(referenced[1].ends_with(".zpk"));
    for (const auto& name : names) EXPECT_EQ(Get(*document.Archive(), name), TextBytes("picture bytes"));
}

TEST_F(ProjectFilesTest, CorruptPackedDataRaisesAndLeavesNoShapeOrStream)
{
    TdtpDocument document;
    const std::string good = PackedShape({{"TMP0000002.png", "data"}}, "<shape><Name>x</Name></shape>");
    Bytes truncated = *Base64Decode(good);
    truncated.erase(truncated.end() - 5, truncated.end());
    for (const std::string& packed :
         {Base64Encode(truncated), std::string("!!not base64!!"),
          PackedShape({{"TMP0000002.png", "data"}}, "<shape><unclosed></shape>")}) {
        SCOPED_TRACE(packed);
        EXPECT_EQ(ErrorOf([&] { document.InsertSelectionXml(Selection("TdtpShape", packed)); }),
                  "Packed shape data is corrupted");
        EXPECT_EQ(document.ShapeCount(), 0);
        EXPECT_TRUE(TempStreams(document).empty());
    }
}

}  // namespace

TEST_F(ProjectFilesTest, SavingDrawsAStaleThumbnailFromThePage)
{
    TdtpDocument document;
    document.SetPageCount(1);
    document.CurrentPage()->SetPageColor(clRed);
    document.GetPage(0)->UpdateThumbnail();  // marks it stale: nothing has drawn the page yet
    const std::string file = dir / "red.mkw";
    document.SaveToFile(file);

    const Bytes stored = StreamOf(file, "Thumb0001.bmp");
    ASSERT_FALSE(stored.empty());
    TBitmap32 thumbnail;
    DecodeBmp(stored, thumbnail);
    ASSERT_EQ(thumbnail.Width(), document.ThumbnailWidth());
    ASSERT_EQ(thumbnail.Height(), document.ThumbnailHeight());
    EXPECT_EQ(thumbnail.Pixel(thumbnail.Width() / 2, thumbnail.Height() / 2), Color32(clRed));
}
