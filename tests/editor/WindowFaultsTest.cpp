// Faults a user meets at the window: typed text kept, the project details after every save, a template named
// on the command line kept safe, settings that live in the file marking it modified, the blank page after a
// failed open, and paths without a doubled separator. Each through the controller with scripted services,
// and the first three again on the real window on the offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "WindowFixture.h"
#include "ExportFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/models/MainController.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"

namespace fs = std::filesystem;

namespace {

// A project or template written by the engine alone: one 100 x 50 mm page.
std::string WriteDocument(const fs::path& path)
{
    TdtpDocument document;
    document.NewDocument();
    document.SetDefaultPageWidth(100);
    document.SetDefaultPageHeight(50);
    document.SaveToFile(path.string());
    return path.string();
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kAskUntitled = "The current Logo has been changed. Do you wish to save changes?";

class WindowFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        fs::create_directories(ProjectsFolder);
        Controller.BindDocumentEvents();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        ProjectsFolder.clear();
        SaveLocation.clear();
    }
    void Expect(const std::string& text, TMsgDlgType type, TModalResult answer)
    {
        Services.ExpectedPrompts.push_back({text, type, answer});
    }
    TEditorContext& Ctx() { return Controller.Context(); }

    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TMainController Controller{TEditorContext{Document, State, Services, Frames}};
};

}  // namespace

// ---- Saving leaves the project's details as the Save dialog's OK does ----

TEST_F(WindowFaultsTest, EverySaveThroughTheDialogSetsTitleProjectAndFileName)
{
    struct TCase {
        const char* Command;
        TSaveDialogResult Answer;
        const char* ProjectBefore;
        std::string ExpectedFile, ExpectedProject, ExpectedTitle;
    };
    const std::string p = ProjectsFolder;
    const TCase cases[] = {
        {"Save", {p, " Acme ", " Nova Logo ", 0}, "", p + "/Acme/Nova Logo.mkw", "Acme", "Nova Logo"},
        {"SaveAs", {p, "Acme", "Second", 0}, "Old", p + "/Acme/Second.mkw", "Acme", "Second"},
        // A file picked right in the projects folder gets a project folder: the open project's, else its own.
        {"SaveAs", {p, "", "Nova", 0}, "", p + "/Nova/Nova.mkw", "Nova", "Nova"},
        {"SaveAs", {p, "", "Nova", 0}, "Acme", p + "/Acme/Nova.mkw", "Acme", "Nova"},
        {"SaveAs", {p, "", "Nova", 0}, "../x", p + "/..x/Nova.mkw", "..x", "Nova"},
        // A location given with its separator takes no second one.
        {"SaveAs", {p + "/", "Acme", "Slash", 0}, "", p + "/Acme/Slash.mkw", "Acme", "Slash"},
        {"Template", {p, "Acme", "Tpl", 0}, "", p + "/Acme/Tpl.mkt", "Acme", "Tpl"},
    };
    for (const TCase& c : cases) {
        Controller.FormCreate({});
        State.ProjectInfo.ProjectName = c.ProjectBefore;
        Services.SaveAnswer = c.Answer;
        const std::string command = c.Command;
        if (command == "Save")
            EXPECT_TRUE(mnuSaveClick(Ctx()));
        else if (command == "SaveAs")
            EXPECT_TRUE(mnuSaveAsClick(Ctx()));
        else
            EXPECT_TRUE(mnuSaveTemplateClick(Ctx()));
        EXPECT_TRUE(fs::is_regular_file(c.ExpectedFile)) << c.ExpectedFile;
        EXPECT_EQ(State.ProjectInfo.FileName, c.ExpectedFile);
        EXPECT_EQ(State.ProjectInfo.ProjectName, c.ExpectedProject) << c.ExpectedFile;
        EXPECT_EQ(State.DocumentTitle, c.ExpectedTitle);
        EXPECT_EQ(State.ProjectInfo.LastModified, Services.Clock);
        // A template is a copy: the document keeps its own (no) name.
        EXPECT_EQ(State.CurrentFileName, command == "Template" ? "" : c.ExpectedFile);
    }
}

TEST_F(WindowFaultsTest, AfterSaveAsTheExportOffersTheSavedNameInsideItsProjectFolder)
{
    Controller.FormCreate({});
    Services.SaveAnswer = TSaveDialogResult{ProjectsFolder, "", "Nova Logo", 0};
    ASSERT_TRUE(mnuSaveAsClick(Ctx()));

    TFakeExportServices exportServices;
    TExportModel model(Ctx(), exportServices, kExportModeQuick);
    model.FormCreate();
    model.FormShow();
    model.SelectGroup(0);
    model.Next();
    model.FileTypes = ExportFileTypes(0, false);
    model.SelectFileType(1);  // png
    model.procSetFileDetination();
    EXPECT_EQ(model.FileName, "Nova Logo");
    EXPECT_EQ(model.ExportDefaultFolder, ProjectsFolder + "/Nova Logo/WEB/PNG");
}

// A folder right under the root: one separator, in the path the user is told about too.
TEST_F(WindowFaultsTest, ASaveUnderTheRootNamesThePathWithOneSeparator)
{
    Controller.FormCreate({});
    Services.SaveAnswer = TSaveDialogResult{"/", "proc", "nope", 0};
    Expect("", mtError, mrOk);
    EXPECT_FALSE(mnuSaveAsClick(Ctx()));
    ASSERT_FALSE(Services.Prompts.empty());
    EXPECT_EQ(Services.Prompts.back().find("//"), std::string::npos) << Services.Prompts.back();
    EXPECT_EQ(State.CurrentFileName, "");
}

// ---- A template named on the command line ----------------------------------------------------------------

TEST_F(WindowFaultsTest, ATemplateOnTheCommandLineOpensUntitledAndSaveAsksForAName)
{
    for (const char* name : {"Badge.mkt", "Badge.MKT"}) {
        const fs::path file = Home.Root() / name;
        WriteDocument(file);
        const std::string before = ReadBytes(file);
        Controller.FormCreate({file.string()});
        EXPECT_FLOAT_EQ(Document.CurrentPage()->PageWidth(), 100) << name;
        EXPECT_EQ(State.CurrentFileName, "") << name;
        EXPECT_EQ(State.DocumentTitle, "Badge") << name;
        EXPECT_EQ(Frames.Status()[0], "File not saved...") << name;

        Services.SaveDialogCaptions.clear();
        EXPECT_FALSE(mnuSaveClick(Ctx()));
        EXPECT_EQ(Services.SaveDialogCaptions, std::vector<std::string>{"Save"}) << name;
        EXPECT_EQ(ReadBytes(file), before) << name;
        fs::remove(file);
    }
    EXPECT_TRUE(IsTemplateFile("/x/a.mkt"));
    EXPECT_FALSE(IsTemplateFile("/x/a.mkw"));
    EXPECT_FALSE(IsTemplateFile("/x/mkt"));

    // A project still opens as itself, its path in the status bar.
    const std::string project = WriteDocument(Home.Root() / "Logo.mkw");
    Controller.FormCreate({project});
    EXPECT_EQ(State.CurrentFileName, project);
    EXPECT_EQ(Frames.Status()[0], project);
}

// ---- Settings saved in the project mark it modified ------------------------------------------------------

TEST_F(WindowFaultsTest, TickingTransparentIsAChangeThatClosingAsksAbout)
{
    Controller.FormCreate({});
    ASSERT_FALSE(Document.Modified());
    Frames.SetChecked(ctl::ChkTransparent, true);
    ChkTransparentClick(Ctx(), true);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_TRUE(Document.Modified());
    Expect(kAskUntitled, mtConfirmation, mrCancel);
    EXPECT_FALSE(Controller.FormCloseQuery());

    // Show Grid turns the transparent canvas off: the file changes again.
    Document.SetModified(false);
    Frames.SetChecked(ctl::chkShwGrid, true);
    chkShwGridClick(Ctx(), true);
    EXPECT_FALSE(State.TransparentCanvas);
    EXPECT_TRUE(Document.Modified());

    // Show Grid alone is a view setting, not kept in the file.
    Document.SetModified(false);
    Frames.SetChecked(ctl::chkShwGrid, false);
    chkShwGridClick(Ctx(), false);
    EXPECT_FALSE(Document.Modified());

    // Boxes set by code state what the document already is.
    SetCanvasBoxes(Ctx(), true, false);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_FALSE(Document.Modified());
    ResetToBlankDocument(Ctx());
    EXPECT_FALSE(State.TransparentCanvas);
    EXPECT_FALSE(Document.Modified());
}

// ---- The blank page ---------------------------------------------------------------------------------------

TEST_F(WindowFaultsTest, AFailedOpenLeavesTheBlankPageOfAStart)
{
    Controller.FormCreate({});
    const fs::path damaged = Home.Root() / "Damaged.mkw";
    std::ofstream(damaged, std::ios::binary) << "STOR but nothing after";
    Expect("", mtError, mrOk);
    EXPECT_FALSE(OpenDocument(Ctx(), damaged.string(), false));
    ASSERT_EQ(Document.PageCount(), 1);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageWidth(), 127);
    EXPECT_FLOAT_EQ(Document.CurrentPage()->PageHeight(), 127);
    EXPECT_FLOAT_EQ(Document.RenderDPI(), 300);
    EXPECT_EQ(Document.RulerUnits(), ruInch);
    EXPECT_FALSE(Document.Modified());
}

// ---- The real window --------------------------------------------------------------------------------------

namespace {

class WindowFaultsOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
    }
    void TearDown() override
    {
        Window.reset();
        ProjectsFolder.clear();
    }
    void Start(const std::vector<std::string>& arguments)
    {
        Window = NewMainWindow(Services, arguments);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// Text typed in the pop-up and taken with Enter ends the edit and survives Esc on the page; Undo takes it
// back.
TEST_F(WindowFaultsOnScreen, EnterInThePopupKeepsItsTextThroughEscOnThePage)
{
    Start({});
    TdtpDocument& document = Window->FDocument();
    auto owned = std::make_unique<TdtpTextShape>();
    TdtpTextShape* text = owned.get();
    document.AddShape(std::move(owned));
    text->SetText(u"Before");
    document.ClearUndo();

    QString title;
    QTimer::singleShot(0, [&title] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = dynamic_cast<TpopupEditText*>(widget); popup && popup->isVisible()) {
                title = popup->windowTitle();
                popup->txtTextEdit()->clear();
                QTest::keyClicks(popup->txtTextEdit(), QStringLiteral("Nova Logo"));
                QTest::keyClick(popup->txtTextEdit(), Qt::Key_Return);
            }
    });
    document.BeginShapeEdit(text);
    EXPECT_EQ(title, QStringLiteral("Text Edit"));
    EXPECT_EQ(text->Text(), u"Nova Logo");
    // Enter closed the pop-up and with it the edit.
    EXPECT_TRUE(QTest::qWaitFor([&document] { return document.EditedShape() == nullptr; }));

    QWidget* canvas = Window->DocumentFrame()->View();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(document.EditedShape(), nullptr);
    EXPECT_EQ(text->Text(), u"Nova Logo");
    document.Undo();
    EXPECT_EQ(text->Text(), u"Before");
}

// 64 MB of text pasted into the pop-up of a multi-line text is refused whole with a message, at once; the
// pop-up stays open for what is typed next.
TEST_F(WindowFaultsOnScreen, AHugeTextPastedIntoThePopupIsRefusedWithAMessage)
{
    Start({});
    TdtpDocument& document = Window->FDocument();
    auto owned = std::make_unique<TdtpMemoShape>();
    TdtpMemoShape* text = owned.get();
    document.AddShape(std::move(owned));
    text->SetText(u"Before");
    QApplication::clipboard()->setText(QString(64 << 20, QLatin1Char('w')));

    QString told;
    QTimer::singleShot(0, [&told] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = dynamic_cast<TpopupEditText*>(widget); popup && popup->isVisible()) {
                // The message is closed with a click on its button, as a user closes it.
                QTimer::singleShot(50, [&told] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        told = box->text();
                        QAbstractButton* ok = box->buttons().value(0);
                        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
                    }
                });
                QWidget* memo = popup->txtTextMemo();
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClicks(memo, QStringLiteral(" after"));
                QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
            }
    });
    document.BeginShapeEdit(text);
    EXPECT_EQ(told.toStdString(), kTextPasteTooLargeText);
    EXPECT_EQ(text->Text(), u"Before after");
    QApplication::clipboard()->clear();
}

TEST_F(WindowFaultsOnScreen, ATemplateFromTheCommandLineIsNotOverwrittenByCtrlS)
{
    const fs::path file = Home.Root() / "Badge.mkt";
    WriteDocument(file);
    const std::string before = ReadBytes(file);
    Start({file.string()});
    // An edit marks the document changed, and the window hears of it: Save is enabled only then.
    Window->FDocument().SetModified(true);
    Window->Controller().FDocumentDocumentChanged();
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Services.SaveDialogCaptions, std::vector<std::string>{"Save"});
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(WindowFaultsOnScreen, ClickingTransparentMakesClosingAsk)
{
    Start({});
    auto* box = Find<QCheckBox>(*Window, ctl::ChkTransparent);
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(Window->FDocument().Modified());
    Services.ExpectedPrompts.push_back({kAskUntitled, mtConfirmation, mrCancel});
    EXPECT_FALSE(Window->close());
    Services.ExpectedPrompts.push_back({"", mtConfirmation, mrNo});
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(Services.ExpectedPrompts.empty());
}
