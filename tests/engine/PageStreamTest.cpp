// Page streams in the archive follow their pages: stream number = page index + 1 at all times.

#include <gtest/gtest.h>

#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/resources/kxStorage.h"
#include "platform/Streams.h"

namespace {

class PageStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    void SetUp() override
    {
        document.SetPageCount(5);
        for (int number = 1; number <= 5; ++number) {
            Write(PageStreamName(number), "page " + std::to_string(number));
            Write(ThumbStreamName(number), "thumb " + std::to_string(number));
        }
    }

    void Write(const std::string& name, const std::string& text)
    {
        TMemoryStream stream({text.begin(), text.end()});
        document.Archive()->WriteStream(name, stream);
    }

    // The contents of the page streams 1.. in order, "-" for a missing one.
    std::string Streams(const char* kind = "page")
    {
        std::string result;
        for (int number = 1; number <= 6; ++number) {
            const std::string name =
                std::string(kind) == "page" ? PageStreamName(number) : ThumbStreamName(number);
            std::vector<uint8_t> bytes;
            result += document.ReadArchiveStream(name, bytes) ? std::string(bytes.begin(), bytes.end()) : "-";
            result += "|";
        }
        return result;
    }

    TdtpDocument document;
};

TEST_F(PageStreamTest, DeletingAPageRenumbersTheLaterStreams)
{
    document.SetCurrentPageIndex(3);
    document.DeletePage(1);
    EXPECT_EQ(Streams(), "page 1|page 3|page 4|page 5|-|-|");
    EXPECT_EQ(Streams("thumb"), "thumb 1|thumb 3|thumb 4|thumb 5|-|-|");
    EXPECT_EQ(document.CurrentPageIndex(), 2);
}

TEST_F(PageStreamTest, InsertingAPageMakesRoomForItsStreams)
{
    document.InsertPage(2);
    EXPECT_EQ(Streams(), "page 1|page 2|-|page 3|page 4|page 5|");
    EXPECT_EQ(Streams("thumb"), "thumb 1|thumb 2|-|thumb 3|thumb 4|thumb 5|");
}

TEST_F(PageStreamTest, MovingAPageDropsItsOldStreamsAndKeepsTheOthersNumbered)
{
    document.MovePage(0, 4);
    EXPECT_EQ(Streams(), "page 2|page 3|page 4|page 5|-|-|");
}

}  // namespace
