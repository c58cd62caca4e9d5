// Frames on shapes a hundred metres wide, opened through the real main window: the frame runs on the part of
// the cache that can be seen, and every cache, kept or drawn for one paint only, stays within the document's
// budget. Before, one such shape cost 2 GB and 20 s.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../PeakMemory.h"
#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

constexpr float kSide = 100000;  // 100 m

// A project of one 100 mm page holding `count` turned 100 m ellipses, each with a frame and, when
// shaded, a shadow and a blur before it.
std::string WriteProject(const fs::path& folder, int count, bool shaded)
{
    TdtpDocument document;
    document.NewDocument();
    document.SetDefaultPageWidth(100);
    document.SetDefaultPageHeight(100);
    TdtpPage& page = *document.CurrentPage();
    for (int i = 0; i < count; ++i) {
        auto shape = std::make_unique<TdtpEllipseShape>();
        shape->SetFillColor(RGB(40 + 12 * i, 160, 200 - 10 * i));
        if (shaded) {
            shape->AddEffect(std::make_unique<TdtpShadowEffect>());
            shape->AddEffect(std::make_unique<TdtpBlurEffect>());
        }
        shape->AddEffect(std::make_unique<TdtpFrameEffect>());
        TdtpShape* raw = shape.get();
        page.AddShape(std::move(shape));
        // Each centred on the page's middle.
        raw->SetDocBoundsAngle(50 - kSide / 2, 50 - kSide * 0.3f, kSide, kSide * 0.6f, 30.0f + 3 * i);
    }
    const fs::path file = folder / (std::to_string(count) + "-framed.mkw");
    document.SaveToFile(file.string());
    return file.string();
}

struct TCase {
    const char* Name;
    int Count;
    bool Shaded;
};

class HostileFramesWindowTest : public ::testing::TestWithParam<TCase> {};

TEST_P(HostileFramesWindowTest, OpensAndShowsWithinTheBudget)
{
    TestApplication();
    InitializeUnits();
    TTestHome home;
    const std::string file = WriteProject(home.Root(), GetParam().Count, GetParam().Shaded);

    peak_memory::ResetPeak();
    const int64_t before = peak_memory::PeakResidentKiB();
    TFakeServices services;
    TfrmMain window(services, {file});
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TDocumentView& view = *window.DocumentFrame()->View();
    const QImage shown = view.PagePixels();
    TdtpDocument& document = window.FDocument();
    // Closer: a part of the page at four times the zoom.
    document.SetZoomPercent(document.ZoomPercent() * 4);
    const QImage closer = view.PagePixels();
    const int64_t grown = peak_memory::PeakResidentKiB() - before;

    TdtpPage& page = *document.CurrentPage();
    ASSERT_EQ(page.ShapeCount(), GetParam().Count);
    int64_t cached = 0;
    for (int i = 0; i < page.ShapeCount(); ++i)
        if (const TBitmap32* cache = page.GetShape(i)->RenderCache()) cached += cache->PixelCount();
    EXPECT_LE(cached, document.CacheBudget()->Limit());
    EXPECT_EQ(cached, document.CacheBudget()->Used());
    EXPECT_LT(grown, 512 * 1024) << "the peak grew by " << grown << " KiB";
    // The ellipses and their frames cover the page: it is not left white.
    ASSERT_FALSE(shown.isNull());
    const QPoint middle(shown.width() / 2, shown.height() / 2);
    EXPECT_NE(shown.pixel(middle), qRgb(255, 255, 255));
    EXPECT_FALSE(closer.isNull());
}

INSTANTIATE_TEST_SUITE_P(Projects, HostileFramesWindowTest,
                         ::testing::Values(TCase{"OneFramedEllipse", 1, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
