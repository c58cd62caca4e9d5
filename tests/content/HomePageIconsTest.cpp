// The start page's object icons come from the same loader as the Objects dock's: a thumbnail's top-left 32 x
// 32 pixels at their own size, and a blank icon for a picture larger than any thumbnail, which is never
// decoded.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Peers.h"
#include "content/ui/UnitHomepage.h"
#include "tests/QuietHomePageHost.h"

namespace {

namespace fs = std::filesystem;

void SavePng(const QImage& image, const fs::path& file)
{
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace

TEST(HomePageIcons, ObjectIconsShowTheTopLeftQuarterAndSkipPicturesLargerThanAnyThumbnail)
{
    peers::TTempDir dir;
    const fs::path thumbs = fs::path(dir.Path()) / "Thumbnails/Objects/Shapes";
    QImage huge(4097, 2, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    SavePng(huge, thumbs / "TB_Huge.png");
    QImage quarter(64, 64, QImage::Format_RGB32);
    quarter.fill(QColor(200, 30, 200));
    QPainter(&quarter).fillRect(0, 0, 32, 32, QColor(30, 158, 158));
    SavePng(quarter, thumbs / "TB_Quarter.png");

    TQuietHomePageHost host;
    THomePageEnvironment env;
    env.ContentFolder = dir.Path();
    TfrmHomePage page(host, env);
    ASSERT_EQ(page.ilObjects.size(), 2u);
    for (const auto& [index, colour] : {std::pair{0, QColor(Qt::white)}, {1, QColor(30, 158, 158)}}) {
        const QImage& icon = page.ilObjects[size_t(index)];
        ASSERT_EQ(icon.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(icon.pixelColor(x, y), colour) << index << " " << x << "," << y;
    }
}

// A category of hundreds of thumbnails, and a pipe named as one: the page shows at once with its first
// icons decoded, the rest follow between events, and the pipe is neither listed nor opened.
TEST(HomePageIcons, AFolderOfManyThumbnailsShowsTheFirstIconsAtOnceAndTheRestBetweenEvents)
{
    peers::TTempDir dir;
    const fs::path thumbs = fs::path(dir.Path()) / "Thumbnails/Objects/Shapes";
    constexpr int kCount = 600;
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(QColor(30, 158, 158));
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TB_%04d.png", i);
        SavePng(small, thumbs / name);
    }
    ASSERT_EQ(mkfifo((thumbs / "TB_pipe.png").c_str(), 0600), 0);

    TQuietHomePageHost host;
    THomePageEnvironment env;
    env.ContentFolder = dir.Path();
    TfrmHomePage page(host, env);
    ASSERT_EQ(page.ilObjects.size(), size_t{kCount});
    const auto decoded = [&page] {
        return std::count_if(page.ilObjects.begin(), page.ilObjects.end(),
                             [](const QImage& icon) { return icon.pixelColor(0, 0) != QColor(Qt::white); });
    };
    EXPECT_GT(decoded(), 0);
    EXPECT_LE(decoded(), 64) << "the page decoded every icon before it could show";
    EXPECT_EQ(page.ilObjects.front().pixelColor(0, 0), QColor(30, 158, 158));
    for (int turn = 0; turn < 10000 && decoded() < kCount; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(decoded(), kCount);
    EXPECT_EQ(page.LvObjectsView->count(), kCount);
    EXPECT_EQ(page.LvObjectsView->item(kCount - 1)->text(), "0599");
}
