// The start page on a virtual display after its first activation filled an empty content folder from s3rver
// on loopback: in an ImageMagick `import` screenshot Pillow must find the 814 x 601 page, a red caption (an
// item not yet downloaded) and the thumbnails' own colour, stretched to 80 x 60. xvfb-run runs this test
// program again (the hidden case); the picture stays under the build folder (tests/homepage-shots).

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EditorTestApp.h"
#include "Screenshots.h"
#include "content/ContentStore.h"
#include "content/ui/UnitHomepage.h"
#include "engine/Units.h"
#include "platform/MessagePump.h"
#include "tests/QuietHomePageHost.h"
#include "tests/content/Peers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_HOMEPAGE_SHOTS";
// Teal, far from every colour of the page itself.
constexpr const char* kThumbnailColour = "#1E9E9E";

// Within the page's rectangle: the box of its window colour, the box of the thumbnail colour with its pixel
// count, and how many pure red pixels there are.
constexpr const char* kJudge = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
l, t, r, b = (int(v) for v in sys.argv[2].split())
window = tuple(int(sys.argv[3][i:i + 2], 16) for i in (1, 3, 5))
thumb = tuple(int(sys.argv[4][i:i + 2], 16) for i in (1, 3, 5))
px = im.load()
def box(match):
    xs = []; ys = []
    for y in range(max(0, t - 20), min(im.size[1], b + 21)):
        for x in range(max(0, l - 20), min(im.size[0], r + 21)):
            if match(px[x, y]):
                xs.append(x); ys.append(y)
    if not xs:
        return (0, 0, 0, 0, 0)
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(xs))
near = lambda a, c: max(abs(p - q) for p, q in zip(a, c)) <= 4
w = box(lambda p: p == window)
th = box(lambda p: near(p, thumb))
red = box(lambda p: p[0] >= 200 and p[1] <= 60 and p[2] <= 60)
print(*w[:4], *th, red[4])
)";

// A ZIP of the files of folder, by Python's zipfile.
std::string ZipOf(const fs::path& folder)
{
    const fs::path zip = folder.string() + ".zip";
    int code = 0;
    peers::Run({"/usr/bin/python3", "-c",
                "import sys, zipfile, os\n"
                "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                "    for n in sorted(os.listdir(sys.argv[2])): z.write(os.path.join(sys.argv[2], n), n)\n",
                zip.string(), folder.string()},
               code);
    EXPECT_EQ(code, 0);
    return peers::FileText(zip.string());
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(HomePageShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by HomePageScreenshot";
    TestApplication();
    InitializeUnits();
    const fs::path shots(folder);
    for (const char* name : {"Bird", "cat", "Dog"})
        ASSERT_EQ(std::system(("convert -size 40x30 'xc:" + std::string(kThumbnailColour) + "' '" +
                               (shots / "animals" / (std::string(name) + ".png")).string() + "'")
                                  .c_str()),
                  0);
    // An object category on the machine already: only the templates are fetched, and their view stays.
    fs::create_directories(shots / "content" / "Thumbnails" / "Objects" / "Shapes");
    peers::TS3rver server;
    const std::string skip =
        server.Start({{"MKWCanvas/Templates/Animals/", ""},
                      {"MKWCanvas/Templates/Animals/Thumbnails.zip", ZipOf(shots / "animals")},
                      {"MKWCanvas/Objects/Shapes/", ""}});
    ASSERT_TRUE(skip.empty()) << skip;

    TQuietHomePageHost host;
    THomePageEnvironment env;
    env.ContentFolder = (shots / "content").string();
    env.ProgramFolder = (shots / "program").string();
    env.IsInternetConnected = [] { return true; };
    env.ConnectStore = [&] {
        TContentStoreConfig config;
        config.Options.Endpoint = server.Endpoint();
        config.AccessKeyId = peers::kAccessKeyId;
        config.SecretKey = peers::kSecretKey;
        return ConnectContentStore(config);
    };
    env.ShowInformation = [](const std::string& text) { ADD_FAILURE() << "unexpected box: " << text; };
    env.FinalMessageMs = 0;
    QCursor::setPos(0, 0);
    TfrmHomePage page(host, env);
    page.move(40, 40);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.LvTemplateView->count() == 3; }, 20000));
    QTest::qWait(600);
    std::ofstream(shots / "rect.txt") << shots::ScreenRect(page);
    std::ofstream(shots / "window.txt") << page.palette().window().color().name().toStdString();
    EXPECT_TRUE(shots::ShootScreen(shots / "homepage.png"));
    ContentStore.reset();
}

TEST(HomePageScreenshot, AfterAnUpdateThePageShowsRedCaptionsAndTheThumbnails)
{
    const std::string missing =
        shots::MissingTool({"xvfb-run", "import", "convert", "/usr/bin/python3", "node"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    if (!fs::exists(std::string(SC_PEERS) + "/node/node_modules/s3rver"))
        GTEST_SKIP() << "s3rver is not installed: run scripts/deps.sh";
    const fs::path dir = shots::FreshFolder("homepage-shots");
    fs::create_directories(dir / "animals");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "HomePageShot.DISABLED_Show", 1000, 720))
        << "see " << (dir / "run.log");

    const std::string rect = peers::FileText((dir / "rect.txt").string());
    const std::string window = peers::FileText((dir / "window.txt").string());
    std::istringstream found(shots::PythonOutput(
        dir, "judge.py", kJudge, {(dir / "homepage.png").string(), rect, window, kThumbnailColour}));
    int wl = 0, wt = 0, ww = 0, wh = 0, tl = 0, tt = 0, tw = 0, th = 0, count = 0, red = 0;
    found >> wl >> wt >> ww >> wh >> tl >> tt >> tw >> th >> count >> red;
    std::istringstream at(rect);
    int left = 0, top = 0;
    at >> left >> top;
    // The page's own surface spans its client exactly.
    EXPECT_EQ(ww, 814);
    EXPECT_EQ(wh, 601);
    EXPECT_EQ(wl, left);
    EXPECT_EQ(wt, top);
    // Three thumbnails, each 80 x 60, in one row of the template list.
    EXPECT_EQ(count, 3 * 80 * 60);
    EXPECT_EQ(th, 60);
    EXPECT_GT(tl, left + 220);
    // The captions of the three templates, none downloaded, are red.
    EXPECT_GT(red, 30);
}
