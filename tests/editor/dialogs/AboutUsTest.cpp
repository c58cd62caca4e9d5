// The About box offscreen: its labels fall back to their captions, its links open their addresses through the
// recording shell and turn red under the pointer, an "About.JPG" beside the program replaces the banner, and
// Esc and Enter close it. The main window opens it, the tips and the help pages from its help menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/dialogs/unitAboutUs.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

// Reads the label's text each time it is called, so a check made after loadPublisherLabels sees
// the label as it is now.
QString Text(const TfrmAboutUs& box, std::string_view label)
{
    return Find<QLabel>(box, label)->text();
}

// Reads the WindowText role of the label's palette. The link test compares this before the pointer
// enters, while it is over the label, and after it leaves.
QColor TextColor(const TfrmAboutUs& box, std::string_view label)
{
    return Find<QLabel>(box, label)->palette().color(QPalette::WindowText);
}

// Samples the single pixel at the middle of the banner's pixmap, for example (238, 46) for a 476
// by 93 pixmap. A picture of one flat colour gives that colour there.
QColor BannerCentre(const TfrmAboutUs& box)
{
    const QImage banner = Find<QLabel>(box, aboutus::imgBanner)->pixmap().toImage();
    return banner.pixelColor(banner.width() / 2, banner.height() / 2);
}

// Each test gets its own home folder and a fake shell that records what it is asked to open. SetUp
// calls TestApplication before any widget is built.
class AboutUsTest : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    // The trailing slash is needed because the picture test appends "About.JPG" straight onto this
    // string.
    std::string Folder() const { return Home.Root().string() + "/"; }

    TTestHome Home;
    TFakeShell Shell;
};

}  // namespace

// The version label is compared with ProgramVersion() rather than with a field of the publisher
// texts.
TEST_F(AboutUsTest, IsTheFixedBoxWithThePublishersTexts)
{
    TfrmAboutUs box(Shell, PublisherTexts(), Folder());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Us"));
    EXPECT_EQ(box.size(), QSize(476, 401));
    EXPECT_EQ(Text(box, aboutus::lblProductName), QStringLiteral("Sigilcraft"));
    EXPECT_EQ(Text(box, aboutus::lblVersionNo).toStdString(), ProgramVersion());
    EXPECT_EQ(Text(box, aboutus::lblCompanyName).toStdString(), PublisherTexts().MakerName);
    EXPECT_EQ(Text(box, aboutus::lblLabel1).toStdString(), PublisherTexts().SecondLinkCaption);
    EXPECT_EQ(Find<QPushButton>(box, aboutus::btnOk)->text(), QStringLiteral("&Ok"));
}

TEST_F(AboutUsTest, EmptyTextsKeepTheCaptionsAndTheSecondLinkNeedsAnAddress)
{
    // With TPublisherTexts{}, each label keeps its built-in caption. The test stores these
    // captions to compare later loads against.
    TfrmAboutUs box(Shell, TPublisherTexts{}, Folder());
    const QString captions[] = {Text(box, aboutus::lblProductName),  Text(box, aboutus::lblCompanyName),
                                Text(box, aboutus::lblVersionNo),    Text(box, aboutus::lblCopyright),
                                Text(box, aboutus::lblSupportEmail), Text(box, aboutus::lblHelpCenter),
                                Text(box, aboutus::lblCompanyURL),   Text(box, aboutus::lblLabel1)};
    // Only non-emptiness is checked here, not the wording of any caption.
    for (const QString& caption : captions) EXPECT_FALSE(caption.isEmpty());

    // A caption for the second link without an address is ignored, so lblLabel1 keeps captions[7].
    box.loadPublisherLabels(TPublisherTexts{.SecondLinkCaption = "Second"});
    EXPECT_EQ(Text(box, aboutus::lblLabel1), captions[7]);
    EXPECT_EQ(Text(box, aboutus::lblProductName), captions[0]);
    box.loadPublisherLabels(
        TPublisherTexts{.SecondLinkCaption = "Second", .SecondLinkUrl = "https://x.example/"});
    // With both the caption and the address set, the caption shows.
    EXPECT_EQ(Text(box, aboutus::lblLabel1), QStringLiteral("Second"));
    // A later load replaces only the labels whose fields it fills. ProductName changes, while
    // lblCompanyName stays at its caption.
    box.loadPublisherLabels(TPublisherTexts{.ProductName = "Other"});
    EXPECT_EQ(Text(box, aboutus::lblProductName), QStringLiteral("Other"));
    EXPECT_EQ(Text(box, aboutus::lblCompanyName), captions[1]);
}

TEST_F(AboutUsTest, LinksOpenTheirAddressesAndTurnRedUnderThePointer)
{
    const TPublisherTexts& texts = PublisherTexts();
    TfrmAboutUs box(Shell, texts, Folder());
    box.show();
    // Hovers is false for the second link: a click still opens its address, but its colour stays
    // the same under the pointer.
    const struct {
        std::string_view Label;
        std::string Address;
        bool Hovers;
    } links[] = {
        {aboutus::lblCompanyURL, texts.MakerUrl, true},
        {aboutus::lblSupportEmail, "mailto:" + texts.SupportEmail, true},
        {aboutus::lblHelpCenter, texts.HelpCenterUrl, true},
        {aboutus::lblLabel1, texts.SecondLinkUrl, false},
    };
    // For each link, Enter must turn it red and Leave must turn it blue, not back to the colour it
    // had before. Then one click must open exactly one address.
    for (const auto& link : links) {
        auto* label = Find<QLabel>(box, link.Label);
        const QColor before = TextColor(box, link.Label);
        // Enter and Leave are sent straight to the label, so no pointer has to move.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(label, &enter);
        EXPECT_EQ(TextColor(box, link.Label), link.Hovers ? QColor(Qt::red) : before) << link.Label;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_EQ(TextColor(box, link.Label), link.Hovers ? QColor(Qt::blue) : before) << link.Label;

        // Opened is cleared each round, so the check sees only this label's click. The support
        // link must arrive with "mailto:" in front of the address.
        Shell.Opened.clear();
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(Shell.Opened, std::vector<std::string>{link.Address}) << link.Label;
    }
    // Only the maker's link is checked for an underline.
    EXPECT_TRUE(Find<QLabel>(box, aboutus::lblCompanyURL)->font().underline());
}

TEST_F(AboutUsTest, AnAboutPictureBesideTheProgramReplacesTheBannerAndABadOneDoesNot)
{
    // The box is built before any About.JPG exists, so this is the built-in banner's colour. It is
    // the baseline for the bad-file case.
    const QColor built = BannerCentre(TfrmAboutUs(Shell, PublisherTexts(), Folder()));

    // A flat green picture is saved at quality 100. JPEG is lossy, so the centre is compared to
    // within 4 of (0, 160, 0) rather than exactly.
    QImage picture(476, 93, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(Folder() + "About.JPG"), "JPG", 100));
    const QColor replaced = BannerCentre(TfrmAboutUs(Shell, PublisherTexts(), Folder()));
    EXPECT_NEAR(replaced.green(), 160, 4);
    EXPECT_NEAR(replaced.red(), 0, 4);

    // About.JPG is truncated and rewritten with a few bytes that are not a picture. The banner
    // must then equal the built-in one.
    std::ofstream(Folder() + "About.JPG", std::ios::binary | std::ios::trunc) << "\xFF\xD8 not a picture";
    EXPECT_EQ(BannerCentre(TfrmAboutUs(Shell, PublisherTexts(), Folder())), built);
}

TEST_F(AboutUsTest, EscAndEnterClose)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // A fresh box is built for each key, because the first key closes the one shown.
        TfrmAboutUs box(Shell, PublisherTexts(), Folder());
        box.show();
        // The test waits for exposure so the key reaches a shown window. Escape must reject the
        // box and Return must accept it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, key);
        EXPECT_FALSE(box.isVisible()) << key;
        EXPECT_EQ(box.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

// A person reaches help, tips and the About box through the help button at the right of the quick bar.
TEST(HelpMenuOfTheWindow, OffersHelpTipsAndAbout)
{
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    auto* menu = Find<QMenu>(window, frames::AdvPreviewHelpMenu);
    ASSERT_NE(menu, nullptr);
    // The button is found by the menu it carries rather than by its name. If several carry this
    // menu, the last one found wins.
    QToolButton* button = nullptr;
    for (QToolButton* candidate : window.findChildren<QToolButton*>())
        if (candidate->menu() == menu) button = candidate;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisibleTo(&window));
    std::vector<std::string> items;
    // The expected list skips items 2 and 8, so the menu must hold exactly these nine actions in
    // this order.
    for (QAction* action : menu->actions()) items.push_back(action->objectName().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{
                         "AdvPreviewHelpMenuItem0", "AdvPreviewHelpMenuItem1", "AdvPreviewHelpMenuItem3",
                         "AdvPreviewHelpMenuItem4", "AdvPreviewHelpMenuItem5", "AdvPreviewHelpMenuItem6",
                         "AdvPreviewHelpMenuItem7", "AdvPreviewHelpMenuItem9", "AdvPreviewHelpMenuItem10"}));
    EXPECT_EQ(Find<QAction>(window, cmd::AdvPreviewHelpMenuItem10)->text(),
              QStringLiteral("About Sigilcraft"));

    // About runs through the services, so the fake counts one run instead of showing a box.
    Find<QAction>(window, cmd::AdvPreviewHelpMenuItem10)->trigger();
    EXPECT_EQ(services.AboutBoxRuns, 1);
    // Item 6 must show the tips list as a window of its own, holding at least one item whose first
    // entry has an icon.
    Find<QAction>(window, cmd::AdvPreviewHelpMenuItem6)->trigger();
    auto* tips = Find<QListWidget>(window, frames::alertTips);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_TRUE(tips->isWindow());
    ASSERT_GT(tips->count(), 0);
    EXPECT_FALSE(tips->item(0)->icon().isNull());
    // Item 0 must hand the shell one path ending in /help/index.htm. Only that ending is checked.
    Find<QAction>(window, cmd::AdvPreviewHelpMenuItem0)->trigger();
    ASSERT_EQ(services.FShell.Opened.size(), 1u);
    EXPECT_TRUE(services.FShell.Opened[0].ends_with("/help/index.htm"));
}
