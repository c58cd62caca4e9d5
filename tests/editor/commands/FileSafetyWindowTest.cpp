// The person's files and work are kept, as they reach them in the real main window (offscreen): a template
// opens as a new logo by every route and is never written over; Revert gives back the saved file whole; a
// blank logo is "Untitled", not the name of one discarded before; a file that cannot be read leaves the open
// logo as it was and says why; a save over a file another window changed asks first; a start removes what
// saves and exports killed in an earlier run left.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowDriving.h"
#include "../WindowFixture.h"
#include "content/ui/UnitHomepage.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/RecentProjects.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The id of a process that has ended.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

void WriteFile(const fs::path& path, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// What a person sees of a document: each page's name and number of shapes, and the page shown.
struct TDocumentLook {
    std::vector<std::string> Names;
    std::vector<int> ShapeCounts;
    int CurrentPage = -1;
    bool operator==(const TDocumentLook&) const = default;
};

TDocumentLook LookOf(TdtpDocument& document)
{
    TDocumentLook look;
    for (int i = 0; i < document.PageCount(); ++i) {
        TdtpPage& page = *document.GetPage(i);
        page.EnsureLoaded();
        look.Names.push_back(page.GetName());
        look.ShapeCounts.push_back(page.ShapeCount());
    }
    look.CurrentPage = document.CurrentPageIndex();
    return look;
}

TDocumentLook LookOfFile(const fs::path& file)
{
    TdtpDocument document;
    document.LoadFromFile(file.string());
    return LookOf(document);
}

void PrintTo(const TDocumentLook& look, std::ostream* out)
{
    for (size_t i = 0; i < look.Names.size(); ++i) *out << look.Names[i] << ":" << look.ShapeCounts[i] << " ";
    *out << "current " << look.CurrentPage;
}

void StoreRecentPaths(const std::vector<std::string>& paths)
{
    TSettingsStore store;
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, std::to_string(paths.size())));
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(store.WriteString(RecentFilesKey, std::to_string(i + 1), paths[i]));
}

// The fake services, with the real start page: a test clicks on it while it is up.
class TStartPageServices : public TFakeServices {
public:
    void RunStartPage(THomePageHost& host) override
    {
        TFakeServices::RunStartPage(host);
        if (!OnRealStartPage) return;
        THomePageEnvironment environment;
        environment.ContentFolder = ContentFolder;
        environment.ProjectsFolder = ProjectsFolder;
        environment.IsInternetConnected = [] { return false; };
        environment.RecentProjects = [] { return std::vector<THomePageRecent>{}; };
        TfrmHomePage page(host, environment);
        page.show();
        OnRealStartPage(page);
    }
    std::function<void(TfrmHomePage&)> OnRealStartPage;
};

class FileSafetyWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
    }

    void OpenWindow(const std::vector<std::string>& arguments = {})
    {
        Window = NewMainWindow(Services, arguments);
        // The page bar's buttons are on the ribbon's third page.
        Window->SetValue(frames::AdvToolBarPager, 2);
        Window->resize(1200, 900);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }
    TdtpDocument& Document() { return Window->FDocument(); }
    QMenu& AppMenu() { return *Find<QMenu>(*Window, frames::AdvPreviewMainMenuPopup); }
    // Runs a command's item as a click on it does.
    void Trigger(N name)
    {
        auto& item = Control<QAction>(*Window, name);
        ASSERT_TRUE(item.isEnabled()) << name;
        item.trigger();
    }
    void Click(N name) { QTest::mouseClick(&Control<QToolButton>(*Window, name), Qt::LeftButton); }
    void SaveLogo() { Click(frames::AdvShapeButton4); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget& view = *Window->DocumentFrame()->View();
        view.setFocus();
        QTest::keyClick(&view, key, modifiers);
    }
    void ClickThumbnail(int row)
    {
        auto& list = Control<QListView>(*Window, ctl::lvThumbs);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
    }
    // A shape put on the current page, as an insertion leaves it.
    void AddShape()
    {
        Document().AddShape(std::make_unique<TdtpRectangleShape>());
        Document().SetModified(true);
    }
    // The entries of the classic recent projects menu.
    std::vector<QAction*> RecentEntries()
    {
        std::vector<QAction*> entries;
        for (QAction* action : Find<QMenu>(*Window, ctl::mnuRecentProjects)->actions())
            if (action->data().isValid()) entries.push_back(action);
        return entries;
    }
    // The name the export wizard, opened from the application menu, proposes for the file.
    std::string ProposedExportName()
    {
        std::string name;
        QTimer::singleShot(0, [&name] {
            auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (wizard == nullptr) {
                ADD_FAILURE() << "no export wizard";
                return;
            }
            if (auto* box = wizard->findChild<QLineEdit*>(QStringLiteral("txtFileName")))
                name = box->text().toStdString();
            wizard->reject();
        });
        Trigger(cmd::mnuExportFullColorLogo);
        return name;
    }
    void Expect(const std::string& text, TMsgDlgType type, TModalResult answer)
    {
        Services.ExpectedPrompts.push_back({text, type, answer});
    }

    TTestHome Home;
    TStartPageServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// ---- A template opens as a new logo ---------------------------------------------------------------------

TEST_F(FileSafetyWindowTest, ATemplateOpensAsANewLogoByEveryRouteAndSaveNeverWritesOverIt)
{
    OpenWindow();
    AddShape();
    // The person's own template, saved with Ctrl+Shift+T.
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Shop", "Bakery", 0};
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    const fs::path bakery = Home.Root() / "Shop" / "Bakery.mkt";
    ASSERT_TRUE(fs::exists(bakery));
    const std::string template_ = ReadBytes(bakery);

    enum class TRoute { OpenDialog, RecentList, CommandLine };
    for (const TRoute route : {TRoute::OpenDialog, TRoute::RecentList, TRoute::CommandLine}) {
        SCOPED_TRACE(static_cast<int>(route));
        Window.reset();
        Services.StartPageRuns = 0;
        StoreRecentPaths({bakery.string()});
        OpenWindow(route == TRoute::CommandLine ? std::vector<std::string>{bakery.string()}
                                                : std::vector<std::string>{});
        if (route == TRoute::OpenDialog) {
            Services.OpenFileAnswer = bakery.string();
            QAction* open = nullptr;
            for (QAction* item : AppMenu().actions())
                if (item->objectName() == QString::fromLatin1(cmd::AdvPreviewMainMenuItem1.data()))
                    open = item;
            ASSERT_NE(open, nullptr);
            for (QAction* item : open->menu()->actions())
                if (item->objectName() == QString::fromLatin1(cmd::AdvPreviewMainMenuOpenWith.data()))
                    item->trigger();
            // The dialog offers the templates beside the projects.
            ASSERT_FALSE(Services.OpenFileFilters.empty());
            EXPECT_NE(Services.OpenFileFilters.back().find("*.mkt"), std::string::npos);
            EXPECT_NE(Services.OpenFileFilters.back().find("*.mkw"), std::string::npos);
        } else if (route == TRoute::RecentList) {
            ASSERT_EQ(RecentEntries().size(), 1u);
            RecentEntries().front()->trigger();
        }
        ASSERT_EQ(Document().PageCount(), 1);
        EXPECT_EQ(Document().GetPage(0)->ShapeCount(), 1) << "the template's shape";
        EXPECT_EQ(Window->State().CurrentFileName, "");
        EXPECT_EQ(Find<QLabel>(*Window, frames::statusMainPanel0)->text().toStdString(), kFileNotSavedText);

        // Save Logo asks for a project name and writes there; the template stays as it was.
        AddShape();
        Services.SaveDialogCaptions.clear();
        Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Shop", "Cakes", 0};
        SaveLogo();
        EXPECT_EQ(Services.SaveDialogCaptions, std::vector<std::string>{"Save"});
        EXPECT_EQ(Services.SaveRequest->DocumentTitle, "Bakery");
        EXPECT_EQ(ReadBytes(bakery), template_);
        EXPECT_EQ(LookOfFile(Home.Root() / "Shop" / "Cakes.mkw").ShapeCounts, std::vector<int>{2});
        fs::remove(Home.Root() / "Shop" / "Cakes.mkw");
    }
}

// ---- Revert gives back the saved file -------------------------------------------------------------------

TEST_F(FileSafetyWindowTest, RevertGivesBackTheSavedFileAfterPagesWereAddedRenamedAndShown)
{
    OpenWindow();
    AddShape();
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Zoo", "Owl", 0};
    Trigger(cmd::AdvPreviewMainMenuItem2);
    const fs::path saved = Home.Root() / "Zoo" / "Owl.mkw";
    ASSERT_TRUE(fs::exists(saved));
    const TDocumentLook look = LookOfFile(saved);

    // A page added on the ribbon and one at the current place, the first renamed, a shape on the second.
    Click(ctl::AdvGBtnNew);
    Trigger(cmd::mnuAddPageCurrentLocation);
    Services.InputAnswer = "Cover";
    Click(ctl::AdvGBtnEditName);
    ClickThumbnail(2);
    AddShape();
    ASSERT_EQ(Document().PageCount(), 3);

    Expect(kConfirmRevertText, mtConfirmation, mrYes);
    Trigger(cmd::AdvPreviewMainMenuItem4);
    EXPECT_EQ(LookOf(Document()), look);
    EXPECT_FALSE(Document().Modified());
    EXPECT_EQ(Window->State().CurrentFileName, saved.string());
}

TEST_F(FileSafetyWindowTest, AddingAPageIsOneUndoStepAndRevertOfANewLogoTakesItBack)
{
    OpenWindow();
    const TDocumentLook blank = LookOf(Document());
    Click(ctl::AdvGBtnNew);
    ASSERT_EQ(Document().PageCount(), 2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LookOf(Document()), blank);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Document().PageCount(), 2);

    // Never saved: Revert goes back to the logo as it was made.
    Trigger(cmd::mnuAddPageCurrentLocation);
    ASSERT_EQ(Document().PageCount(), 3);
    Expect(kConfirmRevertText, mtConfirmation, mrYes);
    Trigger(cmd::mnuRevert);
    EXPECT_EQ(LookOf(Document()), blank);
}

// ---- A blank logo is untitled ---------------------------------------------------------------------------

TEST_F(FileSafetyWindowTest, ABlankLogoProposesUntitledNotTheNameOfTheOneDiscarded)
{
    OpenWindow();
    AddShape();
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Shop", "Bakery", 0};
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    const fs::path bakery = Home.Root() / "Shop" / "Bakery.mkt";
    ASSERT_TRUE(fs::exists(bakery));
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Pets", "Dog", 0};
    Trigger(cmd::AdvPreviewMainMenuItem3);
    const fs::path dog = Home.Root() / "Pets" / "Dog.mkw";
    ASSERT_TRUE(fs::exists(dog));

    for (const fs::path& discarded : {bakery, dog}) {
        SCOPED_TRACE(discarded.filename().string());
        Services.OpenFileAnswer = discarded.string();
        Trigger(cmd::AdvPreviewMainMenuOpenWith);
        ASSERT_EQ(Document().GetPage(0)->ShapeCount(), 1);
        AddShape();
        // Discarded for a Blank Logo Canvas of the start page.
        Services.OnRealStartPage = [this](TfrmHomePage& page) {
            Expect("", mtConfirmation, mrNo);
            QTest::mouseClick(page.btnBlankLogoCanvasBig, Qt::LeftButton);
        };
        Click(frames::AdvGlowButton20);
        Services.OnRealStartPage = nullptr;
        ASSERT_EQ(Document().GetPage(0)->ShapeCount(), 0);

        Services.SaveAnswer.reset();
        SaveLogo();
        ASSERT_TRUE(Services.SaveRequest);
        EXPECT_EQ(Services.SaveRequest->DocumentTitle, kUntitledTitle);
        EXPECT_EQ(ProposedExportName(), kUntitledTitle);
    }
}

// ---- A failed open keeps the open logo ------------------------------------------------------------------

TEST_F(FileSafetyWindowTest, AProjectThatCannotBeReadLeavesTheOpenLogoAndSaysWhy)
{
    const fs::path broken = Home.Root() / "Broken.mkw";
    fs::copy_file(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open/empty-index.mkw", broken);
    StoreRecentPaths({broken.string()});
    OpenWindow();
    AddShape();
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Zoo", "Owl", 0};
    Trigger(cmd::AdvPreviewMainMenuItem2);
    Click(ctl::AdvGBtnNew);
    AddShape();
    const TDocumentLook before = LookOf(Document());
    const std::string file = Window->State().CurrentFileName;

    Expect("", mtConfirmation, mrNo);
    Expect("The project could not be read and was not opened:\n" + broken.string() +
               "\nThe file is damaged, or it is not a Sigilcraft file.",
           mtError, mrOk);
    ASSERT_EQ(RecentEntries().size(), 2u);
    RecentEntries().back()->trigger();
    EXPECT_EQ(LookOf(Document()), before);
    EXPECT_TRUE(Document().Modified());
    EXPECT_EQ(Window->State().CurrentFileName, file);
}

// ---- A file changed on disk is not overwritten without a word -------------------------------------------

TEST_F(FileSafetyWindowTest, ASaveOverAFileAnotherWindowChangedAsksFirst)
{
    OpenWindow();
    AddShape();
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Sky", "Star", 0};
    SaveLogo();
    const fs::path project = Home.Root() / "Sky" / "Star.mkw";
    ASSERT_TRUE(fs::exists(project));

    // Window B opens the same project, adds a star and saves it.
    TStartPageServices otherServices;
    std::unique_ptr<TfrmMain> other = NewMainWindow(otherServices, {project.string()});
    ASSERT_TRUE(ShowMainWindow(*other, otherServices));
    other->FDocument().AddShape(std::make_unique<TdtpStarShape>());
    other->FDocument().SetModified(true);
    QTest::mouseClick(&Control<QToolButton>(*other, frames::AdvShapeButton4), Qt::LeftButton);
    ASSERT_FALSE(other->FDocument().Modified());
    const std::string star = ReadBytes(project);
    const std::string changed =
        std::string(kFileChangedText).replace(std::string(kFileChangedText).find("%s"), 2, "\"Star.mkw\"");

    // Window A's own version: Cancel saves nothing; Yes overwrites; its next save is its own file again.
    AddShape();
    AddShape();
    Expect(changed, mtWarning, mrCancel);
    SaveLogo();
    EXPECT_EQ(ReadBytes(project), star);
    EXPECT_TRUE(Document().Modified());
    Expect(changed, mtWarning, mrYes);
    SaveLogo();
    EXPECT_EQ(LookOfFile(project).ShapeCounts, std::vector<int>{3});
    AddShape();
    SaveLogo();
    EXPECT_EQ(LookOfFile(project).ShapeCounts, std::vector<int>{4});

    // Window B, whose save A overwrote, is asked in turn: No saves its star under another name.
    other->FDocument().AddShape(std::make_unique<TdtpStarShape>());
    other->FDocument().SetModified(true);
    otherServices.ExpectedPrompts.push_back({changed, mtWarning, mrNo});
    otherServices.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Sky", "Star of B", 0};
    QTest::mouseClick(&Control<QToolButton>(*other, frames::AdvShapeButton4), Qt::LeftButton);
    EXPECT_TRUE(otherServices.ExpectedPrompts.empty());
    EXPECT_EQ(otherServices.SaveDialogCaptions, std::vector<std::string>{"Save As"});
    EXPECT_EQ(LookOfFile(Home.Root() / "Sky" / "Star of B.mkw").ShapeCounts, std::vector<int>{3});
    EXPECT_EQ(LookOfFile(project).ShapeCounts, std::vector<int>{4});
    other.reset();
}

// ---- What killed saves and exports left goes at the next start ------------------------------------------

TEST_F(FileSafetyWindowTest, AStartRemovesWhatKilledSavesAndExportsLeftAndNothingElse)
{
    const fs::path projects = PersonalProjectsFolder();
    ASSERT_FALSE(projects.empty());
    const fs::path elsewhere = Home.Root() / "Work";
    StoreRecentPaths({(elsewhere / "Kite.mkw").string()});
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getppid());
    const std::vector<fs::path> stale = {
        projects / "Acme" / (".Logo.mkw." + dead + ".0.17315.tmp"),
        projects / "Acme" / "PRINT" / "PNG" / (".Logo.png." + dead + ".export.png"),
        projects / "Acme" / "PRINT" / "PNG" / (".Logo.png." + dead + ".export.png." + dead + ".0.4.tmp"),
        elsewhere / (".Kite.mkw." + dead + ".3.99.tmp"),
    };
    const std::vector<fs::path> kept = {
        projects / "Acme" / "Logo.mkw.tmp",                           // the person's
        projects / "Acme" / (".Logo.mkw." + alive + ".0.17315.tmp"),  // a save running now
        projects / "Acme" / "PRINT" / "PNG" / (".Logo.png." + alive + ".export.png"),
        Home.Root() / "Elsewhere" / (".Logo.mkw." + dead + ".0.17315.tmp"),  // no place of ours
    };
    for (const fs::path& file : stale) WriteFile(file, 262 * 1024);
    for (const fs::path& file : kept) WriteFile(file, 10);
    fs::create_directories(projects / "Acme" / "PRINT");
    fs::create_symlink(Home.Root() / "Elsewhere", projects / "Acme" / "PRINT" / "link");

    OpenWindow();
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}
