// The Histogram window offscreen: its form, the series it fills from a shape, the boxes that hide and show
// them, the Auto-Levels box on the shape, and its keys. The main window's Object Tools button opens it for
// the focused shape.

#include <gtest/gtest.h>

#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/Histogram.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/dialogs/unitHistogram.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

namespace h = histogram;

// Looks up the chart view by name, then compares each series' object name with the given name. The
// string view is converted by pointer and length, so it needs no terminating null. A series that
// is not an area series comes back as nullptr from the cast. A missing chart view returns nullptr
// without a failure of its own, while a missing series name records a non-fatal failure.
QAreaSeries* Series(const TfmHistogram& window, std::string_view name)
{
    auto* view = Find<QChartView>(window, h::chtHistogram);
    if (!view) return nullptr;
    for (QAbstractSeries* series : view->chart()->series())
        if (series->objectName() == QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
            return qobject_cast<QAreaSeries*>(series);
    ADD_FAILURE() << "no series " << name;
    return nullptr;
}

// The bar of value v as the series draws it: the height of its outline across the value's cell.
double Bar(const TfmHistogram& window, std::string_view name, int v)
{
    // The outline holds two points per value 0..255, so a filled chart has exactly 512; any other
    // count, such as the empty outline of a shape with no rendering, gives -1 so the caller's
    // expectation fails.
    const QList<QPointF> points = Series(window, name)->upperSeries()->points();
    if (points.size() != 512) return -1;
    // Value v owns points 2v and 2v+1. For v = 255 these are points 510 and 511, at x 254.5 and
    // 255.5.
    const QPointF left = points[2 * v], right = points[2 * v + 1];
    // The checks below hold each cell to a flat step one unit wide, centred on its value, so the
    // left point's height is the bar's height.
    EXPECT_DOUBLE_EQ(left.x(), v - 0.5);
    EXPECT_DOUBLE_EQ(right.x(), v + 0.5);
    EXPECT_DOUBLE_EQ(left.y(), right.y());
    return left.y();
}

// Each test gets its own document, editor state, fake services and fake frames, bundled into one
// context for the command code.
class HistogramDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        Document.NewDocument();
    }
    // Adds a borderless red rectangle that the document owns, sized at (5, 5) with the given width
    // and height in document units, and builds its effect stack.
    TdtpRectangleShape* RedRectangle(float width, float height)
    {
        auto owned = std::make_unique<TdtpRectangleShape>();
        TdtpRectangleShape* shape = owned.get();
        Document.AddShape(std::move(owned));
        shape->SetDocBounds(5, 5, width, height);
        shape->SetFillColor(clRed);
        shape->SetUseOutline(false);
        BuildEffectStack(Ctx, shape);
        // Clearing the undo list after setup lets a test count only the undo steps its own actions
        // make, as the Auto-Levels test does when it expects exactly one.
        Document.ClearUndo();
        return shape;
    }

    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    // Declared after the four members it is built from, so they are already constructed when it
    // binds to them.
    TEditorContext Ctx{Document, State, Services, Frames};
};

}  // namespace

TEST_F(HistogramDialogTest, IsTheFixedWindowWithFourOverlaidSeriesAndItsBoxes)
{
    // Checks only the form: no shape has been given to this window.
    TfmHistogram window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Histogram"));
    EXPECT_EQ(window.size(), QSize(463, 320));
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(Find<QPushButton>(window, h::btnOk)->text(), QStringLiteral("&Ok"));
    struct TBox {
        std::string_view Name;
        const char* Caption;
        bool Ticked;
    };
    // The four colour boxes start ticked and Auto-Levels starts unticked.
    for (const TBox& box : {TBox{h::chbGrayScale, "Gray&scale", true}, TBox{h::chbRed, "&Red", true},
                            TBox{h::chbGreen, "&Green", true}, TBox{h::chbBlue, "&Blue", true},
                            TBox{h::chbAutoLevels, "&Auto-Levels", false}}) {
        auto* check = Find<QCheckBox>(window, box.Name);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), QString::fromUtf8(box.Caption)) << box.Name;
        EXPECT_EQ(check->isChecked(), box.Ticked) << box.Name;
    }

    QChart* chart = Find<QChartView>(window, h::chtHistogram)->chart();
    EXPECT_FALSE(chart->legend()->isVisible());
    EXPECT_TRUE(chart->title().isEmpty());
    EXPECT_FALSE(chart->axes(Qt::Vertical).front()->isVisible());
    EXPECT_TRUE(chart->axes(Qt::Horizontal).front()->isVisible());
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_EQ(series.size(), 4);
    // The order the chart lists its series in is fixed: gray, blue, green, red, each in its own
    // colour.
    const std::pair<std::string_view, QColor> expected[] = {{h::srGray, Qt::black},
                                                            {h::srBlue, QColor(0, 0, 255)},
                                                            {h::srGreen, QColor(0, 255, 0)},
                                                            {h::srRed, QColor(255, 0, 0)}};
    for (int i = 0; i < 4; ++i) {
        auto* area = qobject_cast<QAreaSeries*>(series[i]);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->objectName().toStdString(), expected[i].first);
        EXPECT_EQ(area->color(), expected[i].second) << expected[i].first;
        EXPECT_FALSE(area->pointLabelsVisible());
        // With no lower series, each area fills from its outline down to the axis.
        EXPECT_EQ(area->lowerSeries(), nullptr) << "bars stand on the axis";
    }
}

TEST_F(HistogramDialogTest, ShowsTheCountsOfTheShapeAsBarsAndEachBoxHidesAndShowsItsSeries)
{
    // A 10 x 10 rectangle renders to 196 pixels: the 100 of the shape plus the 96 of its border.
    TdtpRectangleShape* shape = RedRectangle(10, 10);
    TfmHistogram window;
    window.showHistogram(*shape);
    // 100 red pixels inside a border of 96 transparent ones.
    EXPECT_EQ(Bar(window, h::srRed, 255), 100);
    // Red is 0 only on the border, while green and blue are 0 on all 196 pixels.
    EXPECT_EQ(Bar(window, h::srRed, 0), 96);
    EXPECT_EQ(Bar(window, h::srGreen, 0), 196);
    EXPECT_EQ(Bar(window, h::srBlue, 0), 196);
    EXPECT_EQ(Bar(window, h::srGray, 255), 23);
    EXPECT_EQ(Bar(window, h::srGray, 128), 0);
    auto* axis = qobject_cast<QValueAxis*>(
        Find<QChartView>(window, h::chtHistogram)->chart()->axes(Qt::Vertical).front());
    // The vertical axis ends at the largest count, here the 196 of green and blue at 0.
    EXPECT_EQ(axis->max(), 196) << "the tallest bar reaches the top";

    // Mouse clicks need the window on screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::pair<std::string_view, std::string_view> boxes[] = {{h::chbGrayScale, h::srGray},
                                                                   {h::chbRed, h::srRed},
                                                                   {h::chbGreen, h::srGreen},
                                                                   {h::chbBlue, h::srBlue}};
    for (const auto& [boxName, seriesName] : boxes) {
        auto* box = Find<QCheckBox>(window, boxName);
        QAreaSeries* series = Series(window, seriesName);
        // Clicks at x = 6, level with the box's vertical middle, so the click lands near the start
        // of the box rather than on its caption.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_FALSE(series->isVisible()) << boxName;
        // Only the clicked box's series hides; the other three stay visible.
        for (const auto& [other, otherSeries] : boxes) {
            if (other != boxName) {
                EXPECT_TRUE(Series(window, otherSeries)->isVisible()) << other;
            }
        }
        // A second click ticks the box again and brings its series back, so every box starts the
        // next round ticked.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_TRUE(series->isVisible()) << boxName;
    }

    // A shape under half a millimetre gives no rendering: the bars go.
    shape->SetDocBounds(5, 5, 0.3f, 10);
    window.showHistogram(*shape);
    EXPECT_TRUE(Series(window, h::srRed)->upperSeries()->points().isEmpty());
}

TEST_F(HistogramDialogTest, TheAutoLevelsBoxPutsTheEffectOnTheShapeAndTakesItAway)
{
    TdtpRectangleShape* shape = RedRectangle(30, 20);
    // The shape is focused as well as passed to the window before Auto-Levels is tried.
    Document.SetFocusedShape(shape);
    TfmHistogram window;
    window.showHistogram(*shape);
    const double redBefore = Bar(window, h::srRed, 255);
    auto* box = Find<QCheckBox>(window, h::chbAutoLevels);
    // The box is enabled because the rectangle has an effect stack.
    ASSERT_TRUE(box->isEnabled());

    box->click();
    EXPECT_TRUE(box->isChecked());
    // The new effect sits right after the fixed effects, at index kFixedEffectCount. It is the
    // same object the window's histogram model holds as its Auto-Levels effect, and adding it made
    // one undo step and marked the document modified.
    ASSERT_EQ(shape->EffectCount(), kFixedEffectCount + 1);
    auto* effect = dynamic_cast<TdtpBrightContrEffect*>(shape->GetEffect(kFixedEffectCount));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect, window.Histogram().AutoLevelsEffect());
    EXPECT_EQ(Document.UndoCount(), 1);
    EXPECT_TRUE(Document.Modified());

    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount);
    // Comparing with the bar taken before the first tick shows the chart is filled again after the
    // effect goes.
    EXPECT_EQ(Bar(window, h::srRed, 255), redBefore) << "the charts show the shape without it again";

    // Ticked and closed, the effect stays; one Undo takes it away.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Ticks the box a third time, then closes the window with Return.
    box->click();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount + 1);
    Document.Undo();
    EXPECT_EQ(shape->EffectCount(), kFixedEffectCount);

    // A shape without effects cannot take it.
    auto plain = std::make_unique<TdtpShape>();
    plain->SetDocBounds(0, 0, 10, 10);
    TfmHistogram other;
    other.showHistogram(*plain);
    EXPECT_FALSE(Find<QCheckBox>(other, h::chbAutoLevels)->isEnabled());
}

TEST_F(HistogramDialogTest, EscAndEnterCloseIt)
{
    TdtpRectangleShape* shape = RedRectangle(10, 10);
    // A fresh window per key, so each one is open and shown when its key arrives.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        TfmHistogram window;
        window.showHistogram(*shape);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keys reach the window also while a box has the focus.
        Find<QCheckBox>(window, h::chbRed)->setFocus();
        QTest::keyClick(&window, key);
        EXPECT_FALSE(window.isVisible()) << key;
        // Escape rejects; Return and Enter both accept.
        EXPECT_EQ(window.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_TRUE(Find<QCheckBox>(window, h::chbRed)->isChecked()) << "the key did not toggle a box";
    }
}

// The Object Tools bar of the ribbon carries the command's button; it opens the window for the focused shape.
TEST(HistogramOfTheWindow, TheObjectToolsButtonOpensItForTheFocusedShape)
{
    // Not a fixture test, so it sets up the application, a test home and the units itself before
    // the main window is built.
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    auto* action = Find<QAction>(window, cmd::mnuHistogram);
    ASSERT_NE(action, nullptr);
    auto* bar = Find<QWidget>(window, frames::AdvFormatObject);
    ASSERT_NE(bar, nullptr);
    QToolButton* button = nullptr;
    // If several buttons carry the action, the last one found is kept.
    for (QToolButton* candidate : bar->findChildren<QToolButton*>())
        if (candidate->defaultAction() == action) button = candidate;
    ASSERT_NE(button, nullptr);

    TdtpDocument& document = window.FDocument();
    // With nothing focused the command asks the services for no histogram.
    document.SetFocusedShape(nullptr);
    button->click();
    EXPECT_TRUE(services.HistogramShapes.empty());

    auto owned = std::make_unique<TdtpRectangleShape>();
    TdtpShape* shape = owned.get();
    document.AddShape(std::move(owned));
    shape->SetDocBounds(5, 5, 10, 10);
    document.SetFocusedShape(shape);
    button->click();
    // With a shape focused, exactly one request is recorded, for that shape.
    EXPECT_EQ(services.HistogramShapes, std::vector<TdtpShape*>{shape});
}
