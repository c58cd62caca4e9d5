// The main window's dialogs and tool boxes used from the keyboard alone, on the offscreen platform: each
// dialog is opened from the window as a person does, walked with Tab, answered with typed values and Enter,
// and left with Esc. Modal dialogs are driven from a timer inside their modal loop; whatever dialog a drive
// leaves open is closed and fails the test, so that no test waits in a modal loop for ever.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "EditorFakes.h"
#include "KeyDriving.h"
#include "KeyboardWindowFixture.h"
#include "PanelStandIns.h"
#include "Screenshots.h"
#include "WindowDriving.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/LayerNames.h"
#include "editor/frame/Publisher.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/ScreenHSV.h"
#include "editor/dialogs/unitAboutUs.h"
#include "editor/dialogs/unitLayer1.h"
#include "editor/dialogs/unitSolidColors.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"

using namespace keys;

namespace {

// The fakes, but the dialogs this file drives are the program's own, opened as the program's services do.
class TRealDialogServices : public TFakeServices {
public:
    void RunAboutBox() override
    {
        TfrmAboutUs box(FShell, PublisherTexts(), ProgramFolder, QApplication::activeWindow());
        box.exec();
    }
    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override
    {
        TfrmSolidColors dialog(*this, QApplication::activeWindow());
        return dialog.showColorPalettes(page, picked, applyRefusal);
    }
    std::optional<std::string> RunEditLayer(const std::string& name) override
    {
        return RunEditLayerDialog(*this, name, QApplication::activeWindow());
    }

    std::string ProgramFolder;
};

bool Reaches(const std::vector<QWidget*>& reached, std::string_view name)
{
    for (const QWidget* widget : reached)
        if (widget->objectName().toStdString() == name) return true;
    return false;
}

// Down the export wizard's list of file types to PNG, from its top.
void ChoosePng(QTreeWidget& types)
{
    QTest::keyClick(&types, Qt::Key_End);
    QTest::keyClick(&types, Qt::Key_Home);
    for (int step = 0; step < 10; ++step) {
        const QList<QTreeWidgetItem*> chosen = types.selectedItems();
        if (!chosen.isEmpty() && chosen.front()->text(1).contains(QStringLiteral("PNG"), Qt::CaseInsensitive))
            return;
        QTest::keyClick(&types, Qt::Key_Down);
    }
}

// The window as it looks now, kept in the build folder for a person to look at.
void Shoot(QWidget& window, std::string_view name)
{
    static const std::filesystem::path folder = shots::FreshFolder("keyboard-tools");
    window.grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
}

// The PNG file's interlace method, from its header.
int PngInterlace(const std::filesystem::path& file)
{
    QFile png(QString::fromStdString(file.string()));
    if (!png.open(QIODevice::ReadOnly)) return -1;
    const QByteArray header = png.read(29);
    return header.size() == 29 ? header[28] : -1;
}

// The about box looks for its banner in the program's folder: here a folder of the test's own.
class KeyboardToolsWindowTest : public TKeyboardWindowFixture<TRealDialogServices> {
public:
    void SetUp() override
    {
        Services.ProgramFolder = (Home.Root() / "program").string();
        TKeyboardWindowFixture::SetUp();
    }
};

}  // namespace

TEST_F(KeyboardToolsWindowTest, TabReachesEveryGroupOfTheCanvasPage)
{
    QTabBar& tabs = *Pager().Tabs();
    tabs.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right);
    ASSERT_EQ(Pager().CurrentPage(), 2);

    std::set<std::string> bars;
    std::vector<std::string> names;
    QWidget* start = Focused();
    for (int step = 0; step < 400 && Focused() != nullptr; ++step) {
        QWidget* focused = Focused();
        names.push_back(NameOf(focused));
        for (QWidget* up = focused; up != nullptr; up = up->parentWidget())
            if (qobject_cast<TRibbonToolBar*>(up) != nullptr) bars.insert(up->objectName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
        if (Focused() == start) break;
    }
    std::string walked;
    for (const std::string& name : names) walked += name + " ";
    for (std::string_view bar : {frames::AdvToolBarNCCanvas, frames::AdvFormatCanvasTool, frames::AdvToolBar4})
        EXPECT_EQ(bars.count(std::string(bar)), 1u) << bar << " is not reached by Tab: " << walked;
}

TEST_F(KeyboardToolsWindowTest, ANumberTypedBeyondThePageInTheAlignmentBoxesStopsAtTheEdge)
{
    TdtpStarShape& star = PlaceStar();
    const TdtpPage* page = Window->FDocument().CurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NEAR(page->PageWidth(), 127, 0.5);
    auto& left = Named<QSpinBox>(ctl::spinAlLeft);
    ASSERT_TRUE(left.isVisible());
    left.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&left, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&left, QStringLiteral("140"));
    EXPECT_EQ(left.text(), QStringLiteral("140")) << "a digit was dropped";
    QTest::keyClick(&left, Qt::Key_Return);
    EXPECT_EQ(left.value(), 127);
    EXPECT_NEAR(star.DocLeft(), 127, 0.5) << "the shape is not at the page's right edge";

    // Within the page the number typed is the place.
    QTest::keyClick(&left, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&left, QStringLiteral("45"));
    QTest::keyClick(&left, Qt::Key_Return);
    EXPECT_NEAR(star.DocLeft(), 45, 0.5);
}

TEST_F(KeyboardToolsWindowTest, TheExportWizardIsWalkedByKeysDownToAWrittenFile)
{
    Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    std::string folder;
    auto& quick = Named<QToolButton>(frames::AdvShapeButton6);
    DriveModal([&] { QTest::mouseClick(&quick, Qt::LeftButton, {}, quick.rect().center()); },
               [&](QDialog& wizard) {
                   const auto stage = [&wizard](const char* name) {
                       return wizard.findChild<QWidget*>(QString::fromLatin1(name))->isVisible();
                   };
                   // The groups: the first control has the keys; Down chooses, Enter goes on.
                   ASSERT_TRUE(stage("pnlStage1"));
                   ASSERT_EQ(NameOf(Focused()), "cmblstGroup");
                   QTest::keyClick(Focused(), Qt::Key_End);
                   QTest::keyClick(Focused(), Qt::Key_Home);
                   Shoot(wizard, "export-groups");
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   ASSERT_TRUE(stage("pnlStage2")) << NameOf(Focused());

                   // The file types: Down to PNG.
                   auto* types = Focused() ? qobject_cast<QTreeWidget*>(Focused()) : nullptr;
                   ASSERT_NE(types, nullptr) << NameOf(Focused());
                   ChoosePng(*types);
                   QTest::keyClick(types, Qt::Key_Return);
                   ASSERT_TRUE(stage("pnlStage3"));

                   // The options: every control and button shows the keys' focus; Down chooses Interlaced.
                   Shoot(wizard, "export-options");
                   const std::vector<QWidget*> options = TabRound(wizard);
                   for (const char* name : {"chkTransparent", "btnNext", "btnCancel"})
                       EXPECT_TRUE(Reaches(options, name)) << name;
                   ASSERT_TRUE(TabTo("chkTransparent"));
                   QTest::keyClick(Focused(), Qt::Key_Tab);
                   auto* none = qobject_cast<QRadioButton*>(Focused());
                   ASSERT_NE(none, nullptr) << NameOf(Focused());
                   QTest::keyClick(none, Qt::Key_Down);
                   ASSERT_NE(Focused(), none);
                   EXPECT_TRUE(qobject_cast<QRadioButton*>(Focused())->isChecked());
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   ASSERT_TRUE(stage("pnlStage4"));

                   // The size: the custom width typed; the height follows.
                   Shoot(wizard, "export-size");
                   ASSERT_TRUE(TabTo("rbOriginalSize")) << NameOf(Focused());
                   QTest::keyClick(Focused(), Qt::Key_Down);
                   QTest::keyClick(Focused(), Qt::Key_Down);
                   ASSERT_EQ(NameOf(Focused()), "rbCustomeSize");
                   ASSERT_TRUE(TabTo("spinCustomeWidth"));
                   QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClicks(Focused(), QStringLiteral("300"));
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   ASSERT_TRUE(stage("pnlStage5"));

                   // The name, then Enter converts.
                   folder = wizard.findChild<QLineEdit*>(QStringLiteral("txtFileLocation"))->text().toStdString();
                   ASSERT_TRUE(TabTo("txtFileName"));
                   QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClicks(Focused(), QStringLiteral("bykeys"));
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   ASSERT_TRUE(stage("pnlStage6"));
                   ASSERT_NE(Focused(), nullptr);
                   QTest::keyClick(Focused(), Qt::Key_Return);
               });
    const std::filesystem::path written = std::filesystem::path(folder) / "bykeys.png";
    ASSERT_TRUE(std::filesystem::exists(written));
    const QImage picture(QString::fromStdString(written.string()));
    EXPECT_EQ(picture.width(), 300);
    EXPECT_EQ(PngInterlace(written), 1) << "Interlaced was not chosen";
}

// A wizard step that Enter brings shows where the keys are at once, with no Tab first; Next, the default
// button, looks different with the keys on it than with them elsewhere.
TEST_F(KeyboardToolsWindowTest, TheExportWizardShowsTheFocusOnAStepReachedByEnterAndOnNext)
{
    Pager().Tabs()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TabTo(frames::AdvShapeButton6, Qt::ShiftModifier)) << NameOf(Focused());
    DriveModal([] { QTest::keyClick(Focused(), Qt::Key_Space); },
               [&](QDialog& wizard) {
                   // Enter on the first group, then on PNG, brings the options: their first control shows
                   // the focus.
                   ASSERT_EQ(NameOf(Focused()), "cmblstGroup");
                   QTest::keyClick(Focused(), Qt::Key_End);
                   QTest::keyClick(Focused(), Qt::Key_Home);
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   auto* types = qobject_cast<QTreeWidget*>(Focused());
                   ASSERT_NE(types, nullptr) << NameOf(Focused());
                   ChoosePng(*types);
                   QTest::keyClick(types, Qt::Key_Return);
                   ASSERT_EQ(NameOf(Focused()), "chkTransparent");
                   Shoot(wizard, "export-options-by-enter");
                   EXPECT_TRUE(ShowsFocus(*Focused())) << "the step reached by Enter shows no focus";

                   // The box has the keys and Next is the default button; then Next has the keys.
                   auto& next = *wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
                   ASSERT_TRUE(next.isDefault());
                   const QImage withoutKeys = wizard.grab().toImage();
                   ASSERT_TRUE(TabTo("btnNext"));
                   ASSERT_TRUE(next.isDefault());
                   const QImage withKeys = wizard.grab().toImage();
                   Shoot(wizard, "export-next-with-keys");
                   // The frame is drawn in the selection's colour, which the button shows nowhere else.
                   const QRect button(next.mapTo(&wizard, QPoint(0, 0)), next.size());
                   const QRgb selection = next.palette().color(QPalette::Active, QPalette::Highlight).rgb();
                   int framed = 0;
                   int differing = 0;
                   for (int y = button.top(); y <= button.bottom(); ++y)
                       for (int x = button.left(); x <= button.right(); ++x) {
                           if (withKeys.pixel(x, y) != withoutKeys.pixel(x, y)) ++differing;
                           if (withKeys.pixel(x, y) == selection && withoutKeys.pixel(x, y) != selection)
                               ++framed;
                       }
                   EXPECT_GT(differing, 0) << "Next looks the same with the keys and without";
                   EXPECT_GE(framed, button.width()) << "Next shows no frame around its caption";
                   QTest::keyClick(Focused(), Qt::Key_Escape);
               });
}

// A person who goes through the wizard with the mouse sees no focus frames.
TEST_F(KeyboardToolsWindowTest, TheExportWizardWalkedWithTheMouseShowsNoFocusFrame)
{
    auto& quick = Named<QToolButton>(frames::AdvShapeButton6);
    DriveModal([&] { QTest::mouseClick(&quick, Qt::LeftButton, {}, quick.rect().center()); },
               [&](QDialog& wizard) {
                   // A click on the first row whose type holds the text, then on Next.
                   const auto choose = [&wizard](const char* list, const QString& type) {
                       auto* rows = wizard.findChild<QTreeWidget*>(QString::fromLatin1(list));
                       for (int row = 0; row < rows->topLevelItemCount(); ++row) {
                           if (!rows->topLevelItem(row)->text(1).contains(type, Qt::CaseInsensitive))
                               continue;
                           const QRect cell = rows->visualItemRect(rows->topLevelItem(row));
                           QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
                           break;
                       }
                       auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
                       QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
                   };
                   choose("cmblstGroup", QStringLiteral("Web"));
                   choose("cmblstFiletypes", QStringLiteral("PNG"));
                   ASSERT_EQ(NameOf(Focused()), "chkTransparent");
                   EXPECT_FALSE(ShowsFocus(*Focused()));
                   wizard.reject();
               });
}

TEST_F(KeyboardToolsWindowTest, EscClosesTheExportWizardAndWritesNothing)
{
    auto& quick = Named<QToolButton>(frames::AdvShapeButton6);
    bool closed = false;
    DriveModal([&] { QTest::mouseClick(&quick, Qt::LeftButton, {}, quick.rect().center()); },
               [&](QDialog& wizard) {
                   QTest::keyClick(Focused(), Qt::Key_Escape);
                   closed = !wizard.isVisible();
               });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(std::filesystem::exists(ProjectsFolder) && !std::filesystem::is_empty(ProjectsFolder));
}

TEST_F(KeyboardToolsWindowTest, TheAboutBoxIsUsedByKeys)
{
    const auto chooseAbout = [this] {
        QTimer::singleShot(0, [] {
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(menu, Qt::Key_Up);
                if (menu->activeAction() && menu->activeAction()->objectName().toStdString() ==
                                                cmd::AdvPreviewHelpMenuItem10)
                    break;
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        auto& helpMenu = Named<QMenu>(frames::AdvPreviewHelpMenu);
        for (QToolButton* button : Window->findChildren<QToolButton*>())
            if (button->menu() == &helpMenu) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    // Tab reaches the links and Ok; Enter on a link opens it; Esc closes the box.
    DriveModal(chooseAbout, [&](QDialog& about) {
        EXPECT_EQ(NameOf(Focused()), aboutus::btnOk);
        Shoot(about, "about");
        const std::vector<QWidget*> reached = TabRound(about);
        for (std::string_view name : {aboutus::lblCompanyURL, aboutus::lblSupportEmail, aboutus::lblHelpCenter,
                                      aboutus::btnOk})
            EXPECT_TRUE(Reaches(reached, name)) << name;
        ASSERT_TRUE(TabTo(aboutus::lblHelpCenter));
        QTest::keyClick(Focused(), Qt::Key_Return);
        EXPECT_EQ(Services.FShell.Opened, std::vector<std::string>{PublisherTexts().HelpCenterUrl});
        EXPECT_TRUE(about.isVisible());
        QTest::keyClick(Focused(), Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible());
    });
    // Enter on Ok closes it too.
    DriveModal(chooseAbout, [&](QDialog& about) {
        QTest::keyClick(Focused(), Qt::Key_Return);
        EXPECT_FALSE(about.isVisible());
    });
}

TEST_F(KeyboardToolsWindowTest, TheColourPalettesAreUsedByKeys)
{
    // A text, whose letters show the colour Apply gives.
    TdtpDocument& document = Window->FDocument();
    auto owned = std::make_unique<TdtpTextShape>();
    TdtpTextShape& text = *owned;
    document.AddShape(std::move(owned));
    text.SetDocBounds(10, 10, 60, 20);
    document.ToggleShapeSelection(&text);
    document.SetFocusedShape(&text);
    QApplication::processEvents();
    auto& palettesButton = Named<QAbstractButton>(ctl::AdvGlowButton32);
    const auto open = [&] { QTest::mouseClick(&palettesButton, Qt::LeftButton, {}, palettesButton.rect().center()); };

    // Esc leaves the shape alone.
    document.SetModified(false);
    DriveModal(open, [&](QDialog& palettes) {
        QTest::keyClick(Focused(), Qt::Key_Escape);
        EXPECT_FALSE(palettes.isVisible());
    });
    EXPECT_FALSE(document.Modified());

    // Down in the list brings the HSV page; End on its Red slider, then Apply, colours the shape.
    DriveModal(open, [&](QDialog& palettes) {
        ASSERT_TRUE(TabTo(palettes::ibarPreferences));
        auto* list = qobject_cast<QListWidget*>(Focused());
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        auto* hsv = palettes.findChild<QWidget*>(QString::fromLatin1(hsvpage::FormHSV));
        ASSERT_NE(hsv, nullptr);
        ASSERT_TRUE(hsv->isVisible()) << "Down did not bring the HSV page";
        Shoot(palettes, "palettes-hsv");
        const std::vector<QWidget*> reached = TabRound(palettes);
        for (std::string_view name : {palettes::ibarPreferences, palettes::btnApply, palettes::btnCancel,
                                      hsvpage::TrackBarRed, hsvpage::TrackBarHue})
            EXPECT_TRUE(Reaches(reached, name)) << name;
        ASSERT_TRUE(TabTo(hsvpage::TrackBarRed));
        QTest::keyClick(Focused(), Qt::Key_End);
        ASSERT_TRUE(TabTo(palettes::btnApply));
        QTest::keyClick(Focused(), Qt::Key_Space);
        EXPECT_FALSE(palettes.isVisible());
    });
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(text.GetFontColor(), Window->State().PickedColor);
}

TEST_F(KeyboardToolsWindowTest, F2OnTheLayersGridRenamesTheLayerByKeys)
{
    TdtpStarShape& star = PlaceStar();
    star.SetName("Star");
    auto& grid = Named<QTableWidget>(ctl::grdlayerOptions);
    grid.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&grid, Qt::Key_Home);
    ASSERT_GE(grid.currentRow(), 0);

    // Esc keeps the name.
    DriveModal([&] { QTest::keyClick(&grid, Qt::Key_F2); },
               [&](QDialog& dialog) {
                   EXPECT_EQ(NameOf(Focused()), layer1::txtlayer1);
                   QTest::keyClick(Focused(), Qt::Key_Escape);
                   EXPECT_FALSE(dialog.isVisible());
               });
    EXPECT_EQ(star.GetName(), "Star");

    // A name typed and Enter renames it.
    DriveModal([&] { QTest::keyClick(&grid, Qt::Key_F2); },
               [&](QDialog& dialog) {
                   Shoot(dialog, "layer-name");
                   const std::vector<QWidget*> reached = TabRound(dialog);
                   EXPECT_TRUE(Reaches(reached, layer1::txtlayer1));
                   EXPECT_TRUE(Reaches(reached, layer1::btnEdit1));
                   ASSERT_TRUE(TabTo(layer1::txtlayer1));
                   QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClicks(Focused(), QStringLiteral("Sun"));
                   QTest::keyClick(Focused(), Qt::Key_Return);
                   EXPECT_FALSE(dialog.isVisible());
               });
    EXPECT_EQ(star.GetName(), "Sun");
}
