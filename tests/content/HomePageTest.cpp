// The start page over a scripted editor: its lists filled from a content folder on disk and from s3rver on
// loopback, its downloads, the recent projects, and the editor calls of every way out of it. Thumbnails are
// written by Qt's PNG writer and packed by Python's zipfile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextDocument>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Peers.h"
#include "content/ContentMigration.h"
#include "content/ContentStore.h"
#include "content/ui/UnitHomepage.h"
#include "content/ui/unitS3Item.h"
#include "imaging/dtpRasterPNG.h"
#include "platform/MessagePump.h"
#include "tests/EventPump.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records every editor call in order, "Name" or "Name(arguments)".
class TFakeHost : public THomePageHost {
public:
    // The comma operator logs first and then returns AskAnswer, so setting it false plays Cancel
    // at the save question.
    bool AskToSaveChangesStep() override { return Log("AskToSaveChangesStep"), AskAnswer; }
    bool SaveDocument() override { return Log("SaveDocument"), true; }
    void ResetToBlankDocument() override { Log("ResetToBlankDocument"); }
    void SetBlankDocumentSettings() override { Log("SetBlankDocumentSettings"); }
    // The ",template" suffix records the flag in the log, so one string checks both arguments;
    // every open reports success.
    bool OpenDocument(const std::string& fileName, bool asTemplate) override
    {
        Log("OpenDocument(" + fileName + (asTemplate ? ",template)" : ")"));
        return true;
    }
    void initialiseAllignmentControls() override { Log("initialiseAllignmentControls"); }
    void BuildObjectLibrary() override { Log("BuildObjectLibrary"); }
    void EnableOutputCommands() override { Log("EnableOutputCommands"); }
    void ShowTemplatePreview(const std::string& templateFile, const std::string& previewFile) override
    {
        Log("ShowTemplatePreview(" + templateFile + "," + previewFile + ")");
    }
    void InsertObject(const std::string& fileName) override { Log("InsertObject(" + fileName + ")"); }
    void ZoomToPage() override { Log("ZoomToPage"); }

    // Public so that test callbacks such as the file dialog can add their own entries and have
    // their order checked against the editor calls.
    void Log(const std::string& call) { Calls.push_back(call); }
    bool AskAnswer = true;
    std::vector<std::string> Calls;
};

// A failed save is a fatal assertion, but it returns only from this helper, so the calling test
// goes on.
void SavePng(const fs::path& file, QSize size, QColor colour)
{
    fs::create_directories(file.parent_path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

// Binary mode writes the bytes unchanged, which is how a thumbnail that does not decode is
// planted.
void WriteText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A ZIP of the files of folder, by Python's zipfile.
std::string ZipOf(const fs::path& folder)
{
    // The archive sits beside the folder: packs/animals becomes packs/animals.zip. The script adds
    // the files in sorted order under their bare names, with no folder part, deflated, and the
    // archive's bytes are returned so they can become a store object.
    const fs::path zip = folder.string() + ".zip";
    int code = 0;
    peers::Run({"/usr/bin/python3", "-c",
                "import sys, zipfile, os\n"
                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                "    for n in sorted(os.listdir(sys.argv[2])): z.write(os.path.join(sys.argv[2], n), n)\n",
                zip.string(), folder.string()},
               code);
    EXPECT_EQ(code, 0);
    return peers::FileText(zip.string());
}

std::vector<std::string> Captions(const QListWidget& list)
{
    std::vector<std::string> captions;
    for (int i = 0; i < list.count(); ++i) captions.push_back(list.item(i)->text().toStdString());
    return captions;
}

// Row 0 is passed over as a header row, so the first category is at row 1, which is also the
// current row the tests expect after a fill; a row with no cell gives an empty string.
std::vector<std::string> Rows(const QTableWidget& grid)
{
    std::vector<std::string> rows;
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.push_back(grid.item(r, 0) ? grid.item(r, 0)->text().toStdString() : "");
    return rows;
}

// An item counts as red only when its colour and its UserRole flag ("1") agree; the tests use red
// for an item whose file is not on disk yet.
bool Red(const QListWidgetItem& item)
{
    return item.foreground().color() == QColor(255, 0, 0) && item.data(Qt::UserRole).toString() == "1";
}
// Black pairs the black colour with flag "0"; the tests expect it once the item's file is on disk.
bool Black(const QListWidgetItem& item)
{
    return item.foreground().color() == QColor(0, 0, 0) && item.data(Qt::UserRole).toString() == "0";
}

class HomePageTest : public ::testing::Test {
protected:
    // The environment's callbacks capture this, so a test may change Online or Endpoint after
    // set-up and before the page calls them.
    void SetUp() override
    {
        // The program registers its formats at start-up; the page reads thumbnails through that registry.
        RegisterPngFormat();
        Content = Dir.Path() + "/content";
        fs::create_directories(Content);
        Env.ContentFolder = Content;
        Env.ProgramFolder = Dir.Path() + "/program";
        Env.ProjectsFolder = Dir.Path() + "/projects";
        Env.IsInternetConnected = [this] { return Online; };
        // Each call counts as an attempt even when it fails; with no endpoint set it fails without
        // a store, which is how tests without a server make the store unreachable.
        Env.ConnectStore = [this] {
            ++Connects;
            if (Endpoint.empty()) return false;
            TContentStoreConfig config;
            config.Options.Endpoint = Endpoint;
            config.Options.ConnectTimeout = 5000ms;
            config.Options.StallTimeout = 5s;
            config.AccessKeyId = peers::kAccessKeyId;
            config.SecretKey = peers::kSecretKey;
            return ConnectContentStore(config);
        };
        // Message boxes are collected instead of shown, so tests can count them and compare their
        // text.
        Env.ShowInformation = [this](const std::string& text) { Boxes.push_back(text); };
        // Each URL is recorded, and success is reported to the page.
        Env.OpenUrl = [this](const std::string& url) { return Urls.push_back(url), true; };
        Env.WebSite = "https://example.test/";
        // Its clock jumps, so waits end at once.
        Pump.TickStep = 250;
        Env.Pump = &Pump;
        Env.FinalMessageMs = 0;
    }
    // The page goes first, then the wait window it may have left behind, then the shared store, so
    // the next test starts with no page, window or connection.
    void TearDown() override
    {
        Page.reset();
        delete frmS3Item.data();
        ContentStore.reset();
    }
    // Assigning a new page destroys the one made before, so a test can make a fresh page part-way
    // through.
    TfrmHomePage& MakePage()
    {
        Page = std::make_unique<TfrmHomePage>(Host, Env);
        return *Page;
    }
    // Shows the page and lets its first activation run to its end.
    void ShowAndActivate(TfrmHomePage& page)
    {
        page.show();
        // A fixed twenty passes of the event loop, with no wait on time.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }

    peers::TTempDir Dir;
    std::string Content;
    TFakeHost Host;
    TEventPump Pump;
    THomePageEnvironment Env;
    // Read by the connectivity callback each time the page asks.
    bool Online = true;
    // Empty until a test starts a server; ConnectStore fails while it is empty.
    std::string Endpoint;
    // Counts connect attempts, so tests can prove that the store was never asked.
    int Connects = 0;
    std::vector<std::string> Boxes;
    std::vector<std::string> Urls;
    std::unique_ptr<TfrmHomePage> Page;
};

// The two lines of the not-connected box joined by a newline, as the page shows them.
const std::string kNotConnected = std::string(kNotConnectedText1) + "\n" + kNotConnectedText2;

}  // namespace

// ---- Filled from the store --------------------------------------------------------------------------------

TEST_F(HomePageTest, FirstActivationOnEmptyContentFillsBothGridsFromTheStoreAndDownloadsTurnItemsBlack)
{
    // Template thumbnails are 40 x 30 (stretched to 80 x 60); the object thumbnail is 64 x 64 with its
    // top-left 32 x 32 green, so only an unscaled drawing shows nothing but green.
    const fs::path packs = Dir.Path() + "/packs";
    // The preview TB_Cat.png is large and black so that it would stand out if it were listed; the
    // template list expects it left out.
    SavePng(packs / "animals" / "Cat.png", {40, 30}, QColor(200, 30, 30));
    SavePng(packs / "animals" / "dog.png", {40, 30}, QColor(30, 30, 200));
    SavePng(packs / "animals" / "TB_Cat.png", {400, 300}, QColor(0, 0, 0));
    SavePng(packs / "birds" / "Owl.png", {40, 30}, QColor(0, 0, 0));
    {
        QImage moon(64, 64, QImage::Format_RGB32);
        moon.fill(Qt::black);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) moon.setPixelColor(x, y, QColor(0, 160, 0));
        fs::create_directories(packs / "shapes");
        ASSERT_TRUE(moon.save(QString::fromStdString((packs / "shapes" / "TB_Moon.png").string())));
    }
    // Object thumbnails carry the TB_ prefix, yet the captions expected below are Moon and Star,
    // so for objects the prefix is dropped from the caption rather than the file being left out.
    SavePng(packs / "shapes" / "TB_Star.png", {16, 16}, QColor(250, 200, 0));
    SavePng(packs / "shapesall" / "Star.png", {100, 100}, QColor(250, 200, 0));
    SavePng(packs / "shapesall" / "Moon.png", {100, 100}, QColor(0, 160, 0));
    // A key ending in a slash with an empty body marks a category. The 524288-byte TemplatesZipped
    // body is the source of the size in the caption: 524288 / 1048576 = 0.50 MB, while Birds has
    // no such object and shows 0.00 MB.
    const std::map<std::string, std::string> objects = {
        {"MKWCanvas/Templates/Animals/", ""},
        {"MKWCanvas/Templates/Animals/Thumbnails.zip", ZipOf(packs / "animals")},
        {"MKWCanvas/Templates/Animals/TemplatesZipped.zip", std::string(524288, 'z')},
        {"MKWCanvas/Templates/Animals/TemplatesIndividual/Cat.mkt", "a template"},
        {"MKWCanvas/Templates/Birds/", ""},
        {"MKWCanvas/Templates/Birds/Thumbnails.zip", ZipOf(packs / "birds")},
        {"MKWCanvas/Objects/Shapes/", ""},
        {"MKWCanvas/Objects/Shapes/Thumbnails.zip", ZipOf(packs / "shapes")},
        {"MKWCanvas/Objects/Shapes/ObjectsZipped.zip", ZipOf(packs / "shapesall")},
    };
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server, objects);
    // With the endpoint set, the page's ConnectStore call reaches the seeded server.
    Endpoint = server.Endpoint();

    TfrmHomePage& page = MakePage();
    // Both grids are empty before the page is shown, so the store is read on activation, not at
    // construction.
    EXPECT_TRUE(TfrmHomePage::GridEmpty(*page.AdvHomeTemplatePack));
    EXPECT_TRUE(TfrmHomePage::GridEmpty(*page.AdvObjectList));
    ShowAndActivate(page);

    EXPECT_TRUE(Boxes.empty());
    // Filling from the store calls the editor only to enable output commands, and no box appears.
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"EnableOutputCommands"});
    EXPECT_EQ(Rows(*page.AdvHomeTemplatePack),
              (std::vector<std::string>{"Animals -(0.50MB)", "Birds -(0.00MB)"}));
    EXPECT_EQ(page.AdvHomeTemplatePack->currentRow(), 1);
    EXPECT_EQ(Rows(*page.AdvObjectList), std::vector<std::string>{"Shapes -(0.00MB)"});
    EXPECT_EQ(page.AdvObjectList->currentRow(), 1);

    // Sorted without regard to case, "TB_" previews left out, captions without the extension; all red.
    EXPECT_EQ(page.FTemplateFiles, (std::vector<std::string>{"Cat.png", "dog.png"}));
    ASSERT_EQ(Captions(*page.LvTemplateView), (std::vector<std::string>{"Cat", "dog"}));
    EXPECT_EQ(Captions(*page.LvObjectsView), (std::vector<std::string>{"Moon", "Star"}));
    for (QListWidget* list : {page.LvTemplateView, page.LvObjectsView})
        for (int i = 0; i < list->count(); ++i) EXPECT_TRUE(Red(*list->item(i))) << i;

    // Thumbnails: stretched into (0, 0)-(80, 60) of white 80 x 80; objects unscaled in white 32 x 32.
    ASSERT_EQ(page.ilTemplates.size(), 2u);
    // The 40 x 30 Cat thumbnail fills (0, 0)-(79, 59) of the 80 x 80 picture, so (79, 59) is its
    // last red pixel and (40, 60), the first row below, is still white.
    const QImage& cat = page.ilTemplates[0];
    EXPECT_EQ(cat.size(), QSize(80, 80));
    EXPECT_EQ(cat.pixelColor(79, 59), QColor(200, 30, 30));
    EXPECT_EQ(cat.pixelColor(0, 0), QColor(200, 30, 30));
    EXPECT_EQ(cat.pixelColor(40, 60), QColor(Qt::white));
    ASSERT_EQ(page.ilObjects.size(), 2u);
    // The 64 x 64 moon drawn unscaled into 32 x 32 keeps only its green top-left quarter, so (31,
    // 31) is green; a scaled drawing would bring in the black.
    const QImage& moon = page.ilObjects[0];
    EXPECT_EQ(moon.size(), QSize(32, 32));
    EXPECT_EQ(moon.pixelColor(31, 31), QColor(0, 160, 0));
    // The 16 x 16 star covers (0, 0)-(15, 15) of its 32 x 32 picture, so (16, 16) stays white.
    const QImage& star = page.ilObjects[1];
    EXPECT_EQ(star.pixelColor(15, 15), QColor(250, 200, 0));
    EXPECT_EQ(star.pixelColor(16, 16), QColor(Qt::white));

    // One item: only it turns black, and its file is there.
    page.LvTemplateView->setCurrentRow(0);
    // Fetches the current template from the category's TemplatesIndividual folder into
    // Templates/Animals in the content folder.
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_TRUE(Black(*page.LvTemplateView->item(0)));
    EXPECT_TRUE(Red(*page.LvTemplateView->item(1)));
    EXPECT_EQ(peers::FileText(Content + "/Templates/Animals/Cat.mkt"), "a template");

    // A whole category: every object black.
    page.DownloadCategoryPack(TContentKind::ckObjects);
    ASSERT_EQ(page.LvObjectsView->count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Black(*page.LvObjectsView->item(i))) << i;
    EXPECT_TRUE(fs::exists(Content + "/Objects/Shapes/Star.png"));
    // The wait window pointer may be null when no window was ever made, so either null or hidden
    // passes.
    EXPECT_TRUE(!frmS3Item || frmS3Item->isHidden()) << "every operation closes its wait window";
}

TEST_F(HomePageTest, OfflineFirstActivationShowsOneBoxAndAsksNothingOfTheStore)
{
    // Offline, the page must not try to connect at all: Connects stays 0 below.
    Online = false;
    TfrmHomePage& page = MakePage();
    ShowAndActivate(page);
    EXPECT_EQ(Boxes, std::vector<std::string>{kNotConnected});
    EXPECT_EQ(Connects, 0);
    EXPECT_TRUE(TfrmHomePage::GridEmpty(*page.AdvHomeTemplatePack));
    // A later activation does not ask again.
    page.FormActivate();
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(HomePageTest, AMissingKeyShowsTheErrorAndLeavesTheItemRedWithNoFile)
{
    // Thumbnails on disk fill the lists without a store; the seeded server has no objects, so the
    // template's key is missing.
    SavePng(fs::path(Content) / "Thumbnails/Templates/Animals/Cat.png", {40, 30}, Qt::red);
    SavePng(fs::path(Content) / "Thumbnails/Objects/Shapes/TB_Star.png", {8, 8}, Qt::red);
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server);
    Endpoint = server.Endpoint();
    TfrmHomePage& page = MakePage();
    page.LvTemplateView->setCurrentRow(0);
    bool sawError = false;
    int errorWidth = 0;
    // Polled on every pump step while the download waits, so the error image is caught while the
    // wait window is still up.
    Pump.OnPump = [&] {
        if (frmS3Item && !frmS3Item->ImgError->isHidden()) {
            sawError = true;
            errorWidth = frmS3Item->width();
        }
    };
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_TRUE(sawError);
    // The wait window is expected to be 750 pixels wide while it shows the error.
    EXPECT_EQ(errorWidth, 750);
    EXPECT_TRUE(Red(*page.LvTemplateView->item(0)));
    // is_empty with an error code gives false for a missing folder, so a missing folder is also
    // accepted.
    std::error_code ignored;
    EXPECT_TRUE(fs::is_empty(Content + "/Templates/Animals", ignored) ||
                !fs::exists(Content + "/Templates/Animals"));
}

TEST_F(HomePageTest, WhileAnOperationPumpsNothingElseStartsAndThePageDoesNotClose)
{
    SavePng(fs::path(Content) / "Thumbnails/Templates/Animals/Cat.png", {40, 30}, Qt::red);
    SavePng(fs::path(Content) / "Thumbnails/Objects/Shapes/TB_Star.png", {8, 8}, Qt::red);
    // No endpoint is set, so the only connect attempt fails.
    TfrmHomePage& page = MakePage();
    ShowAndActivate(page);
    Host.Calls.clear();
    page.LvTemplateView->setCurrentRow(0);
    page.LvObjectsView->setCurrentRow(0);
    // Makes the nested attempts run only once, since any of them might pump again.
    bool tried = false;
    int connectsInside = -1;
    // Starts true so that the later check proves close() returned false.
    bool closed = true;
    // Starts as a real menu so that the check for nullptr proves PopupFor refused.
    QMenu* menu = page.PopupMenuTemplate;
    Pump.OnPump = [&] {
        if (tried) return;
        tried = true;
        // The store is unreachable (no endpoint): the first operation still pumps under its wait window.
        page.DownloadCategoryPack(TContentKind::ckTemplates);
        page.UpdateContentCategories(TContentKind::ckObjects);
        page.DownloadContentItem(TContentKind::ckObjects);
        page.AdvGlowButton3Click();
        page.LvTemplateViewDblClick();
        page.LvObjectsViewDblClick();
        page.btnBlankLogoCanvasBigClick();
        menu = page.PopupFor(*page.LvTemplateView, {1, 1});
        closed = page.close();
        page.reject();
        connectsInside = Connects;
    };
    // The expectations below hold that the first pump came before this call's connect attempt,
    // that the nested calls added none, that the editor was not called, that no popup was given
    // and that the page neither closed nor hid.
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_TRUE(tried);
    EXPECT_EQ(connectsInside, 0);
    EXPECT_EQ(Connects, 1);
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(page.isVisible());
    // Afterwards the page works again.
    EXPECT_EQ(page.PopupFor(*page.LvTemplateView, {1, 1}), page.PopupMenuTemplate);
}

// ---- Lists from the content folder ------------------------------------------------------------------------

TEST_F(HomePageTest, ThumbnailThatDoesNotDecodeKeepsItsPlaceWithABlankPicture)
{
    // Sorting ignores case: a, B, c rather than B, a, c, which a plain byte order would give.
    const fs::path thumbs = fs::path(Content) / "Thumbnails/Templates/Animals";
    SavePng(thumbs / "a.png", {40, 30}, Qt::blue);
    WriteText(thumbs / "B.png", "no picture at all");
    SavePng(thumbs / "c.png", {40, 30}, Qt::green);
    WriteText(fs::path(Content) / "Templates/Animals/c.mkt", "x");
    TfrmHomePage& page = MakePage();
    ASSERT_EQ(Captions(*page.LvTemplateView), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(page.FTemplateFiles, (std::vector<std::string>{"a.png", "B.png", "c.png"}));
    // The bad thumbnail keeps its slot with a blank picture; (40, 30) lies inside the 80 x 60
    // stretched area, so white there means nothing was drawn, while c's slot shows green.
    EXPECT_EQ(page.ilTemplates[1].pixelColor(40, 30), QColor(Qt::white));
    EXPECT_EQ(page.ilTemplates[2].pixelColor(40, 30), QColor(Qt::green));
    // c has its .mkt file on disk, so it is black; a has none, so it stays red.
    EXPECT_TRUE(Black(*page.LvTemplateView->item(2)));
    EXPECT_TRUE(Red(*page.LvTemplateView->item(0)));
}

// ---- Recent projects --------------------------------------------------------------------------------------

TEST_F(HomePageTest, RecentProjectsWithoutAPreviewAreHiddenAndNamesShowAsTheyAre)
{
    // Only One and the odd name get preview pictures; Two gets none.
    const fs::path one = Dir.Path() + "/p/One.mkw", two = Dir.Path() + "/p/Two.mkw",
                   odd = Dir.Path() + "/p/<a&b>.mkw";
    SavePng(fs::path(Dir.Path()) / "p/One.png", {50, 50}, Qt::blue);
    SavePng(fs::path(Dir.Path()) / "p/<a&b>.png", {50, 50}, Qt::blue);
    // The second entry has no file name, and the expected file list below leaves it out.
    Env.RecentProjects = [&] {
        return std::vector<THomePageRecent>{{1, one.string(), "13/12/2026 09:15"},
                                            {2, "", ""},
                                            {3, two.string(), "12/12/2026"},
                                            {4, odd.string(), "<b>11/12/2026</b>"}};
    };
    TfrmHomePage& page = MakePage();
    page.btnMyLogoProjectsBigClick();
    EXPECT_EQ(page.lblDesc1->text(), "My Projects");
    EXPECT_EQ(page.ToolBarPager->currentIndex(), 2);
    EXPECT_EQ(page.FRecentFiles, (std::vector<std::string>{one.string(), two.string(), odd.string()}));
    // Rows start at 1 under a header: One is 85 high, Two without a preview is 0, so hidden, and
    // the odd name is 85.
    EXPECT_EQ(page.AdvSGMyProjects->rowHeight(1), 85);
    EXPECT_EQ(page.AdvSGMyProjects->rowHeight(2), 0);
    EXPECT_EQ(page.AdvSGMyProjects->rowHeight(3), 85);
    auto* cell = qobject_cast<QLabel*>(page.AdvSGMyProjects->cellWidget(3, 1));
    ASSERT_NE(cell, nullptr);
    // The cell is HTML, so the angle brackets and ampersand must be escaped to come back as plain
    // text.
    QTextDocument shown;
    shown.setHtml(cell->text());
    EXPECT_NE(shown.toPlainText().indexOf("File: <a&b>.mkw"), -1) << shown.toPlainText().toStdString();
    EXPECT_NE(shown.toPlainText().indexOf("Last modified: <b>11/12/2026</b>"), -1);

    // The hidden row opens nothing; it still leaves the page.
    page.AdvSGMyProjectsDblClick(2);
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"initialiseAllignmentControls"});

    TfrmHomePage& again = MakePage();
    Host.Calls.clear();
    again.btnMyLogoProjectsBigClick();
    again.AdvSGMyProjectsDblClick(3);
    // The order is the save question, then the alignment controls, then the open, without the
    // template flag.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"AskToSaveChangesStep", "initialiseAllignmentControls",
                                                    "OpenDocument(" + odd.string() + ")"}));
}

// ---- Every way out, in the order the editor is called -----------------------------------------------------

TEST_F(HomePageTest, EveryWayOutCallsTheEditorInOrder)
{
    const fs::path objects = fs::path(Content) / "Objects/Shapes";
    SavePng(fs::path(Content) / "Thumbnails/Objects/Shapes/TB_Star.png", {8, 8}, Qt::red);
    SavePng(objects / "Star.png", {8, 8}, Qt::red);
    SavePng(fs::path(Content) / "Thumbnails/Templates/Animals/Cat.png", {40, 30}, Qt::red);
    const std::string templates = Content + "/Templates/Animals";
    const std::string picked = Dir.Path() + "/projects/Logo.mkw";
    // The dialog logs into the host's list, so its place before the save question is checked as
    // well.
    Env.OpenFileDialog = [&](const std::string& filter, const std::string& title, const std::string& folder) {
        Host.Log("dialog(" + filter + "," + title + "," + folder + ")");
        return std::optional<std::string>(picked);
    };
    // The calls that reset the editor to a blank document, which the blank canvas and object paths
    // share.
    const std::vector<std::string> blank = {"AskToSaveChangesStep", "ResetToBlankDocument",
                                            "SetBlankDocumentSettings", "initialiseAllignmentControls",
                                            "BuildObjectLibrary"};
    // a is taken by value, so the shared sequence is copied and never changed.
    const auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each case gives the save answer, the connectivity, the action, the expected calls, whether
    // the page ends hidden and how many boxes appear.
    const struct {
        const char* Way;
        bool Ask;
        bool Online;
        std::function<void(TfrmHomePage&)> Act;
        std::vector<std::string> Calls;
        bool Closed;
        size_t Boxes;
    } cases[] = {
        {"blank canvas, Cancel at the question",
         false,
         true,
         [](TfrmHomePage& p) { p.btnBlankLogoCanvasBigClick(); },
         {"AskToSaveChangesStep"},
         false,
         0},
        {"blank canvas", true, true, [](TfrmHomePage& p) { p.btnBlankLogoCanvasBigClick(); },
         plus(blank, {"EnableOutputCommands"}), true, 0},
        {"insert object", true, true,
         [](TfrmHomePage& p) {
             p.btnObjectsBigClick();
             p.LvObjectsView->setCurrentRow(0);
             p.LvObjectsViewDblClick();
         },
         plus(blank, {"InsertObject(" + (objects / "Star.png").string() + ")"}), true, 0},
        {"missing template offline",
         true,
         false,
         [](TfrmHomePage& p) {
             p.LvTemplateView->setCurrentRow(0);
             p.LvTemplateViewDblClick();
         },
         {"EnableOutputCommands",
          "ShowTemplatePreview(" + templates + "/Cat.png," + templates + "/TB_Cat.png)",
          "initialiseAllignmentControls", "ZoomToPage"},
         true,
         1},
        {"Cancel",
         true,
         true,
         [](TfrmHomePage& p) { p.AdvGlowButton3Click(); },
         {"BuildObjectLibrary", "EnableOutputCommands"},
         true,
         0},
        {"Esc",
         true,
         true,
         [](TfrmHomePage& p) { p.reject(); },
         {"BuildObjectLibrary", "EnableOutputCommands"},
         true,
         0},
        {"open a file",
         true,
         true,
         [](TfrmHomePage& p) { p.AdvGbOpenClick(); },
         {"dialog(Sigilcraft Files (*.mkw)|*.mkw,Sigilcraft," + Dir.Path() + "/projects)",
          "AskToSaveChangesStep", "OpenDocument(" + picked + ")", "EnableOutputCommands"},
         true,
         0},
        {"open a file, Cancel at the question",
         false,
         true,
         [](TfrmHomePage& p) { p.AdvGbOpenClick(); },
         {"dialog(Sigilcraft Files (*.mkw)|*.mkw,Sigilcraft," + Dir.Path() + "/projects)",
          "AskToSaveChangesStep"},
         false,
         0},
    };
    // Each case gets a fresh page, shown but not pumped, with a cleared log and box list.
    for (const auto& c : cases) {
        Host.Calls.clear();
        Boxes.clear();
        Host.AskAnswer = c.Ask;
        Online = c.Online;
        TfrmHomePage& page = MakePage();
        page.show();
        c.Act(page);
        EXPECT_EQ(Host.Calls, c.Calls) << c.Way;
        EXPECT_EQ(!page.isVisible(), c.Closed) << c.Way;
        EXPECT_EQ(Boxes.size(), c.Boxes) << c.Way;
        if (c.Boxes) {
            EXPECT_EQ(Boxes[0], kNotConnected) << c.Way;
        }
    }
    // No case tries to connect, the offline case included.
    EXPECT_EQ(Connects, 0);
}

TEST_F(HomePageTest, ButtonsSwitchPagesAndMenusNeedASelection)
{
    SavePng(fs::path(Content) / "Thumbnails/Objects/Shapes/TB_Star.png", {8, 8}, Qt::red);
    TfrmHomePage& page = MakePage();
    EXPECT_EQ(page.size(), QSize(814, 601));
    EXPECT_EQ(page.windowTitle(), "Sigilcraft");
    EXPECT_TRUE(page.btnTemplatesBig->isChecked());
    EXPECT_EQ(page.lblDesc1->text(), "Templates");
    EXPECT_TRUE(page.btnDownloadContent->isHidden());
    // The objects view sets both pagers to index 1.
    page.OpenOn(TStartPageView::Objects);
    EXPECT_TRUE(page.btnObjectsBig->isChecked());
    EXPECT_FALSE(page.btnTemplatesBig->isChecked());
    EXPECT_EQ(page.ToolBarPager->currentIndex(), 1);
    EXPECT_EQ(page.PagerCategories->currentIndex(), 1);
    // The resource button opens the configured web site.
    page.btnResourceBigClick();
    EXPECT_EQ(Urls, std::vector<std::string>{"https://example.test/"});
    EXPECT_TRUE(page.btnResourceBig->isChecked());

    // No template category: no category menu; an object category: its menu; item menus need an item.
    EXPECT_EQ(page.PopupFor(*page.AdvHomeTemplatePack, {}), nullptr);
    EXPECT_EQ(page.PopupFor(*page.AdvObjectList, {}), page.PopupMenuObjects);
    EXPECT_EQ(page.PopupFor(*page.LvObjectsView, {}), nullptr);
    page.LvObjectsView->setCurrentRow(0);
    EXPECT_EQ(page.PopupFor(*page.LvObjectsView, {}), page.PopupMenuobject);
    // Offline, a menu item shows the box and asks nothing of the store.
    Online = false;
    page.MenuItem1->trigger();
    EXPECT_EQ(Boxes, std::vector<std::string>{kNotConnected});
    EXPECT_EQ(Connects, 0);
}

TEST_F(HomePageTest, EscOnTheWaitWindowEndsTheRequest)
{
    SavePng(fs::path(Content) / "Thumbnails/Templates/Animals/Cat.png", {40, 30}, Qt::red);
    // With no answer text the silent peer holds each connection open, so the request never ends by
    // itself.
    peers::TSilentServer silent;
    Env.ConnectStore = [&] {
        TS3Options options;
        options.Endpoint = silent.Endpoint();
        options.StallTimeout = 60s;
        // The store is set directly with a 60-second stall timeout, so only the cancel can end the
        // wait quickly.
        ContentStore = std::make_shared<TS3Storage>(peers::kAccessKeyId, peers::kSecretKey, options);
        return true;
    };
    TfrmHomePage& page = MakePage();
    page.LvTemplateView->setCurrentRow(0);
    bool pressed = false;
    Pump.OnPump = [&] {
        // Waits until both the wait window and the store's HTTP client exist, then sends one Esc.
        if (pressed || !frmS3Item || !ContentStore || !ContentStore->HasHttpClient()) return;
        pressed = true;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(frmS3Item.data(), &esc);
    };
    const auto start = std::chrono::steady_clock::now();
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_TRUE(pressed);
    // Far below the minute the silent server would otherwise hold the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_TRUE(Red(*page.LvTemplateView->item(0)));
    ASSERT_FALSE(ContentStore->Errors().empty());
    // The store's first error is expected to carry "Cancelled.".
    EXPECT_NE(ContentStore->Errors()[0].find("Cancelled."), std::string::npos) << ContentStore->Errors()[0];
}

TEST(ContentRequests, EveryRequestHasAFixedUpperBound)
{
    TS3Options options;
    // The default cap on a request is at most 15 minutes.
    EXPECT_LE(options.MaxRequestTime, std::chrono::milliseconds(15min));
    // The head claims 100000000 bytes, then one byte comes every 200 ms, about 5 bytes a second:
    // never a stall, so only MaxRequestTime can end the request.
    peers::TStreamingServer trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n", 1,
                                    std::chrono::milliseconds(200));
    options.Endpoint = trickle.Endpoint();
    options.MaxRequestTime = 2s;
    TS3Storage store(peers::kAccessKeyId, peers::kSecretKey, options);
    TMemoryStream target;
    const auto start = std::chrono::steady_clock::now();
    // The size limit, 256 << 20 = 268435456 bytes, is far above what can arrive, so it is the
    // 2-second cap that ends the request.
    EXPECT_FALSE(store.GetObject(peers::kBucket, "unlisted", target, uint64_t{256} << 20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST_F(HomePageTest, EnterInAListDoesWhatADoubleClickDoes)
{
    SavePng(fs::path(Content) / "Thumbnails/Objects/Shapes/TB_Star.png", {8, 8}, Qt::red);
    SavePng(fs::path(Content) / "Objects/Shapes/Star.png", {8, 8}, Qt::red);
    TfrmHomePage& page = MakePage();
    page.show();
    page.btnObjectsBigClick();
    page.LvObjectsView->setCurrentRow(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return on the list must act like a double click: the object is inserted and the page hides.
    QApplication::sendEvent(page.LvObjectsView, &enter);
    ASSERT_FALSE(Host.Calls.empty());
    EXPECT_EQ(Host.Calls.back(), "InsertObject(" + Content + "/Objects/Shapes/Star.png)");
    EXPECT_FALSE(page.isVisible());
}

TEST_F(HomePageTest, PreviousContentIsMigratedOnFirstActivationAndListed)
{
    const fs::path program = Env.ProgramFolder;
    // Old content sits under the program folder: a thumbnail and its template.
    SavePng(program / "Templates" / "Old" / "Cat.png", {40, 30}, Qt::red);
    WriteText(program / "Templates" / "Old" / "Cat.mkt", "old template");
    int migrations = 0;
    // Counts the calls, so the check below proves migration runs once, then runs the real
    // migration into the content folder.
    Env.MigratePreviousContent = [&] {
        ++migrations;
        MigratePreviousContent(Env.ProgramFolder, Content, {}, Pump);
    };
    Online = false;
    TfrmHomePage& page = MakePage();
    ShowAndActivate(page);
    EXPECT_EQ(migrations, 1);
    // Two boxes are expected: the migration notice, then not connected, because objects are still
    // missing.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0],
              "This version of Sigilcraft has detected that you have Templates and Objects from a previous "
              "version\nWe will now update the previously installed Templates and Object so that they can be "
              "used with the newer version of Sigilcraft.\nThis may take a few minutes, please be patient "
              "while we finish the upgrade process.");
    // The objects are still missing, and the machine is off line.
    EXPECT_EQ(Boxes[1], kNotConnected);
    // The migrated category Old is listed, and its item is black because its .mkt came across.
    EXPECT_EQ(Rows(*page.AdvHomeTemplatePack), std::vector<std::string>{"Old"});
    ASSERT_EQ(page.LvTemplateView->count(), 1);
    EXPECT_TRUE(Black(*page.LvTemplateView->item(0)));
}
