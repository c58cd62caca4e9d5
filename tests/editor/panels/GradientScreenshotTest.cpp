// A red-to-blue horizontal gradient applied to a rectangle through the gradient bar, on a virtual display:
// xvfb-run runs this test program again (the hidden case below), which shows the main window as the program
// does, picks the two colours on the bar's own buttons, presses Apply and shoots the screen with
// ImageMagick's import. Pillow, not this program, then reads the pixels: the left of the rectangle's inside
// is red and its right blue, within 8 levels, and the bar's swatch runs the same way. The picture stays
// under the build folder (tests/gradient-shots) for a person to look at. Needs xvfb-run, import and
// python3-pil; skips only where one is absent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../PanelStandIns.h"
#include "../Screenshots.h"
#include "editor/commands/ColorFill.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/panels/ColorButton.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentView.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_GRADIENT_SHOTS";

std::string Px(const QWidget& widget, QPointF local)
{
    const qreal scale = widget.devicePixelRatioF();
    const QPointF at = widget.mapToGlobal(local);
    return std::to_string(qRound(at.x() * scale)) + ' ' + std::to_string(qRound(at.y() * scale));
}

// Arguments: the picture; a point inside the rectangle; the rectangle's width and its render margins left and
// right (mm): the gradient runs over the shape's whole render cache, margins included; then the swatch's left
// and right sample points (x y). Along the rectangle's row the script finds where the fill (no green in it)
// begins and ends, and samples 1.5% in from either end. Each sample is the mean of its 3 x 3 neighbourhood
// and must lie within 8 levels of what a red-to-blue ramp over the cache gives there; the swatch, which has
// no margins, must be red at its left and blue at its right within 8 levels. Exits 0 when all hold.
constexpr const char* kCheckGradient = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
x0, y0 = (int(v) for v in sys.argv[2:4])
width, margin_left, margin_right = (float(v) for v in sys.argv[4:7])
sx1, sy1, sx2, sy2 = (int(v) for v in sys.argv[7:11])
def fill(x):
    return image.getpixel((x, y0))[1] < 60
left = right = x0
while left > 0 and fill(left - 1):
    left -= 1
while right < image.width - 1 and fill(right + 1):
    right += 1
per_mm = (right - left + 1) / width
def ramp(x):
    t = (x - left + margin_left * per_mm) / ((width + margin_left + margin_right) * per_mm)
    return (255 * (1 - t), 0, 255 * t)
inset = max(3, round((right - left) * 0.015))
print('rectangle row', y0, 'from', left, 'to', right)
def mean(x, y):
    box = list(image.crop((x - 1, y - 1, x + 2, y + 2)).getdata())
    return tuple(sum(p[i] for p in box) / len(box) for i in range(3))
def near(colour, wanted):
    return all(abs(c - w) <= 8 for c, w in zip(colour, wanted))
failed = right - left < 100
for name, (x, y), wanted in [('rectangle left', (left + inset, y0), ramp(left + inset)),
                             ('rectangle right', (right - inset, y0), ramp(right - inset)),
                             ('swatch left', (sx1, sy1), (255, 0, 0)), ('swatch right', (sx2, sy2), (0, 0, 255))]:
    colour = mean(x, y)
    print(name, (x, y), colour, 'wanted', wanted)
    failed = failed or not near(colour, wanted)
sys.exit(1 if failed else 0)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(GradientShots, DISABLED_ApplyRedToBlue)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by RedToBlueOnTheRectangleAndTheSwatch";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;

    TdtpDocument& document = window.FDocument();
    auto rectangle = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape* placed = rectangle.get();
    GiveEffectStack(*placed);
    document.AddShape(std::move(rectangle));
    placed->SetDocBounds(20, 30, 80, 40);
    placed->SetUseOutline(false);
    placed->SetSelected(true);
    document.SetFocusedShape(placed);
    document.DoSelectionChanged();
    QTest::qWait(300);

    const auto button = [&window](std::string_view name) {
        return window.findChild<TColorButton*>(
            QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    };
    ASSERT_TRUE(button(ctl::CcbGradientColor1) && button(ctl::CcbGradientColor2));
    emit button(ctl::CcbGradientColor1)->ColorPicked(QColor(255, 0, 0));
    emit button(ctl::CcbGradientColor2)->ColorPicked(QColor(0, 0, 255));
    auto* apply = window.findChild<QAbstractButton*>(QString::fromLatin1(ctl::AdvGbGradientApply.data()));
    ASSERT_TRUE(apply);
    apply->click();
    // The colour page with the gradient bar, as its menu item shows it.
    TEditorContext& ctx = window.Controller().Context();
    ctx.Frames.SetValue(frames::AdvToolBarPager, 1);
    ColorMenuGradientClick(ctx);
    QTest::qWait(800);

    TDocumentView* view = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<TDocumentView*>(child)) view = found;
    auto* swatch = window.findChild<QWidget*>(QString::fromLatin1(ctl::GradientTextpatten.data()));
    ASSERT_TRUE(view && swatch);
    ASSERT_TRUE(swatch->isVisible()) << "the gradient bar is not shown";
    const std::string dir(folder);
    ASSERT_TRUE(shots::ShootScreen(fs::path(dir) / "screen.png"));
    const auto doc = [&document](float x, float y) {
        const TFloatPoint p = document.DocToClient({x, y});
        return QPointF(p.X, p.Y);
    };
    // A point of the rectangle a quarter down, clear of the handles; 3 pixels in from the swatch's ends.
    std::ofstream(dir + "/points.txt")
        << Px(*view, doc(60, 40)) << ' ' << placed->DocWidth() << ' ' << placed->RenderMarginLeft() << ' '
        << placed->RenderMarginRight() << ' ' << Px(*swatch, QPointF(3, swatch->height() / 2.0)) << ' '
        << Px(*swatch, QPointF(swatch->width() - 4, swatch->height() / 2.0)) << '\n';
}

TEST(GradientScreenshots, RedToBlueOnTheRectangleAndTheSwatch)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("gradient-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "GradientShots.DISABLED_ApplyRedToBlue"))
        << "see " << (dir / "run.log");

    std::ifstream pointsFile(dir / "points.txt");
    std::vector<std::string> arguments{(dir / "screen.png").string()};
    for (std::string value; pointsFile >> value;) arguments.push_back(value);
    ASSERT_EQ(arguments.size(), 10u) << "see " << (dir / "points.txt");
    EXPECT_EQ(shots::RunPython(dir, "check_gradient.py", kCheckGradient, arguments), 0)
        << "see " << (dir / "check_gradient.py.log");
}
