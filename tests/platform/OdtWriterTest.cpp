// The OpenDocument text writer: the fitted picture size, free names, and the file as LibreOffice reads it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../TestHome.h"
#include "platform/OdtWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command)
{
    // Runs the command through the shell with its errors merged into the output. Returns what it
    // printed minus one trailing newline, or an empty string when the pipe cannot be opened.
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Checks(const std::string& arguments)
{
    // Runs the peers' output_checks.py with the given arguments and returns its reply.
    return Shell(std::string("/usr/bin/python3 ") + SC_PEERS + "/output_checks.py " + arguments);
}

// A plain red JPEG of width x height pixels, written by Pillow.
fs::path MakeJpeg(const fs::path& file, int width, int height)
{
    // The path is returned whether or not the one-liner managed to write the file.
    Shell("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (" + std::to_string(width) + ", " +
          std::to_string(height) + "), (200, 20, 20)).save('" + file.string() + "', quality=95)\"");
    return file;
}

TEST(OdtWriter, PicturesFitTheirBoxKeepingTheirAspect)
{
    struct TCase {
        int W, H;
        double BoxW, BoxH, Width, Height;
    };
    // A 1500 x 1500 picture into a 200 x 300 box is bound by width, giving 200 x 200; 400 x 200
    // gives 200 x 100; 100 x 400 into 300 x 300 is bound by height, giving 75 x 300; a zero
    // picture side or a zero box side gives 0 x 0.
    for (const TCase& c :
         {TCase{1500, 1500, 200, 300, 200, 200}, TCase{400, 200, 200, 300, 200, 100},
          TCase{100, 400, 300, 300, 75, 300}, TCase{0, 10, 200, 300, 0, 0}, TCase{10, 10, 0, 300, 0, 0}}) {
        const TOdtSize size = FitIntoBox(c.W, c.H, c.BoxW, c.BoxH);
        EXPECT_DOUBLE_EQ(size.Width, c.Width) << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(size.Height, c.Height) << c.W << "x" << c.H;
    }
}

TEST(OdtWriter, NamesTakenAreNeverReused)
{
    TTestHome home;
    const std::string folder = home.Root().string();
    // With nothing in the folder the bare name is free; once Logo.odt and Logo (2).odt exist, the
    // count goes on at 3.
    EXPECT_EQ(FirstFreeFileName(folder, "Logo", "odt"), folder + "/Logo.odt");
    {
        std::ofstream(home.Root() / "Logo.odt") << "mine";
    }
    {
        std::ofstream(home.Root() / "Logo (2).odt") << "mine too";
    }
    EXPECT_EQ(FirstFreeFileName(folder, "Logo", "odt"), folder + "/Logo (3).odt");

    const fs::path jpeg = MakeJpeg(home.Root() / "Logo.jpeg", 40, 20);
    // The document is named after the picture's stem in its folder and takes the next free name
    // rather than overwriting Logo.odt, whose content is checked unchanged.
    EXPECT_EQ(WriteOdtBesidePicture(jpeg.string(), 40, 20, {}), folder + "/Logo (3).odt");
    std::ifstream in(home.Root() / "Logo.odt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    // Nothing but the documents and the picture is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Root())) ++files;
    // Logo.odt, Logo (2).odt, Logo.jpeg and Logo (3).odt.
    EXPECT_EQ(files, 4);
}

TEST(OdtWriter, AMissingPictureOrFolderRaisesAndLeavesNothing)
{
    TTestHome home;
    EXPECT_THROW(WriteOdtBesidePicture((home.Root() / "gone.jpeg").string(), 10, 10, {}), std::exception);
    EXPECT_TRUE(fs::is_empty(home.Root()));
    const fs::path jpeg = MakeJpeg(home.Root() / "Logo.jpeg", 10, 10);
    // A zero width is refused, just as a missing picture is.
    EXPECT_THROW(WriteOdtBesidePicture(jpeg.string(), 0, 10, {}), std::exception);
    // The folder is made read-only for its owner; access tells whether writing is still allowed,
    // and the write is expected to throw only when it is not.
    fs::permissions(home.Root(), fs::perms::owner_read | fs::perms::owner_exec);
    if (access(home.Root().c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_THROW(WriteOdtBesidePicture(jpeg.string(), 10, 10, {}), std::exception);
    }
    // Write permission is restored so the test home can be removed.
    fs::permissions(home.Root(), fs::perms::owner_all);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.Root())) ++files;
    EXPECT_LE(files, 2);
}

TEST(OdtWriter, LibreOfficeShowsThePictureAtItsPlaceAndSize)
{
    TTestHome home;
    const fs::path jpeg = MakeJpeg(home.Root() / "Wide Logo.jpeg", 400, 200);
    // A 400 x 200 picture fitted into a 200 x 300 box at (20, 20) becomes 200 x 100, so the box on
    // the page should run from 20 to 220 across and from 20 to 120 down.
    const std::string odt = WriteOdtBesidePicture(jpeg.string(), 400, 200, {20, 20, 200, 300});
    // The mimetype entry must come first in the package and be stored uncompressed, as
    // OpenDocument requires.
    EXPECT_EQ(Checks("zip-first '" + odt + "'"), "mimetype stored");

    // A profile of its own, so that a LibreOffice running elsewhere does not take the conversion.
    const fs::path out = home.Root() / "pdf";
    Shell("soffice -env:UserInstallation=file://" + (home.Root() / "lo-profile").string() +
          " --headless --convert-to pdf --outdir '" + out.string() + "' '" + odt + "'");
    const fs::path pdf = out / "Wide Logo.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice wrote no PDF";
    // One picture, the JPEG's own pixels.
    EXPECT_EQ(Shell("pdfimages -list '" + pdf.string() + "' | tail -n +3 | awk '{print $4 \"x\" $5}'"),
              "400x200");
    // 20 pt from the page's top-left corner, 200 x 100 pt.
    double left = 0, top = 0, right = 0, bottom = 0;
    // The reply holds four numbers, read as left, top, right and bottom.
    const std::string box = Checks("mark-box '" + pdf.string() + "' 144");
    ASSERT_EQ(std::sscanf(box.c_str(), "%lf %lf %lf %lf", &left, &top, &right, &bottom), 4) << box;
    EXPECT_NEAR(left, 20, 1);
    EXPECT_NEAR(top, 20, 1);
    EXPECT_NEAR(right, 220, 1);
    EXPECT_NEAR(bottom, 120, 1);
}

}  // namespace
