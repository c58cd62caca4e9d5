// A click on a missing object of the Objects dock of the real main window (offscreen), with the store on
// loopback: a store that refuses the key, an object the store does not have, and a store that trickles while
// the person clicks the wait window's Cancel. Each failure gives one message and leaves no file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "../../TestHome.h"
#include "../../EventPump.h"
#include "../../content/Peers.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "../WindowFixture.h"
#include "content/ContentDownloads.h"
#include "content/ContentStore.h"
#include "content/ui/unitS3Item.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class TPumpingServices : public TFakeServices {
public:
    TMessagePump& Pump() override { return Events; }
    TEventPump Events;
};

class ObjectDownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1200, 900);
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
        Content = fs::path(ContentFolder);
        // Category "cat" with the thumbnail of Moon, whose picture is not on the machine yet.
        Picture(Content / "Thumbnails/Objects/cat/TB_Moon.png", 40, 40);
        BuildObjectLibrary(Window->Context());
        auto* grid = Find<QTableWidget>(*Window, ctl::AdvSGObjectList);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(1, 0)).center());
        // Every message the wait window shows, in order, without repeats.
        Services.Events.OnPump = [this] {
            if (!frmS3Item) return;
            const std::string text = frmS3Item->lblMainMessage->text().toStdString();
            if (Messages.empty() || Messages.back() != text) Messages.push_back(text);
            if (OnWait) OnWait();
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Services.Events.OnPump = nullptr;
        Window.reset();
        ContentStore.reset();
    }
    void ConfigureStore(const std::string& endpoint, const std::string& keyId = peers::kAccessKeyId)
    {
        Home.Set(kEndpointVariable, endpoint);
        Home.Set(kAccessKeyIdVariable, keyId);
        Home.Set(kSecretKeyVariable, peers::kSecretKey);
    }
    // A click on Moon, as a person clicks it.
    void ClickMoon()
    {
        auto& objects = *Find<QListWidget>(*Window, ctl::ListViewObjectView);
        ASSERT_EQ(objects.count(), 1);
        QTest::mouseClick(objects.viewport(), Qt::LeftButton, {},
                          objects.visualItemRect(objects.item(0)).center());
    }
    bool NothingInserted() { return Window->FDocument().InsertShape() == nullptr; }
    bool NoFileLeft()
    {
        const fs::path folder = Content / "Objects/cat";
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    TTestHome Home;
    TPumpingServices Services;
    std::unique_ptr<TfrmMain> Window;
    fs::path Content;
    std::vector<std::string> Messages;
    std::function<void()> OnWait;
};

}  // namespace

// A store that answers, each in its own way: the wait window says what went wrong, whole, its spinner
// stopped, and stays until the person closes it; no box follows it. The pictures stay under the build folder
// (tests/ObjectDownloadFailures) for a person to look at.
TEST_F(ObjectDownloadWindowTest, EachFailureIsToldOnceInTheWaitWindow)
{
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server);
    const struct {
        const char* name;
        std::string endpoint;
        std::string keyId;
        const char* message;
    } cases[] = {
        {"key refused", server.Endpoint(), "SCUNKNOWNKEY00000000", kKeyRefusedMessage},
        {"object missing", server.Endpoint(), peers::kAccessKeyId, kDownloadFailedMessage},
        {"nothing listening", "http://127.0.0.1:" + std::to_string(peers::ClosedPort()), peers::kAccessKeyId,
         kNotConnectedMessage},
    };
    const fs::path shots = shots::FreshFolder("ObjectDownloadFailures");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureStore(c.endpoint, c.keyId);
        Messages.clear();
        ClickMoon();
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.front(), kFileDownloadingMessage);
        EXPECT_EQ(Messages.back(), c.message);
        EXPECT_TRUE(NothingInserted());
        EXPECT_TRUE(NoFileLeft());
        ASSERT_TRUE(frmS3Item && frmS3Item->isVisible()) << "the failure went before it could be read";
        QTest::qWait(300);
        ASSERT_TRUE(frmS3Item && frmS3Item->isVisible()) << "the failure went before it could be read";
        TfrmS3Item& wait = *frmS3Item;
        EXPECT_TRUE(wait.ImgError->isVisible());
        EXPECT_FALSE(wait.AniIcon1->Turning());
        EXPECT_FALSE(wait.AniIcon1->isVisible()) << "the spinner turns beside the error";
        // The message whole: its wrapped lines fit its label, and the label the window.
        const QLabel& label = *wait.lblMainMessage;
        EXPECT_EQ(label.text().toStdString(), c.message);
        EXPECT_LE(label.heightForWidth(label.width()), label.height());
        EXPECT_TRUE(wait.rect().contains(label.geometry()));
        EXPECT_FALSE(label.geometry().intersects(wait.ImgError->geometry()));
        EXPECT_FALSE(label.geometry().intersects(wait.btnCancel->geometry()));
        wait.grab().save(QString::fromStdString((shots / (std::string(c.name) + ".png")).string()));
        // The person reads it and closes it.
        EXPECT_EQ(wait.btnCancel->text(), QStringLiteral("Close"));
        QTest::mouseClick(wait.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return !frmS3Item || !frmS3Item->isVisible(); }, 1000));
        EXPECT_EQ(Find<QListWidget>(*Window, ctl::ListViewObjectView)->item(0)->foreground().color(),
                  QColor(255, 0, 0));
    }
}

// While the store trickles, the wait window is modal to the main window: the ribbon does not act. Its Cancel
// ends the download at once, with no message and no file.
TEST_F(ObjectDownloadWindowTest, CancelOnTheModalWaitWindowEndsATricklingDownload)
{
    const std::string listing =
        "<ListAllMyBucketsResult><Buckets><Bucket><Name>BVC_ContentDownloads</Name></Bucket></Buckets>"
        "</ListAllMyBucketsResult>";
    peers::TStreamingServer trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 1, 100ms,
                                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(listing.size()) +
                                        "\r\nConnection: close\r\n\r\n" + listing);
    ConfigureStore(trickle.Endpoint());
    auto* newLogo = Find<QToolButton>(*Window, frames::AdvGlowButton20);
    ASSERT_NE(newLogo, nullptr);
    bool cancelled = false;
    OnWait = [&] {
        if (cancelled || !frmS3Item || !ContentStore || !ContentStore->HasHttpClient()) return;
        cancelled = true;
        EXPECT_EQ(frmS3Item->parentWidget(), Window.get());
        EXPECT_EQ(frmS3Item->windowModality(), Qt::WindowModal);
        EXPECT_EQ(QApplication::activeModalWidget(), frmS3Item.data());
        // Through the main window's own window, as the desktop delivers a click: modality applies there.
        QTest::mouseClick(Window->windowHandle(), Qt::LeftButton, {},
                          newLogo->mapTo(Window.get(), newLogo->rect().center()));
        EXPECT_EQ(Services.StartPageRuns, 1) << "a ribbon click acted behind the wait window";
        QTest::mouseClick(frmS3Item->btnCancel, Qt::LeftButton);
    };
    const auto start = std::chrono::steady_clock::now();
    ClickMoon();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(Messages, std::vector<std::string>{kFileDownloadingMessage});
    EXPECT_TRUE(NothingInserted());
    EXPECT_TRUE(NoFileLeft());
    EXPECT_EQ(Services.StartPageRuns, 1);
}
