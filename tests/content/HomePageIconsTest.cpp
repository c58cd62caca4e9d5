// The start page's object icons come from the same loader as the Objects dock's: a thumbnail's top-left 32 x
// 32 pixels at their own size, and a blank icon for a picture larger than any thumbnail, which is never
// decoded.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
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
