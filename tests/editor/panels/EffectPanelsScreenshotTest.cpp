// Each effect on a red 40 mm square on a virtual display, set through the ribbon's own edits and buttons and
// kept with Apply: the screen is shot with ImageMagick's import after each, and Pillow, not this program,
// judges the pixels against the plain square: a shadow darker beside it, the frame's colour around it, a
// soft blurred edge, the emboss grey, the hue, brightness and sepia colours, and a star mask that leaves the
// square's corners white. The pictures stay under the build folder (tests/effect-panel-shots).

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../Screenshots.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

using N = std::string_view;

constexpr const char* kFolderVariable = "SC_EFFECT_PANEL_SHOTS";

// One effect set through the window, and what Pillow is to find.
struct TShot {
    const char* Name;
    std::function<void(TfrmMain&)> Drive;
};

template <class T>
T& Control(TfrmMain& window, N name)
{
    T* found = Find<T>(window, name);
    if (found == nullptr) throw std::logic_error("no control " + std::string(name));
    return *found;
}

void Enter(TfrmMain& window, N edit, const char* text)
{
    auto& box = Control<QLineEdit>(window, edit);
    box.clear();
    QTest::keyClicks(&box, QString::fromLatin1(text));
    QTest::keyClick(&box, Qt::Key_Return);
}

void Click(TfrmMain& window, N button)
{
    QTest::mouseClick(&Control<QToolButton>(window, button), Qt::LeftButton);
}

void Choose(TfrmMain& window, N menuItem)
{
    Control<QAction>(window, menuItem).trigger();
}

// The checks, by name: argv is plain.png, effect.png, the view's rectangle in the plain picture, the check's
// name and the view's rectangle in the effect's picture (the ribbon above it may have grown a scroll bar). The square is
// where the plain picture is pure red; mm is the square's side in pixels over 40.
constexpr const char* kCheck = R"(
import sys
from PIL import Image
def view(rect):
    left, top, right, bottom = (int(v) for v in rect.split())
    return (left, top, right + 1, bottom + 1)
plain = Image.open(sys.argv[1]).convert('RGB').crop(view(sys.argv[3]))
shot = Image.open(sys.argv[2]).convert('RGB').crop(view(sys.argv[5]))
mask = Image.new('L', plain.size)
mask.putdata([255 if p == (255, 0, 0) else 0 for p in plain.getdata()])
box = mask.getbbox()
if box is None:
    print('no red square'); sys.exit(2)
l, t, r, b = box[0], box[1], box[2] - 1, box[3] - 1
mm = (r - l + 1) / 40.0
cx, cy = (l + r) // 2, (t + b) // 2
check = sys.argv[4]
def at(image, x, y): return image.getpixel((int(x), int(y)))
def near(p, q, tol=4): return all(abs(a - c) <= tol for a, c in zip(p, q))
def light(p): return sum(p) / 3.0
print('square', l, t, r, b, 'mm', mm, 'centre', at(shot, cx, cy))
ok = False
if check == 'shadow':
    # Beside the square to the right, where only the shadow falls (it is moved 5 mm right and down).
    x, y = r + 2.5 * mm, cy + 2.5 * mm
    print('beside', at(plain, x, y), at(shot, x, y))
    ok = light(at(plain, x, y)) > 240 and light(at(shot, x, y)) < light(at(plain, x, y)) - 60 \
        and near(at(shot, cx, cy), (255, 0, 0))
elif check == 'frame':
    # Walking out from the middle of each side, the frame's blue comes within 6 mm.
    def blue_out(dx, dy, x, y):
        return any(p[2] > 200 and p[0] < 60 and p[1] < 60
                   for p in (at(shot, x + dx * i, y + dy * i) for i in range(1, int(6 * mm))))
    sides = [blue_out(-1, 0, l, cy), blue_out(1, 0, r, cy), blue_out(0, -1, cx, t), blue_out(0, 1, cx, b)]
    print('blue beyond the sides', sides)
    ok = all(sides)
elif check == 'blur':
    outside, inside = at(shot, l - 1.5 * mm, cy), at(shot, l + 1.5 * mm, cy)
    print('outside', outside, 'inside', inside)
    ok = light(outside) < 250 and outside[0] > outside[1] + 20 and inside != (255, 0, 0) and inside[1] > 20
elif check.startswith('centre'):
    want = tuple(int(v) for v in check.split(':')[1].split(','))
    ok = near(at(shot, cx, cy), want)
elif check == 'star':
    inset = 1.5 * mm
    corners = [at(shot, x, y) for x in (l + inset, r - inset) for y in (t + inset, b - inset)]
    print('corners', corners)
    ok = all(light(p) > 250 for p in corners) and near(at(shot, cx, cy), (255, 0, 0))
sys.exit(0 if ok else 1)
)";

struct TCheck {
    const char* Shot;
    const char* Check;
};
constexpr TCheck kChecks[] = {{"shadow", "shadow"},
                              {"frame", "frame"},
                              {"blur", "blur"},
                              {"emboss", "centre:127,127,127"},
                              {"hue", "centre:0,255,255"},
                              {"brightness", "centre:255,100,100"},
                              {"sepia", "centre:160,110,60"},
                              {"star-mask", "star"}};

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(EffectPanelsShots, DISABLED_EachEffectOnARedSquare)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by EachEffectAsPillowSeesIt";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    const fs::path dir(folder);
    TdtpDocument& document = window.FDocument();

    const auto redSquare = [&] {
        auto square = std::make_unique<TdtpRectangleShape>();
        TdtpRectangleShape* placed = square.get();
        document.AddShape(std::move(square));
        placed->SetDocBounds(40, 40, 40, 40);
        placed->SetUseOutline(false);
        placed->SetFillColor(RGB(255, 0, 0));
        BuildEffectStack(window.Context(), placed);
        return placed;
    };
    const auto settle = [&] {
        document.ClearSelection();
        window.Controller().FDocumentSelectionChanged();
        QTest::qWait(700);
    };

    TdtpRectangleShape* square = redSquare();
    settle();
    ASSERT_TRUE(shots::ShootScreen(dir / "plain.png"));
    std::ofstream(dir / "view.txt") << shots::ScreenRect(*window.centralWidget()) << '\n';

    const TShot steps[] = {
        {"shadow",
         [](TfrmMain& w) {
             Choose(w, ctl::aaa1);
             Enter(w, ctl::txtEffectShadowSOpacity, "255");
             Enter(w, ctl::txtEffectShadowBlurRad, "1");
             Enter(w, ctl::txtEffectShadowVposition, "5");
             Enter(w, ctl::txtEffectShadowHposition, "5");
             Click(w, ctl::AdvGbEShadowApply);
         }},
        {"frame",
         [](TfrmMain& w) {
             Choose(w, ctl::aaxxx1);
             w.Context().Frames.SetValue(ctl::CcbFrameColor, QVariant::fromValue<uint>(0x0000FFu));
             Enter(w, ctl::txtFrameWidthBox, "3");
             Click(w, ctl::AdvGBEFrameApply);
         }},
        {"blur",
         [](TfrmMain& w) {
             Choose(w, ctl::Blur2);
             w.Context().Frames.SetValue(ctl::CcbBlurColor, QVariant::fromValue<uint>(0xFF0000u));
             Enter(w, ctl::txtEffectBlurRadious, "1000");
             Click(w, ctl::AdvGbEBlurApply);
         }},
        {"emboss",
         [](TfrmMain& w) {
             Choose(w, ctl::Emboss1);
             Enter(w, ctl::txtEffectEmbossHeight, "50");
             Click(w, ctl::AdvGbEmbossApply);
         }},
        {"hue",
         [](TfrmMain& w) {
             Enter(w, ctl::txtHueValue, "500");
             Click(w, ctl::AdvGbHULApply);
         }},
        {"brightness",
         [](TfrmMain& w) {
             Enter(w, ctl::txtbrightnessValue, "500");
             Click(w, ctl::AdvGbBrigthApply);
         }},
        {"sepia",
         [](TfrmMain& w) {
             Choose(w, ctl::Sepia1);
             Enter(w, ctl::txtSepiaWidth, "50");
             Click(w, ctl::btnSepiaApply);
         }},
        {"star-mask",
         [](TfrmMain& w) {
             Choose(w, ctl::PolygonMask1);
             Click(w, ctl::btnStarMask);
         }},
    };
    for (const TShot& step : steps) {
        SCOPED_TRACE(step.Name);
        // A fresh square for each effect, selected as the user selects it.
        document.ClearSelection();
        square->SetSelected(true);
        document.DeleteSelection();
        square = redSquare();
        square->SetSelected(true);
        document.SetFocusedShape(square);
        window.Controller().FDocumentSelectionChanged();
        step.Drive(window);
        settle();
        ASSERT_TRUE(shots::ShootScreen(dir / (std::string(step.Name) + ".png")));
        std::ofstream(dir / (std::string(step.Name) + ".view.txt")) << shots::ScreenRect(*window.centralWidget())
                                                                    << '\n';
    }
    // For a person to look at: the colour page with the shadow bar and the chooser.
    window.Context().Frames.SetValue(frames::AdvToolBarPager, 1);
    Choose(window, ctl::aaa1);
    QTest::qWait(500);
    ASSERT_TRUE(shots::ShootScreen(dir / "color-page.png"));
    // And the two adjustment bars at the widths the colour page gives them.
    TMainFrames& frames = window.Context().Frames;
    frames.ShowFrame(frames::AdvToolBarShadowTool, false);
    frames.ShowFrame(frames::AdvToolBarSolid2, false);
    frames.Apply({.Name = std::string(frames::AdvToolBarHSlight), .Visible = true, .Width = 490});
    frames.Apply({.Name = std::string(frames::AdvToolBarBrightness), .Visible = true, .Width = 455});
    QTest::qWait(500);
    ASSERT_TRUE(shots::ShootScreen(dir / "adjustment-bars.png"));
}

TEST(EffectPanelsScreenshots, EachEffectAsPillowSeesIt)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("effect-panel-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable,
                                              "EffectPanelsShots.DISABLED_EachEffectOnARedSquare"))
        << "see " << (dir / "run.log");
    std::ifstream rect(dir / "view.txt");
    std::string view;
    ASSERT_TRUE(std::getline(rect, view));
    const std::string plain = (dir / "plain.png").string();
    for (const TCheck& check : kChecks) {
        const std::string shot = (dir / (std::string(check.Shot) + ".png")).string();
        std::ifstream shotRect(dir / (std::string(check.Shot) + ".view.txt"));
        std::string shotView;
        ASSERT_TRUE(std::getline(shotRect, shotView)) << check.Shot;
        EXPECT_EQ(shots::RunPython(dir, std::string(check.Shot) + ".py", kCheck,
                                   {plain, shot, view, check.Check, shotView}),
                  0)
            << check.Shot << ": see " << (dir / (std::string(check.Shot) + ".py.log"));
    }
}
