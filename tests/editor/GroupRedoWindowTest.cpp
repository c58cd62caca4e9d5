// Redo gives back exactly what a step made, through the real main window and its keys: a rectangle, an
// ellipse and two texts grouped with Ctrl+A, Ctrl+G (and nudged with the arrow keys), every step undone with
// Ctrl+Z and redone with Ctrl+Y. The page's XML and its pixels after the redo are those after the steps, and
// so are the texts' after Ctrl+S and opening the saved file again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "PanelStandIns.h"
#include "WindowFixture.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"
#include "platform/XmlHelper.h"

namespace fs = std::filesystem;

namespace {

std::string Xml(const TdtpShape& shape)
{
    pugi::xml_document scratch;
    shape.SaveToXml(scratch.append_child("Shape"));
    return xml::SaveDocument(scratch);
}

// The texts of the page wherever they lie, in paint order.
void CollectTexts(const TdtpShape& shape, std::vector<const TdtpTextShape*>& texts)
{
    for (int i = 0; i < shape.ShapeCount(); ++i) {
        const TdtpShape* child = shape.GetShape(i);
        if (const auto* text = dynamic_cast<const TdtpTextShape*>(child)) texts.push_back(text);
        CollectTexts(*child, texts);
    }
}

std::vector<std::string> TextsXml(const TdtpPage& page)
{
    std::vector<const TdtpTextShape*> texts;
    CollectTexts(page, texts);
    std::vector<std::string> xml;
    for (const TdtpTextShape* text : texts) xml.push_back(Xml(*text));
    return xml;
}

// The page drawn as an export draws it, 4 pixels a millimetre, afresh: what the view drew before at its own
// scale takes no part.
std::vector<TColor32> Pixels(TdtpPage& page)
{
    page.FreeRenderCaches();
    const std::unique_ptr<TBitmap32> bitmap = page.RenderToBitmap(
        static_cast<int>(page.DocWidth() * 4), static_cast<int>(page.DocHeight() * 4), dtPrinter, 0);
    if (!bitmap) return {};
    return {bitmap->Pixels().begin(), bitmap->Pixels().end()};
}

int PixelsApart(const std::vector<TColor32>& a, const std::vector<TColor32>& b)
{
    if (a.size() != b.size()) return -1;
    int apart = 0;
    for (size_t i = 0; i < a.size(); ++i) apart += a[i] != b[i];
    return apart;
}

class GroupRedoWindowTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        ProjectsFolder = (Home.Root() / "Projects").string();
        Window = Open({});
        ASSERT_TRUE(Window);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        Window.reset();
        ProjectsFolder.clear();
    }

    std::unique_ptr<TfrmMain> Open(const std::vector<std::string>& arguments)
    {
        // Each window shows its start page once.
        Services.StartPageRuns = 0;
        auto window = NewMainWindow(Services, arguments);
        window->resize(1200, 900);
        if (!ShowMainWindow(*window, Services, TShownAs::Active)) return nullptr;
        // A step that cannot be undone would show a message box and wait for a person.
        window->FDocument().OnShowMessage = [this](TdtpDocument*, const std::string& text) {
            Messages.push_back(text);
        };
        return window;
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TdtpPage& Page() { return *Document().CurrentPage(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TDocumentView& view = *Window->DocumentFrame()->View();
        view.setFocus();
        QTest::keyClick(&view, key, modifiers);
    }

    // A shape of the editor's kind, with its effect stack.
    template <class T>
    T& Add(float left, float top, float width, float height)
    {
        auto owned = std::make_unique<T>();
        T& shape = *owned;
        GiveEffectStack(shape);
        Document().AddShape(std::move(owned));
        shape.SetDocBounds(left, top, width, height);
        return shape;
    }
    void AddText(float left, float top, const std::u16string& words, float height)
    {
        auto& text = Add<TdtpTextShape>(left, top, 10, 10);
        text.SetFontHeight(height);
        text.SetText(words);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
    std::vector<std::string> Messages;
};

}  // namespace

TEST_P(GroupRedoWindowTest, RedoGivesBackWhatTheStepsMadeAndTheSavedFileKeepsIt)
{
    const int nudges = GetParam();
    Add<TdtpRectangleShape>(20, 20, 60, 30);
    Add<TdtpEllipseShape>(100, 20, 40, 30);
    AddText(20, 80, u"Sigil", 12);
    AddText(90, 80, u"Craft", 24);
    Document().ClearUndo();
    QApplication::processEvents();
    const std::string before = Xml(Page());

    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Document().ShapeCount(), 1) << "Ctrl+G made no group";
    for (int i = 0; i < nudges; ++i) Key(Qt::Key_Right);
    const std::string made = Xml(Page());
    const std::vector<std::string> texts = TextsXml(Page());
    ASSERT_EQ(texts.size(), 2u);
    const std::vector<TColor32> shown = Pixels(Page());
    ASSERT_FALSE(shown.empty());

    const int steps = nudges + 1;
    for (int i = 0; i < steps; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Document().ShapeCount(), 4) << "Ctrl+Z left the group";
    EXPECT_EQ(Xml(Page()), before);
    for (int i = 0; i < steps; ++i) Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Document().ShapeCount(), 1) << "Ctrl+Y made no group";
    EXPECT_EQ(TextsXml(Page()), texts);
    EXPECT_EQ(Xml(Page()), made);
    EXPECT_EQ(PixelsApart(Pixels(Page()), shown), 0);

    // Saved with Ctrl+S and opened again: the texts are those the steps made.
    Services.SaveAnswer = TSaveDialogResult{ProjectsFolder, "Acme", "Grouped", 0};
    Key(Qt::Key_S, Qt::ControlModifier);
    const fs::path file = fs::path(ProjectsFolder) / "Acme" / "Grouped.mkw";
    ASSERT_TRUE(fs::is_regular_file(file));
    Window.reset();
    Window = Open({file.string()});
    ASSERT_TRUE(Window);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Document().ShapeCount() == 1; }));
    EXPECT_EQ(TextsXml(Page()), texts);
    EXPECT_EQ(Xml(Page()), made);
    EXPECT_EQ(PixelsApart(Pixels(Page()), shown), 0);
}

// Group alone, and group followed by arrow nudges, each nudge a step of its own.
INSTANTIATE_TEST_SUITE_P(Steps, GroupRedoWindowTest, ::testing::Values(0, 6));
