// Controls of the main window reach what they are for when a person uses them (offscreen): a click on the
// empty canvas puts the ribbon back to no selection, the template preview opens its template, the document's
// own edit menu acts on a text edited in place and on the text typed in its pop-up, another effect chosen
// takes back a preview left open, the ribbon's Symbol button, the page menu's export item and the
// Tools option that brings the Advanced Tools back. One table walks every control the window builds and checks
// that its click reaches a handler.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMetaMethod>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <set>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "WindowFixture.h"
#include "WindowDriving.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/models/StartPageHost.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

// Whether anything listens to a signal of an object: Qt tells its own subclasses only.
struct TConnections : QObject {
    static bool Has(const QObject& object, const QMetaMethod& signal)
    {
        return (object.*(&TConnections::isSignalConnected))(signal);
    }
};

class WiringWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
    }
    void TearDown() override { Window.reset(); }

    void Start()
    {
        Window = NewMainWindow(Services);
        Window->resize(1200, 900);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        View().setFocus();
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    TDocumentView& View() { return *Window->DocumentFrame()->View(); }
    QWidget* Canvas() { return View().viewport(); }
    template <class T>
    T& Named(N name)
    {
        return Control<T>(*Window, name);
    }
    bool Shown(N name) { return Window->FrameVisible(name); }

    // A text "Nova" on a page with no undo history.
    TdtpTextShape* NovaText()
    {
        auto owned = std::make_unique<TdtpTextShape>();
        TdtpTextShape* text = owned.get();
        Document().AddShape(std::move(owned));
        text->SetText(u"Nova");
        text->SetDocBounds(20, 20, 60, 20);
        Document().ClearUndo();
        return text;
    }

    TdtpShape* Rect(float left, float top, float width, float height)
    {
        auto owned = std::make_unique<TdtpRectangleShape>();
        TdtpShape* shape = owned.get();
        Document().AddShape(std::move(owned));
        shape->SetDocBounds(left, top, width, height);
        BuildEffectStack(Window->Context(), shape);
        Document().ClearUndo();
        return shape;
    }
    // The client pixel of the view over a point of the page, in millimetres.
    QPoint ClientAt(float x, float y)
    {
        const TFloatPoint p = Document().DocToClient({x, y});
        return {static_cast<int>(p.X), static_cast<int>(p.Y)};
    }
    QPoint ClientAtCentreOf(const TdtpShape& shape)
    {
        return ClientAt(shape.DocLeft() + shape.DocWidth() / 2, shape.DocTop() + shape.DocHeight() / 2);
    }
    static void ClickItem(QMenu& menu, N name)
    {
        QAction* item = nullptr;
        for (QAction* action : menu.actions())
            if (action->objectName() == QString::fromUtf8(name.data(), qsizetype(name.size()))) item = action;
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

// ---- The canvas ----

TEST_F(WiringWindowTest, AClickOnTheEmptyCanvasPutsTheRibbonBackToNoSelection)
{
    Start();
    auto* shape = dynamic_cast<TdtpEffectShape*>(Rect(20, 20, 40, 30));
    ASSERT_NE(shape, nullptr);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, ClientAtCentreOf(*shape));
    ASSERT_TRUE(shape->Selected());
    ASSERT_TRUE(Shown(frames::AdvFormatShape));
    ASSERT_TRUE(Shown(frames::ScrollBoxRight));

    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, ClientAt(100, 100));
    EXPECT_EQ(Document().SelectedCount(), 0);
    // Shape Tools, the Advanced Tools and the polygon colour bar go; only the mono colour bar is left, on the
    // colour page.
    EXPECT_FALSE(Shown(frames::AdvFormatShape));
    EXPECT_FALSE(Shown(frames::ScrollBoxRight));
    EXPECT_FALSE(Shown(frames::AdvToolBarSolid2));
    EXPECT_TRUE(Shown(frames::AdvToolBarSolid));
    // The bar asks for its 430 pixels; the row gives them where the window has the room.
    EXPECT_GE(Named<QWidget>(frames::AdvToolBarSolid).sizeHint().width(), 430);
    EXPECT_EQ(Named<TRibbonPager>(frames::AdvToolBarPager).CurrentPage(), 1);
}

TEST_F(WiringWindowTest, AClickOnAnEmptyPageClearsThePropertyControls)
{
    Start();
    auto& fileName = Named<QLineEdit>(ctl::txtFileName);
    fileName.setText(QStringLiteral("Bricks.png"));
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, ClientAt(60, 60));
    EXPECT_EQ(fileName.text(), QString());
}

// A text edited in place gets the document's own menu: Cut, Copy and Paste act on the edited text, and the
// shape stays on the page, still edited.
TEST_F(WiringWindowTest, TheRightButtonOnATextEditedInPlaceOffersCutAndPasteOfItsText)
{
    Start();
    TdtpTextShape* text = NovaText();
    // The text's pop-up comes first; Enter takes its text as it is.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = dynamic_cast<TpopupEditText*>(widget); popup && popup->isVisible())
                QTest::keyClick(popup->txtTextEdit(), Qt::Key_Return);
    });
    Document().BeginShapeEdit(text);
    ASSERT_TRUE(Document().IsEditing(text));
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_Home);
    QTest::keyClick(&View(), Qt::Key_End, Qt::ShiftModifier);

    auto& menu = Named<QMenu>(frames::popupTextEdit);
    QTest::mouseClick(Canvas(), Qt::RightButton, {}, ClientAtCentreOf(*text));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    EXPECT_FALSE(Named<QMenu>(frames::popupObject).isVisible());
    ClickItem(menu, frames::popupTextEditCut);
    EXPECT_EQ(text->Text(), u"");
    EXPECT_EQ(Document().ShapeCount(), 1);
    ASSERT_TRUE(Document().IsEditing(text));

    QTest::mouseClick(Canvas(), Qt::RightButton, {}, ClientAtCentreOf(*text));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    ClickItem(menu, frames::popupTextEditPaste);
    EXPECT_EQ(text->Text(), u"Nova");
}

// The text is typed in its pop-up: a right click there offers the document's edit menu, whose Cut acts on the
// typed text and leaves the shape on the page.
TEST_F(WiringWindowTest, TheRightButtonInTheTextPopUpOffersCutOfTheTypedText)
{
    Start();
    TdtpTextShape* text = NovaText();
    auto& menu = Named<QMenu>(frames::popupTextEdit);
    QString left;
    bool objectMenu = true;
    QTimer::singleShot(0, [&] {
        TpopupEditText* popup = ShownTextEditPopup();
        ASSERT_NE(popup, nullptr);
        QLineEdit* box = popup->txtTextEdit();
        box->setSelection(0, 2);
        QTimer::singleShot(50, [&, box] {
            objectMenu = Named<QMenu>(frames::popupObject).isVisible();
            if (menu.isVisible()) ClickItem(menu, frames::popupTextEditCut);
            QTimer::singleShot(0, [&, box] {
                left = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
        });
        // What the window system sends for a right click on the box (offscreen, a test's click brings none).
        const QPoint at(8, box->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &click);
    });
    Document().BeginShapeEdit(text);
    EXPECT_FALSE(objectMenu);
    EXPECT_EQ(left, QStringLiteral("va"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Document().EditedShape() == nullptr; }));
    EXPECT_EQ(text->Text(), u"va");
    EXPECT_EQ(Document().ShapeCount(), 1);
}

// ---- Effects ----

// A blur previewed and neither applied nor cancelled is taken back when the person goes to another effect.
TEST_F(WiringWindowTest, ChoosingAnotherEffectTakesBackAPreviewNeitherAppliedNorCancelled)
{
    Start();
    auto* shape = dynamic_cast<TdtpEffectShape*>(Rect(20, 20, 40, 30));
    ASSERT_NE(shape, nullptr);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, ClientAtCentreOf(*shape));
    ASSERT_TRUE(shape->Selected());
    auto& radius = Named<QLineEdit>(ctl::txtEffectBlurRadious);
    radius.clear();
    QTest::keyClicks(&radius, QStringLiteral("40"));
    QTest::keyClick(&radius, Qt::Key_Return);
    ASSERT_TRUE(shape->GetEffect(esBlur)->Enabled());
    ASSERT_TRUE(Window->State().PreviewPending);

    auto& menu = Named<QMenu>(ctl::AdvPMEffectSelect);
    menu.popup(Window->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    ClickItem(menu, ctl::Sepia1);
    EXPECT_FALSE(shape->GetEffect(esBlur)->Enabled());
    EXPECT_FALSE(Window->State().PreviewPending);
    EXPECT_FALSE(Named<QWidget>(frames::AdvToolBarBlurTools).isVisibleTo(Window.get()));
}

// ---- Docks and the ribbon ----

TEST_F(WiringWindowTest, AClickOnTheTemplatePreviewOpensItsTemplate)
{
    const fs::path folder = Home.Root() / "Templates" / "Badges";
    fs::create_directories(folder);
    {
        TdtpDocument document;
        document.CurrentPage()->SetPageWidth(90);
        document.SaveToFile((folder / "Round.mkt").string());
    }
    QImage preview(40, 30, QImage::Format_RGB32);
    preview.fill(Qt::darkCyan);
    ASSERT_TRUE(preview.save(QString::fromStdString((folder / "TB_Round.png").string())));
    // The user picks the template on the start page; its preview shows in the dock.
    Services.OnStartPage = [&folder](THomePageHost& host) {
        host.ShowTemplatePreview((folder / "Round.png").string(), (folder / "TB_Round.png").string());
    };
    Start();
    ASSERT_TRUE(Shown(frames::dockTemplatePreview));
    ASSERT_FLOAT_EQ(Document().CurrentPage()->PageWidth(), 127);

    auto& picture = Named<QWidget>(frames::imgTPreview);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.rect().center());
    EXPECT_FLOAT_EQ(Document().CurrentPage()->PageWidth(), 90);
    EXPECT_FALSE(Shown(frames::dockTemplatePreview));
    // A template opens untitled: saving it asks for a name.
    EXPECT_EQ(Window->State().CurrentFileName, "");
}

TEST_F(WiringWindowTest, TheRibbonsSymbolButtonStartsTheCharacterMap)
{
    Services.FShell.Programs = {{"gucharmap", "/usr/bin/gucharmap"}};
    Start();
    auto& symbol = Named<QToolButton>(cmd::btnInsertSymbol);
    ASSERT_TRUE(symbol.isVisible());
    QTest::mouseClick(&symbol, Qt::LeftButton);
    EXPECT_EQ(Services.FShell.Started, std::vector<std::string>{"/usr/bin/gucharmap"});
}

TEST_F(WiringWindowTest, ThePagesMenuEndsWithTheFullColourExport)
{
    Start();
    auto& thumbnails = Named<QListView>(ctl::lvThumbs);
    auto& menu = Named<QMenu>(ctl::popupPages);
    QTest::mouseClick(thumbnails.viewport(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().back(), &Named<QAction>(cmd::mnuExportFullColorLogo));
    menu.hide();
}

TEST_F(WiringWindowTest, TheToolsOptionBringsTheClosedAdvancedToolsBack)
{
    Start();
    auto& advanced = Named<QDockWidget>(frames::dockPanelRight3);
    ASSERT_TRUE(advanced.isVisible());
    auto* close = advanced.findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_FALSE(advanced.isVisible());

    QTabBar& tabs = *Named<TRibbonPager>(frames::AdvToolBarPager).Tabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    ASSERT_EQ(tabs.currentIndex(), 2);
    QTest::mouseClick(Named<TRibbonToolBar>(frames::AdvToolBarTools).OptionButton(), Qt::LeftButton);
    EXPECT_TRUE(advanced.isVisible());
}

// ---- Every control ----

// Each button and menu item the window builds is bound: its click reaches a handler. The exceptions are
// buttons whose click only opens their menu, buttons hidden for good, and the buttons Qt builds inside docks
// and tab bars.
TEST_F(WiringWindowTest, EveryControlTheWindowBuildsReachesAHandler)
{
    Start();
    const auto connected = [](const QObject& object, const char* signal) {
        const QMetaObject& meta = *object.metaObject();
        const int index = meta.indexOfSignal(QMetaObject::normalizedSignature(signal));
        return index >= 0 && TConnections::Has(object, meta.method(index));
    };
    std::vector<std::string> unbound;
    int checked = 0;
    for (QAbstractButton* button : Window->findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        // A control hidden for good is no control a person meets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || button->isHidden()) continue;
        auto* tool = qobject_cast<QToolButton*>(button);
        // A button that only drops its menu down, or that shows an action which is bound itself.
        if (tool != nullptr && (tool->popupMode() == QToolButton::InstantPopup || tool->defaultAction()))
            continue;
        ++checked;
        if (!connected(*button, "clicked(bool)") && !connected(*button, "toggled(bool)") &&
            !connected(*button, "pressed()") && !connected(*button, "released()"))
            unbound.push_back(name.toStdString());
    }
    for (QAction* action : Window->findChildren<QAction*>()) {
        const QString name = action->objectName();
        // Sub-menu holders open their menu; separators and Qt's own actions have no name.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || action->menu() != nullptr) continue;
        ++checked;
        if (!connected(*action, "triggered(bool)") && !connected(*action, "toggled(bool)"))
            unbound.push_back(name.toStdString());
    }
    EXPECT_GT(checked, 200);
    EXPECT_EQ(unbound, std::vector<std::string>{});
}

}  // namespace
