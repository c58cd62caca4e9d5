#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

// The engine's units, set up once for the whole test program.
struct TEngineUnits {
    TEngineUnits()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
    }
};

// The same pixels, allowing nothing but the alpha byte.
int CountDifferences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

QImage EngineRendering(TdtpDocument& document, const QSize& deviceSize, double ratio)
{
    TBitmap32 bitmap(deviceSize.width(), deviceSize.height());
    document.PaintPage(bitmap, {0, 0, deviceSize.width(), deviceSize.height()}, ratio);
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_RGB32)
        .copy();
}

class DocumentViewWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<TDocumentFrame>(document);
        frame->resize(640, 480);
        frame->show();
        QApplication::processEvents();
        document.ZoomToPage();
        QApplication::processEvents();
    }
    void TearDown() override { frame.reset(); }

    TEngineUnits engineUnits;
    TdtpDocument document;
    std::unique_ptr<TDocumentFrame> frame;
};

// What the window shows is what the engine renders for the same client, scrolled or not, at the screen's
// pixel ratio (run once more below at QT_SCALE_FACTOR=2).
TEST_F(DocumentViewWidgetTest, AGrabOfTheViewEqualsTheEngineRendering)
{
    if (const char* expected = std::getenv("SC_EXPECT_PIXEL_RATIO")) {
        ASSERT_EQ(frame->View()->DevicePixelRatio(), std::atof(expected));
    }
    TDocumentView& view = *frame->View();
    const double ratio = view.DevicePixelRatio();
    const auto check = [&](const char* what) {
        QApplication::processEvents();
        const QImage grabbed = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage engine = EngineRendering(document, grabbed.size(), ratio);
        EXPECT_EQ(grabbed.size(), QSize(static_cast<int>(std::ceil(view.viewport()->width() * ratio)),
                                        static_cast<int>(std::ceil(view.viewport()->height() * ratio))))
            << what;
        EXPECT_EQ(CountDifferences(grabbed, engine), 0) << what;
    };
    check("fitted");
    document.SetZoomPercent(400);
    check("zoomed");
    // Scrolled by the bar: the pixels that moved and the strip rendered anew meet without a seam.
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_GT(document.ScrollY(), 0);
    EXPECT_GT(document.ScrollX(), 0);
    check("scrolled");
    int dx = -7, dy = 13;
    document.ScrollBy(dx, dy);
    check("scrolled by code");
}

TEST(DocumentViewScaleFactor, AGrabAtScaleFactorTwoEqualsTheEngineRendering)
{
    if (std::getenv("SC_EXPECT_PIXEL_RATIO")) GTEST_SKIP() << "already the child run";
    TEngineUnits engineUnits;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SC_EXPECT_PIXEL_RATIO"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=DocumentViewWidgetTest.AGrabOfTheViewEqualsTheEngineRendering")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(DocumentViewWidgetTest, RulersStartAtTheViewportsFirstPixel)
{
    TDocumentView& view = *frame->View();
    TRsRuler& top = *frame->RulerTop();
    // The page's left edge is 10 pixels into the viewport; the ruler shows 0 there.
    const int shift =
        view.viewport()->mapTo(frame.get(), QPoint(0, 0)).x() - top.mapTo(frame.get(), QPoint(0, 0)).x();
    const double zeroAt = -top.Offset() * top.ScreenDpm();
    EXPECT_NEAR(zeroAt, shift + 10, 1e-3);
    EXPECT_EQ(top.Units(), ruMilli);
    EXPECT_EQ(frame->RulerCorner()->Caption(), QStringLiteral("mm"));
    document.SetRulerUnits(ruCenti);
    EXPECT_EQ(frame->RulerCorner()->Caption(), QStringLiteral("cm"));
    // The document sends the offset in millimetres again after the unit change.
    EXPECT_NEAR(-top.Offset() * top.ScreenDpm(), shift + 10, 1e-3);
}

TEST(RulerWidgetTest, UnitsDirectionAndHairLine)
{
    TEngineUnits engineUnits;
    TRsRuler ruler;
    EXPECT_EQ(ruler.size(), QSize(200, 33));
    ruler.SetDirection(rdLeft);
    EXPECT_EQ(ruler.size(), QSize(33, 200));
    ruler.SetDirection(rdTop);
    ruler.SetUnits(ruMilli);
    ruler.SetOffset(25);
    ruler.SetUnits(ruCenti);
    EXPECT_DOUBLE_EQ(ruler.Offset(), 2.5);

    ruler.SetUnits(ruMilli);
    ruler.SetOffset(0);
    ruler.SetScreenDpm(5.905512);
    const QImage plain = ruler.grab().toImage();
    ruler.SetHairLine(true);
    ruler.SetHairLinePos(50);
    const QImage lined = ruler.grab().toImage();
    // The line is the one-pixel column before the position, inverted inside the band.
    const QRect strip = ruler.HairLineRect(50);
    EXPECT_EQ(strip.left(), 49);
    EXPECT_EQ(strip.width(), 1);
    const QPoint inside = strip.center();
    EXPECT_EQ(lined.pixel(inside) & 0xFFFFFF, ~plain.pixel(inside) & 0xFFFFFF);
    EXPECT_EQ(lined.pixel(60, inside.y()), plain.pixel(60, inside.y()));
    ruler.SetHairLinePos(-1);
    EXPECT_EQ(CountDifferences(ruler.grab().toImage(), plain), 0);

    TRsRulerCorner corner;
    const struct {
        TRulerUnit unit;
        const char* caption;
        const char* hint;
    } units[] = {{ruCenti, "cm", "centimeter"},
                 {ruMilli, "mm", "millimeter"},
                 {ruInch, "in", "inch"},
                 {ruPixel, "px", "pixel"},
                 {ruNone, "", ""}};
    for (const auto& u : units) {
        corner.SetUnits(u.unit);
        EXPECT_EQ(corner.Caption(), QString::fromLatin1(u.caption));
        EXPECT_EQ(corner.toolTip(), QString::fromLatin1(u.hint));
    }
}

}  // namespace

namespace {

// A shape whose drawing runs out of memory, as the drawing of a shape a hundred metres wide once did.
class TOutOfMemoryShape : public TdtpRectangleShape {
public:
    void PaintContent(TBitmap32&, const TdtpRenderInfo&) override { throw std::bad_alloc(); }
};

}  // namespace

// Memory running out while the page paints must not end the program (an exception leaving a paint event
// does): the view shows what it could, and the user is told once, however often it repaints.
TEST_F(DocumentViewWidgetTest, MemoryRunningOutWhilePaintingIsToldOnce)
{
    auto owned = std::make_unique<TOutOfMemoryShape>();
    TdtpShape* shape = owned.get();
    document.AddShape(std::move(owned));
    shape->SetDocBounds(10, 10, 40, 40);
    std::vector<std::string> messages;
    document.OnShowMessage = [&messages](TdtpDocument*, const std::string& text) {
        messages.push_back(text);
    };
    for (int i = 0; i < 3; ++i) {
        document.Repaint();
        frame->View()->viewport()->repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(messages, std::vector<std::string>{"There is not enough memory to show this page in full."});
}
