// What a person is told when a content download cannot go on, and how they end one: a store on loopback
// that refuses the access key, one that cannot be reached, one that trickles its answer, and the Cancel
// button of the real wait window over the real start page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <chrono>
#include <filesystem>

#include "Peers.h"
#include "content/ContentDownloads.h"
#include "content/ContentStore.h"
#include "content/HomePageHost.h"
#include "content/ui/UnitHomepage.h"
#include "content/ui/unitS3Item.h"
#include "imaging/dtpRasterPNG.h"
#include "platform/MessagePump.h"
#include "tests/EventPump.h"
#include "tests/QuietHomePageHost.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TContentStoreConfig Config(const std::string& endpoint, const std::string& keyId, const std::string& secret)
{
    TContentStoreConfig config;
    config.Options.Endpoint = endpoint;
    config.Options.ConnectTimeout = 5000ms;
    config.Options.StallTimeout = 5s;
    config.AccessKeyId = keyId;
    config.SecretKey = secret;
    return config;
}

// An S3 error answer of status 403 with the given code.
std::string Refusal(const std::string& code)
{
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
                             "</Code><Message>Refused.</Message><RequestId>1</RequestId></Error>";
    return "HTTP/1.1 403 Forbidden\r\nContent-Type: application/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(StoreRefusals, ARefusedKeyIsToldApartFromAStoreThatCannotBeReached)
{
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server);
    // s3rver here checks the key id but not the signature; a store that does answers as this one.
    peers::TSilentServer signatureRefused(Refusal("SignatureDoesNotMatch"));
    peers::TSilentServer otherwiseRefused(Refusal("AccessDenied"));
    const std::string closed = "http://127.0.0.1:" + std::to_string(peers::ClosedPort());
    const struct {
        const char* name;
        std::string endpoint;
        std::string keyId;
        std::string secret;
        const char* message;
    } cases[] = {
        {"signature refused", signatureRefused.Endpoint(), peers::kAccessKeyId, peers::kSecretKey,
         kKeyRefusedMessage},
        {"unknown key id", server.Endpoint(), "SCUNKNOWNKEY00000000", peers::kSecretKey, kKeyRefusedMessage},
        {"other refusal", otherwiseRefused.Endpoint(), peers::kAccessKeyId, peers::kSecretKey,
         kNotConnectedMessage},
        {"nothing listening", closed, peers::kAccessKeyId, peers::kSecretKey, kNotConnectedMessage},
        {"the right key", server.Endpoint(), peers::kAccessKeyId, peers::kSecretKey, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool connected = ConnectContentStore(Config(c.endpoint, c.keyId, c.secret));
        EXPECT_EQ(connected, c.message == nullptr) << ContentStoreProblem();
        if (c.message) {
            EXPECT_STREQ(ConnectFailureMessage(), c.message);
        }
    }
    ContentStore.reset();
}

// A press and a release of the left button in the middle of the widget, as a person's click arrives.
void Click(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The start page over a content folder with one template, Cat, not yet downloaded; its store trickles one
// byte every 100 ms of an answer that claims 100,000.
class TricklingStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPngFormat();
        Content = Dir.Path() + "/content";
        const fs::path thumbnail = fs::path(Content) / "Thumbnails/Templates/Animals/Cat.png";
        fs::create_directories(thumbnail.parent_path());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(thumbnail.string()), "PNG"));
        Env.ContentFolder = Content;
        Env.IsInternetConnected = [] { return true; };
        Env.ConnectStore = [this] {
            TS3Options options;
            options.Endpoint = Trickle.Endpoint();
            options.StallTimeout = Stall;
            ContentStore = std::make_shared<TS3Storage>(peers::kAccessKeyId, peers::kSecretKey, options);
            return true;
        };
        Env.ShowInformation = [](const std::string& text) { ADD_FAILURE() << "unexpected box: " << text; };
        Env.Pump = &Pump;
        Env.FinalMessageMs = 3000;
        // Every message the wait window shows, in order, without repeats.
        Pump.OnPump = [this] {
            if (!frmS3Item) return;
            const std::string text = frmS3Item->lblMainMessage->text().toStdString();
            if (Messages.empty() || Messages.back() != text) Messages.push_back(text);
            if (OnWait) OnWait();
        };
    }
    void TearDown() override
    {
        Page.reset();
        delete frmS3Item.data();
        ContentStore.reset();
    }
    TfrmHomePage& MakePage()
    {
        Page = std::make_unique<TfrmHomePage>(Host, Env);
        Page->LvTemplateView->setCurrentRow(0);
        return *Page;
    }
    // Nothing of the template, whole or in part, was left in its folder.
    bool NoFileLeft() const
    {
        const fs::path folder = fs::path(Content) / "Templates/Animals";
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    peers::TTempDir Dir;
    std::string Content;
    peers::TStreamingServer Trickle{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 1, 100ms};
    std::chrono::seconds Stall{30};
    TQuietHomePageHost Host;
    TEventPump Pump;
    THomePageEnvironment Env;
    std::vector<std::string> Messages;
    std::function<void()> OnWait;
    std::unique_ptr<TfrmHomePage> Page;
};

TEST_F(TricklingStoreTest, ATransferWithoutProgressEndsWithAMessageAndNoFile)
{
    Stall = 1s;
    TfrmHomePage& page = MakePage();
    const auto start = std::chrono::steady_clock::now();
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), kDownloadStalledMessage);
    // The message stays to be read, the page not held up behind it, until the person closes it.
    EXPECT_EQ(Pump.WaitedMs, 0);
    ASSERT_TRUE(frmS3Item && frmS3Item->isVisible());
    EXPECT_TRUE(frmS3Item->Failed());
    EXPECT_FALSE(frmS3Item->AniIcon1->Turning());
    const QLabel& label = *frmS3Item->lblMainMessage;
    EXPECT_LE(label.heightForWidth(label.width()), label.height()) << "the message is cut";
    // For a person to look at: the failure as the wait window shows it.
    frmS3Item->grab().save(QStringLiteral(SC_BINARY_DIR "/tests/wait-window-failure.png"));
    Click(*frmS3Item->btnCancel);
    EXPECT_TRUE(!frmS3Item || !frmS3Item->isVisible());
    EXPECT_TRUE(NoFileLeft());
    EXPECT_EQ(page.LvTemplateView->item(0)->data(Qt::UserRole).toString(), QStringLiteral("1"));
}

TEST_F(TricklingStoreTest, CancelOnTheModalWaitWindowStopsTheTransferAtOnceAndLeavesNoFile)
{
    TfrmHomePage& page = MakePage();
    page.show();
    bool clicked = false;
    OnWait = [&] {
        if (clicked || !ContentStore || !ContentStore->HasHttpClient()) return;
        clicked = true;
        // The window blocks the page behind it while it waits.
        EXPECT_EQ(frmS3Item->parentWidget(), &page);
        EXPECT_EQ(frmS3Item->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(frmS3Item->btnCancel->isVisible());
        Click(*frmS3Item->btnCancel);
    };
    const auto start = std::chrono::steady_clock::now();
    page.DownloadContentItem(TContentKind::ckTemplates);
    EXPECT_TRUE(clicked);
    // Far below the half minute a stalled transfer would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // A cancel is the person's own doing: no failure message, and the window goes at once.
    EXPECT_EQ(Messages, std::vector<std::string>{kFileDownloadingMessage});
    EXPECT_EQ(Pump.WaitedMs, 0);
    EXPECT_TRUE(NoFileLeft());
    EXPECT_EQ(page.LvTemplateView->item(0)->data(Qt::UserRole).toString(), QStringLiteral("1"));
}

}  // namespace
