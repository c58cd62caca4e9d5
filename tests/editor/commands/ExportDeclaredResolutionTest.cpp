// Exported pictures declare the resolution at which they print at the page's own size, read back by
// ImageMagick's identify: a print shop's program then opens the 127 mm page at 127 mm.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../ExportFakes.h"

namespace fs = std::filesystem;

namespace {

class ExportDeclaredResolution : public ExportFixture {
protected:
    void SetUp() override
    {
        if (std::system("command -v identify >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ImageMagick is not installed (scripts/deps.sh --tests installs it)";
        ExportFixture::SetUp();
    }
};

}  // namespace

TEST_F(ExportDeclaredResolution, ThePictureDeclaresTheDpiItWasMadeAt)
{
    const struct {
        int Group;
        const char* Type;
        TExportResize Resize;
        int Dpi;          // the Dpi choice, for erDpi
        double Declared;  // dots per inch: pixels over the page's 5 inches
    } cases[] = {
        {1, "png", erOriginal, 0, 300},  // the document renders at 300 dpi
        {0, "jpeg", erDpi, 150, 150},
        {1, "bmp", erPredefined, 0, 768 / 5.0},  // 1024 x 768: the square page is 768 pixels wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        auto model = AtDestination(c.Group, c.Type);
        model->SetResize(c.Resize);
        if (c.Resize == erDpi) model->Dpi = c.Dpi;
        Services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
        model->Next();
        const fs::path file = Out / ("Logo." + model->ExportExtension);
        ASSERT_TRUE(fs::exists(file));
        const std::string declared =
            Run("identify -units PixelsPerInch -format '%x %y' '" + file.string() + "'");
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(declared.c_str(), "%lf %lf", &x, &y), 2) << declared;
        EXPECT_NEAR(x, c.Declared, 0.05);
        EXPECT_NEAR(y, c.Declared, 0.05);
        fs::remove(file);
    }
}
