// The Objects and Taglines docks' routines over a fake dock: categories and thumbnails from a content tree of
// Pillow pictures, red items that download from s3rver on loopback or tell why they cannot, objects inserted
// as pictures or metafiles, selected pictures replaced as one Undo, and taglines inserted or put into the
// selected texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../../content/Peers.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "content/ContentDownloads.h"
#include "content/ContentStore.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/models/MainController.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/models/StartPageHost.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Bitmap32.h"
#include "platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

// The Pillow script used to draw the test pictures; its subcommands here are picture, icon and
// pixels.
constexpr const char* kPictures = SC_PEERS "/object_library.py";

// Runs the Pillow script; fails the test when it fails.
void Pillow(std::vector<std::string> arguments)
{
    // The interpreter and script go in front, so arguments[2] in the failure message is the
    // subcommand, such as "picture" or "icon".
    arguments.insert(arguments.begin(), {"/usr/bin/python3", kPictures});
    int code = 0;
    peers::Run(arguments, code);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on after
    // recording the failure.
    ASSERT_EQ(code, 0) << arguments[2];
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Read in binary mode so the bytes compare exactly with the PNG and raw pixel files, with no
    // newline translation.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dock as the routines see it, recording what they show.
class TFakeLibraryView : public TObjectLibraryView {
public:
    // One row of the objects list as the routines filled it; Icon stays empty until
    // FillObjectIcons decodes into it.
    struct TItem {
        std::string Caption;
        bool Missing = false;
        TBitmap32 Icon;
    };
    // Setting the rows selects row 1, the first category under the header row 0, so
    // CurrentCategoryText names the category whose objects get listed.
    void SetCategoryRows(const std::vector<std::string>& rows) override
    {
        Rows = rows;
        CurrentRow = 1;
    }
    std::string CurrentCategoryText() const override
    {
        // The header row and any index past the end read as "". With no category the rows are the
        // header and "" (see NoCategoryGivesTwoRows...), so the text is empty either way.
        return CurrentRow > 0 && CurrentRow < static_cast<int>(Rows.size()) ? Rows[size_t(CurrentRow)] : "";
    }
    void SetObjectsMenu(const std::vector<TMenuListEntry>& items) override { Menu = items; }
    void SetDownloadButtonVisible(bool visible) override { DownloadButton = visible; }
    // The count is ignored. Progress restarts with a 0, and nothing is selected until a test sets
    // Selected after the build.
    void BeginObjects(int count) override
    {
        Items.clear();
        Progress = {0};
        Selected = -1;
    }
    void AddObject(const std::string& caption, bool missing) override
    {
        Items.push_back({caption, missing, {}});
    }
    void FillObjectIcons(size_t count, TDecodeIcon decode) override
    {
        // Each icon is decoded at once, in index order. at() throws if the routines ask for more
        // icons than AddObject gave.
        for (size_t i = 0; i < count; ++i) decode(i, Items.at(i).Icon);
    }
    void SetProgress(int percent) override { Progress.push_back(percent); }
    void EndObjects() override {}
    int SelectedObject() const override { return Selected; }
    std::string ObjectCaption(int index) const override { return Items.at(size_t(index)).Caption; }
    void SetObjectMissing(int index, bool missing) override { Items.at(size_t(index)).Missing = missing; }
    // Only the messages are kept; widths are not checked.
    void ShowWait(const std::string& message, int width) override { Waits.push_back(message); }
    void ShowWaitError(const std::string& message, int width) override { WaitErrors.push_back(message); }
    void CloseWait() override { ++WaitsClosed; }
    void SetTaglines(const std::vector<std::string>& lines) override { Taglines = lines; }

    std::vector<std::string> Rows;
    int CurrentRow = 0;
    std::vector<TMenuListEntry> Menu;
    bool DownloadButton = false;
    std::vector<TItem> Items;
    std::vector<int> Progress;
    int Selected = -1;
    std::vector<std::string> Waits;
    std::vector<std::string> WaitErrors;
    int WaitsClosed = 0;
    std::vector<std::string> Taglines;
};

// A pump that lets a test act while a download waits, as a user's clicks arrive then.
class TReentrantPump : public TFakePump {
public:
    // Each time the code under test pumps messages, for instance while a download waits, OnPump
    // runs, so a test can click in the middle of that wait.
    void ProcessMessages() override
    {
        if (OnPump) OnPump();
    }
    std::function<void()> OnPump;
};
class TPumpServices : public TFakeServices {
public:
    // Returning the reentrant pump routes every pump call made through these services to OnPump.
    TMessagePump& Pump() override { return Reentrant; }
    TReentrantPump Reentrant;
};

class ObjectLibraryTest : public ::testing::Test {
protected:
    // The order matters: the view goes into the library before the library is attached to the
    // state, and a blank document is set up last, once events are bound.
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ContentFolder = (Home.Root() / "content").string() + "/";
        ProgramFolder = (Home.Root() / "program").string() + "/";
        Library.View = &View;
        AttachObjectLibrary(State, &Library);
        Controller.BindDocumentEvents();
        ResetToBlankDocument(Context);
        // No store is configured unless a test says so.
        for (const char* name : {kEndpointVariable, kAccessKeyIdVariable, kSecretKeyVariable}) {
            Home.Set(name, "");
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // Library is a later member than State, so it is destroyed first; detaching here keeps
        // State from holding a pointer to it.
        AttachObjectLibrary(State, nullptr);
        // The content store is reset after every test, so an endpoint configured in one test is
        // not seen by the next.
        ContentStore.reset();
        // Each scripted prompt must have been used; an unused one means a box the test expected
        // never appeared.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    fs::path Thumbnails(const std::string& category)
    {
        // Categories come from the folders under content/Thumbnails/Objects, as the category test
        // shows with thumbnail folders alone.
        const fs::path folder = Home.Root() / "content" / "Thumbnails" / "Objects" / category;
        fs::create_directories(folder);
        return folder;
    }
    fs::path Objects(const std::string& category)
    {
        // The object files themselves live under content/Objects/<category>; whether one exists
        // decides whether its item is red.
        const fs::path folder = Home.Root() / "content" / "Objects" / category;
        fs::create_directories(folder);
        return folder;
    }
    // A category with one object "Star": its thumbnail, and its object file when present.
    void MakeStar(bool present, int side = 40)
    {
        // The thumbnail is side x 20 pixels, named TB_Star so its caption is "Star". The object,
        // when present, is a 60 x 30 picture.
        Pillow({"picture", (Thumbnails("cat") / "TB_Star.png").string(), std::to_string(side), "20"});
        if (present) Pillow({"picture", (Objects("cat") / "Star.png").string(), "60", "30"});
    }
    void ConfigureStore(const std::string& endpoint)
    {
        // The endpoint comes from the caller, here the loopback S3rver or a closed port, and the
        // keys come from the peers module.
        Home.Set(kEndpointVariable, endpoint);
        Home.Set(kAccessKeyIdVariable, peers::kAccessKeyId);
        Home.Set(kSecretKeyVariable, peers::kSecretKey);
    }
    // The shape waiting for placement; null when no insert is pending.
    TdtpShape* Pending() { return Document.InsertShape(); }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TPumpServices Services;
    TFakeFrames Frames;
    // Context and Controller each hold their own TEditorContext, both referring to the same
    // document, state, services and frames.
    TEditorContext Context{Document, State, Services, Frames};
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
    TFakeLibraryView View;
    TObjectLibrary Library;
};

}  // namespace

TEST_F(ObjectLibraryTest, CategoriesAreSortedCaselesslyUnderTheHeaderWithTheirMenuItems)
{
    // The rows show the sort is caseless: "A&B" < "animals" < "birds" < "Cats". An ASCII sort
    // would put "Cats" before "animals".
    for (const char* category : {"birds", "A&B", "Cats", "animals"}) Thumbnails(category);
    BuildObjectLibrary(Context);
    // Row 0 is the header, with its trailing space, above the categories.
    EXPECT_EQ(View.Rows,
              (std::vector<std::string>{"Choose Object Category ", "A&B", "animals", "birds", "Cats"}));
    ASSERT_EQ(View.Menu.size(), 4u);
    // Menu items are named _mnuObjects0.. in row order, and "&" is doubled in captions so Qt shows
    // it instead of taking it as a mnemonic.
    const std::pair<const char*, const char*> menu[] = {{"_mnuObjects0", "A&&B"},
                                                        {"_mnuObjects1", "animals"},
                                                        {"_mnuObjects2", "birds"},
                                                        {"_mnuObjects3", "Cats"}};
    for (size_t i = 0; i < std::size(menu); ++i) {
        EXPECT_EQ(View.Menu[i].Name, menu[i].first);
        EXPECT_EQ(View.Menu[i].Caption, menu[i].second);
    }
    // The download button is shown only when there are no categories.
    EXPECT_FALSE(View.DownloadButton);
}

TEST_F(ObjectLibraryTest, NoCategoryGivesTwoRowsAndCheckForUpdates)
{
    BuildObjectLibrary(Context);
    EXPECT_EQ(View.Rows, (std::vector<std::string>{"Choose Object Category ", ""}));
    EXPECT_TRUE(View.Menu.empty());
    EXPECT_TRUE(View.Items.empty());
    // With no categories, the download button stands in for the list as the way to check for
    // updates.
    EXPECT_TRUE(View.DownloadButton);
}

TEST_F(ObjectLibraryTest, ThumbnailsAreNamedByTheirObjectAndRedWhileTheObjectIsMissing)
{
    MakeStar(false);
    // The lower-case "tb_" prefix is not matched, and neither is a name without a prefix; only
    // "TB_Star.png" counts.
    Pillow({"picture", (Thumbnails("cat") / "tb_moon.png").string(), "8", "8"});
    Pillow({"picture", (Thumbnails("cat") / "Sun.png").string(), "8", "8"});
    BuildObjectLibrary(Context);
    ASSERT_EQ(View.Items.size(), 1u) << "only TB_ files are thumbnails";
    EXPECT_EQ(View.Items[0].Caption, "Star");
    EXPECT_TRUE(View.Items[0].Missing);
    // The first 0 comes from BeginObjects, followed by one SetProgress(0) from the build.
    EXPECT_EQ(View.Progress, (std::vector<int>{0, 0}));

    // Adding Star.png and rebuilding turns the same item black.
    Pillow({"picture", (Objects("cat") / "Star.png").string(), "8", "8"});
    BuildObjectLibrary(Context);
    EXPECT_FALSE(View.Items.at(0).Missing);
}

// Pillow draws each thumbnail over white and cuts its top-left icon; the dock's icon must hold the same
// pixels (within one step of rounding), for plain and interlaced files and for pictures smaller than the
// icon. A picture larger than any thumbnail is not decoded: its icon stays white.
TEST_F(ObjectLibraryTest, IconsShowTheThumbnailsTopLeftOverWhite)
{
    struct TCase {
        const char* Name;
        int Width, Height;
        bool Interlaced;
    };
    const TCase cases[] = {
        {"TB_a.png", 200, 200, false}, {"TB_b.png", 200, 90, true}, {"TB_c.png", 20, 10, false}};
    for (const TCase& c : cases) {
        // In the picture subcommand, width and height follow the file name, and "interlaced" is an
        // optional last argument.
        std::vector<std::string> args = {"picture", (Thumbnails("cat") / c.Name).string(),
                                         std::to_string(c.Width), std::to_string(c.Height)};
        if (c.Interlaced) args.push_back("interlaced");
        Pillow(args);
    }
    // This 4097 x 2 picture sorts last as TB_d, so it is Items[3].
    Pillow({"picture", (Thumbnails("cat") / "TB_d.png").string(), "4097", "2"});
    BuildObjectLibrary(Context);
    ASSERT_EQ(View.Items.size(), 4u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const fs::path expected = Home.Root() / "icon.rgb";
        // "icon" writes the expected 32 x 32 top-left crop over white as raw RGB, 3 bytes per
        // pixel, row by row.
        Pillow({"icon", (Thumbnails("cat") / cases[i].Name).string(), "32", expected.string()});
        const std::string rgb = Bytes(expected);
        const TBitmap32& icon = View.Items[i].Icon;
        ASSERT_EQ(icon.Width(), 32);
        ASSERT_EQ(icon.Height(), 32);
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const TColor32 c = icon.ScanLine(y)[x];
                // Pixel (x, y) starts at byte (y * 32 + x) * 3. For example, x = 1, y = 2 starts
                // at byte 195.
                const auto* p = reinterpret_cast<const unsigned char*>(&rgb[size_t(y * 32 + x) * 3]);
                worst = std::max({worst, std::abs(int(c >> 16 & 0xFF) - p[0]),
                                  std::abs(int(c >> 8 & 0xFF) - p[1]), std::abs(int(c & 0xFF) - p[2])});
                // Each icon pixel must be opaque: alpha is the top byte, and red, green and blue
                // follow in bytes 2, 1 and 0.
                EXPECT_EQ(c >> 24, 0xFFu);
            }
        EXPECT_LE(worst, 1);
    }
    // All white and opaque (0xFFFFFFFF) is the blank icon a picture that is not decoded keeps.
    for (TColor32 c : View.Items[3].Icon.Pixels()) ASSERT_EQ(c, 0xFFFFFFFFu) << "the 4097-wide picture";
}

TEST_F(ObjectLibraryTest, ABrokenThumbnailKeepsItsPlaceWithABlankIcon)
{
    // The bytes start with the PNG signature, so the file looks like a PNG, but decoding the rest
    // fails.
    std::ofstream(Thumbnails("cat") / "TB_Broken.png") << "\x89PNG\r\n\x1a\n not really";
    MakeStar(false);
    BuildObjectLibrary(Context);
    ASSERT_EQ(View.Items.size(), 2u);
    // "Broken" sorts before "Star" and keeps its caption even though its picture could not be
    // read.
    EXPECT_EQ(View.Items[0].Caption, "Broken");
    for (TColor32 c : View.Items[0].Icon.Pixels()) ASSERT_EQ(c, 0xFFFFFFFFu);
    EXPECT_EQ(View.Items[1].Caption, "Star");
}

TEST_F(ObjectLibraryTest, APresentObjectIsInsertedByTheInsertMode)
{
    MakeStar(true);
    BuildObjectLibrary(Context);
    // The click acts on the selected item; index 0 is the only object, Star.
    View.Selected = 0;
    ListViewObjectViewClick(Context);
    auto* picture = dynamic_cast<TdtpBitmapShape*>(Pending());
    ASSERT_NE(picture, nullptr);
    // The pending picture is 40 wide in document units. The object file is 60 x 30 pixels and its
    // thumbnail 40 x 20.
    EXPECT_FLOAT_EQ(picture->DocWidth(), 40);
    // An object waiting for placement enables both the menu and toolbar cancel commands.
    EXPECT_TRUE(Frames.CommandEnabled(cmd::mnuCancelPlacement));
    EXPECT_TRUE(Frames.CommandEnabled(cmd::tbtnCancelPlacement));
}

TEST_F(ObjectLibraryTest, OfflineARedItemTellsWhyAndNothingMore)
{
    MakeStar(false);
    BuildObjectLibrary(Context);
    View.Selected = 0;
    // One failure, one box: no "Cannot find this Picture!" after the not-connected box.
    Services.ExpectedPrompts = {
        {std::string(kNotConnectedText1) + "\n" + kNotConnectedText2, mtInformation, mrOk}};
    // With no endpoint configured, the click gives one not-connected box and stops there.
    ListViewObjectViewClick(Context);
    EXPECT_EQ(Pending(), nullptr);
    EXPECT_EQ(Document.ShapeCount(), 0);
    EXPECT_TRUE(View.Items[0].Missing);
    // No wait window opens, since no download is tried.
    EXPECT_TRUE(View.Waits.empty());
}

TEST_F(ObjectLibraryTest, AnObjectOnlyAsAMetafileIsInsertedAsOne)
{
    MakeStar(false);
    // There is no Star.png, only Star.wmf, so the insert has to go the metafile way.
    fs::copy_file(SC_SOURCE_DIR "/tests/fuzz/corpus/metafile/shapes.wmf", Objects("cat") / "Star.wmf");
    BuildObjectLibrary(Context);
    View.Selected = 0;
    // The click raises one information box, which is answered OK.
    Services.ExpectedPrompts = {{"", mtInformation, mrOk}};
    ListViewObjectViewClick(Context);
    EXPECT_NE(dynamic_cast<TdtpExposedMetafile*>(Pending()), nullptr);
}

TEST_F(ObjectLibraryTest, ARedItemDownloadsFromTheStoreTurnsBlackAndInsertsItsPixels)
{
    MakeStar(false);
    const fs::path source = Home.Root() / "Star.png";
    Pillow({"picture", source.string(), "24", "12"});
    peers::TS3rver server;
    // The object is served under MKWCanvas/Objects/cat/ObjectsIndividual/Star.png, yet it is saved
    // locally as content/Objects/cat/Star.png. The store key wraps the category and name in its
    // own prefix and folder.
    SKIP_UNLESS_STARTED(server, {{"MKWCanvas/Objects/cat/ObjectsIndividual/Star.png", Bytes(source)}});
    ConfigureStore(server.Endpoint());
    BuildObjectLibrary(Context);
    View.Selected = 0;
    // While the download waits, a second click and a tagline do nothing and the window stays.
    int pumped = 0;
    // This runs during the download's wait, while State.Busy is set. A second click and a tagline
    // click must insert nothing, and the window must refuse to close.
    Services.Reentrant.OnPump = [&] {
        ++pumped;
        EXPECT_TRUE(State.Busy);
        ListViewObjectViewClick(Context);
        AdvListViewTaglineClick(Context, "Not now");
        EXPECT_EQ(Pending(), nullptr);
        EXPECT_FALSE(Controller.FormCloseQuery());
    };
    ListViewObjectViewClick(Context);
    // Cleared so pumps after the download no longer re-enter the dock.
    Services.Reentrant.OnPump = nullptr;
    // At least one pump happened, so the checks inside OnPump really ran.
    EXPECT_GT(pumped, 0);

    // The wait window opened once with this text, showed no error, and closed once. Busy is
    // cleared again after it.
    EXPECT_EQ(View.Waits, (std::vector<std::string>{"Please wait...File downloading."}));
    EXPECT_TRUE(View.WaitErrors.empty());
    EXPECT_EQ(View.WaitsClosed, 1);
    EXPECT_FALSE(State.Busy);
    EXPECT_FALSE(View.Items[0].Missing);
    const fs::path file = Home.Root() / "content" / "Objects" / "cat" / "Star.png";
    // The downloaded file matches the served bytes exactly, so nothing partial or altered is kept.
    EXPECT_EQ(Bytes(file), Bytes(source));
    auto* picture = dynamic_cast<TdtpBitmapShape*>(Pending());
    ASSERT_NE(picture, nullptr);
    const fs::path expected = Home.Root() / "star.rgba";
    Pillow({"pixels", source.string(), expected.string()});
    const std::string rgba = Bytes(expected);
    auto bitmap = picture->Image().Bitmap();
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->Width(), 24);
    ASSERT_EQ(bitmap->Height(), 12);
    // Each pixel must equal Pillow's RGBA exactly, rearranged as A<<24 | R<<16 | G<<8 | B, with no
    // rounding allowed.
    for (int i = 0; i < 24 * 12; ++i) {
        const TColor32 c = bitmap->Pixels()[size_t(i)];
        const auto* p = reinterpret_cast<const unsigned char*>(&rgba[size_t(i) * 4]);
        ASSERT_EQ(c, TColor32(p[3]) << 24 | TColor32(p[0]) << 16 | TColor32(p[1]) << 8 | p[2]) << i;
    }
}

TEST_F(ObjectLibraryTest, AFailedDownloadLeavesNoFileAndTheItemRed)
{
    MakeStar(false);
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server);
    ConfigureStore(server.Endpoint());
    BuildObjectLibrary(Context);
    View.Selected = 0;
    ListViewObjectViewClick(Context);
    // The server runs but holds no objects, so the request fails after connecting. That gives
    // kDownloadFailedMessage, not the not-connected text.
    EXPECT_EQ(View.WaitErrors, (std::vector<std::string>{kDownloadFailedMessage}));
    EXPECT_EQ(View.WaitsClosed, 1);
    EXPECT_TRUE(View.Items[0].Missing);
    // A failed download leaves no file, partial or otherwise, in the category folder.
    EXPECT_TRUE(fs::is_empty(Home.Root() / "content" / "Objects" / "cat"));
    EXPECT_EQ(Pending(), nullptr);
}

TEST_F(ObjectLibraryTest, AStoreThatCannotBeReachedShowsTheConnectMessage)
{
    MakeStar(false);
    // Nothing answers on this loopback port, so the failure is reported as not being connected.
    ConfigureStore("http://127.0.0.1:" + std::to_string(peers::ClosedPort()));
    BuildObjectLibrary(Context);
    View.Selected = 0;
    ListViewObjectViewClick(Context);
    EXPECT_EQ(View.WaitErrors, (std::vector<std::string>{kNotConnectedMessage}));
    EXPECT_TRUE(View.Items[0].Missing);
}

TEST_F(ObjectLibraryTest, WhileAWaitRunsTheDockDoesNothing)
{
    MakeStar(true);
    BuildObjectLibrary(Context);
    View.Selected = 0;
    // Busy is set by hand, as during a wait. Even a present object and a tagline must insert
    // nothing.
    State.Busy = true;
    ListViewObjectViewClick(Context);
    AdvListViewTaglineClick(Context, "Fresh");
    EXPECT_EQ(Pending(), nullptr);
    // Busy is cleared again so the fixture's teardown starts from a normal state.
    State.Busy = false;
}

TEST_F(ObjectLibraryTest, RightClickPutsTheObjectIntoEverySelectedPictureAsOneUndo)
{
    MakeStar(true);
    const fs::path old = Home.Root() / "old.png";
    Pillow({"picture", old.string(), "10", "10"});
    std::vector<TdtpBitmapShape*> pictures;
    // The bounds are fractional on purpose. After the replace they must be rounded: 30.4 to 30,
    // 20.6 to 21, 12.5 to 13 and 50.2 to 50.
    const float sizes[][2] = {{30.4f, 20.6f}, {12.5f, 50.2f}};
    for (const auto& size : sizes) {
        auto picture = std::make_unique<TdtpBitmapShape>();
        picture->Image().LoadFromFile(old.string());
        picture->SetPreserveAspect(true);
        picture->SetDocBounds(5, 5, size[0], size[1]);
        pictures.push_back(picture.get());
        Document.AddShape(std::move(picture));
    }
    auto text = std::make_unique<TdtpTextShape>();
    text->SetText(u"Words");
    TdtpShape* words = text.get();
    Document.AddShape(std::move(text));
    // Undo is cleared after the setup shapes are added, so the only step left later is the replace
    // itself.
    Document.ClearUndo();
    Document.ClearSelection();
    for (TdtpShape* shape :
         {static_cast<TdtpShape*>(pictures[0]), static_cast<TdtpShape*>(pictures[1]), words})
        Document.ToggleShapeSelection(shape);
    ASSERT_EQ(Document.SelectedCount(), 3);
    BuildObjectLibrary(Context);
    View.Selected = 0;
    const int shapes = Document.ShapeCount();

    // The replace acts on the selected pictures in place: shape count and order stay the same, and
    // shapes 0 and 1 stay the pictures.
    replacePictureWithLibraryObject(Context);
    const float rounded[][2] = {{30, 21}, {13, 50}};
    for (size_t i = 0; i < 2; ++i) {
        TdtpBitmapShape& picture = *dynamic_cast<TdtpBitmapShape*>(Document.GetShape(int(i)));
        // 60 is Star.png's width, so each picture now holds the object's pixels; the old picture
        // was 10 wide.
        EXPECT_EQ(picture.Image().Bitmap()->Width(), 60) << i;
        EXPECT_FLOAT_EQ(picture.DocWidth(), rounded[i][0]);
        EXPECT_FLOAT_EQ(picture.DocHeight(), rounded[i][1]);
        // Aspect preservation is switched off, so the rounded bounds are kept as they are and not
        // fitted to the new picture.
        EXPECT_FALSE(picture.PreserveAspect());
    }
    EXPECT_EQ(Document.ShapeCount(), shapes);

    // One Undo restores both pictures, with their 10-wide bitmaps and exact fractional bounds.
    Document.Undo();
    ASSERT_EQ(Document.ShapeCount(), shapes);
    for (size_t i = 0; i < 2; ++i) {
        auto* picture = dynamic_cast<TdtpBitmapShape*>(Document.GetShape(int(i)));
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->Image().Bitmap()->Width(), 10) << i;
        EXPECT_FLOAT_EQ(picture->DocWidth(), sizes[i][0]);
        EXPECT_FLOAT_EQ(picture->DocHeight(), sizes[i][1]);
    }
    // No undo step is left, so both replacements were a single step.
    EXPECT_EQ(Document.UndoCount(), 0);
}

TEST_F(ObjectLibraryTest, ATaglineClickInsertsItAsSimpleText)
{
    // With nothing selected, a tagline click starts placing a new text shape.
    AdvListViewTaglineClick(Context, "Quality you can trust");
    auto* text = dynamic_cast<TdtpTextShape*>(Pending());
    ASSERT_NE(text, nullptr);
    // ClassName must name the plain text class, not a subclass of it.
    EXPECT_STREQ(text->ClassName(), "TdtpTextShape");
    EXPECT_EQ(text->Text(), u"Quality you can trust");
}

TEST_F(ObjectLibraryTest, ARightClickedTaglineReplacesTheSelectedTextsUnlessItIsBlank)
{
    auto text = std::make_unique<TdtpTextShape>();
    text->SetText(u"Old words");
    TdtpTextShape* shape = text.get();
    Document.AddShape(std::move(text));
    Document.ToggleShapeSelection(shape);
    Document.ClearUndo();
    Document.SetModified(false);

    // A blank tagline changes nothing: no undo step, and the document is not marked modified.
    AdvListViewTaglineRightClick(Context, "   ");
    EXPECT_EQ(shape->Text(), u"Old words");
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_FALSE(Document.Modified());

    // The selected text takes the tagline with the spaces at both ends trimmed.
    AdvListViewTaglineRightClick(Context, "  Bold ideas ");
    EXPECT_EQ(shape->Text(), u"Bold ideas");
}

TEST_F(ObjectLibraryTest, TheTaglinesButtonShowsTheDockAndTheNoticeAboutTheLogo)
{
    Services.ExpectedPrompts = {
        {"These Slogans & Taglines are general examples that you can modify to suit your needs.To avoid "
         "possible "
         "copyright and trademark infringement, it is recommended that you research  your completed logo "
         "with "
         "the proper legal or government source.",
         mtInformation, mrOk}};
    // The notice comes first, then the tagline dock, DockPanelLeft3, is shown.
    GMBtnTaglineClick(Context);
    EXPECT_TRUE(Frames.FrameVisible(frames::DockPanelLeft3));
}

TEST_F(ObjectLibraryTest, SlogansAreReadLineByLine)
{
    fs::create_directories(Home.Root() / "program" / "Slogans");
    // Both CRLF and LF end a line; the empty middle line is kept and the final newline adds no
    // empty entry.
    std::ofstream(Home.Root() / "program" / "Slogans" / "General.slo") << "First\r\n\r\nThird line\n";
    LoadSlogans(Context);
    EXPECT_EQ(View.Taglines, (std::vector<std::string>{"First", "", "Third line"}));
}

TEST_F(ObjectLibraryTest, CheckForUpdatesOfflineTellsWhyAndOnlineUpdatesThenRebuilds)
{
    Services.ExpectedPrompts = {
        {std::string(kNotConnectedText1) + "\n" + kNotConnectedText2, mtInformation, mrOk}};
    // With no endpoint configured, no update runs and only the not-connected box appears.
    btnDownloadContentClick(Context);
    EXPECT_EQ(Services.ObjectUpdates, 0);

    // Any configured endpoint takes the online path. The update runs in the services'
    // OnObjectUpdate hook, which gets a host opened on the Objects view.
    ConfigureStore("http://127.0.0.1:1");
    Services.OnObjectUpdate = [&](THomePageHost& host) {
        EXPECT_EQ(host.StartView(), TStartPageView::Objects);
        Thumbnails("Fresh");
    };
    btnDownloadContentClick(Context);
    EXPECT_EQ(Services.ObjectUpdates, 1);
    // The library is rebuilt after the update, so the Fresh category made inside the hook shows as
    // the only category.
    EXPECT_EQ(View.Rows, (std::vector<std::string>{"Choose Object Category ", "Fresh"}));
}

TEST_F(ObjectLibraryTest, DownloadObjectsFromServerOpensTheStartPageOnItsObjects)
{
    Services.OnStartPage = [](THomePageHost& host) { EXPECT_EQ(host.StartView(), TStartPageView::Objects); };
    // This opens the start page once, on its Objects view.
    Downloadobjectsfromserver1Click(Context);
    EXPECT_EQ(Services.StartPageRuns, 1);
}
