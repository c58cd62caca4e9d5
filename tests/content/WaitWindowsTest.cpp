#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include "content/ui/unitMigrate.h"
#include "content/ui/unitS3.h"
#include "content/ui/unitS3Item.h"

namespace {

class WaitWindows : public ::testing::Test {
protected:
    void TearDown() override { FreeContentWaitWindows(); }
};

void ExpectLook(TContentWaitWindow& window, QSize size)
{
    EXPECT_EQ(window.size(), size);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.isModal());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sigilcraft"));
    EXPECT_EQ(window.AniIcon1->size(), QSize(32, 32));
    EXPECT_LT(window.AniIcon1->geometry().right(), size.width() / 4);
    // Silver at the top fading to white at the bottom.
    const QImage picture = window.grab().toImage();
    const QColor top = picture.pixelColor(size.width() / 2, 3);
    const QColor bottom = picture.pixelColor(size.width() / 2, size.height() - 4);
    EXPECT_LT(top.lightness(), bottom.lightness());
}

TEST_F(WaitWindows, StartAsDesigned)
{
    TfrmS3Item* item = CreatefrmS3Item();
    ExpectLook(*item, {438, 59});
    EXPECT_EQ(item->lblMainMessage->text(), QStringLiteral("Please wait...File downloading."));
    EXPECT_TRUE(item->ImgError->isHidden());

    TfrmMigrate* migrate = CreatefrmMigrate();
    ExpectLook(*migrate, {483, 91});
    EXPECT_EQ(migrate->lblMainMessage->text(), QStringLiteral("Please wait...Migrating Previous Content."));
    for (QProgressBar* bar : {migrate->pbFolders, migrate->pbFiles}) {
        EXPECT_EQ(bar->size(), QSize(389, 17));
        EXPECT_EQ(bar->value(), 0);
    }
    EXPECT_LT(migrate->pbFolders->y(), migrate->pbFiles->y());

    TfrmS3* s3 = CreatefrmS3();
    ExpectLook(*s3, {499, 111});
    EXPECT_EQ(s3->lblMainMessage->text(),
              QStringLiteral("Please wait while we load the latest Sigilcraft content."));
    EXPECT_TRUE(s3->lblMessage->wordWrap());
    EXPECT_EQ(s3->lblMessage->size(), QSize(380, 53));
    EXPECT_TRUE(s3->ImgError->isHidden());
}

TEST_F(WaitWindows, EscAsksToCancel)
{
    TfrmS3Item* window = CreatefrmS3Item();
    window->show();
    int cancels = 0;
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(window, &other);
    EXPECT_EQ(cancels, 0);
    window->OnCancel = [&] { ++cancels; };
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(WaitWindows, WidthChangesCentreOnTheOwnerAgain)
{
    QWidget owner;
    owner.setGeometry(100, 200, 1000, 700);
    owner.show();
    TfrmS3Item* window = CreatefrmS3Item(&owner);
    window->show();
    const QPoint offset = window->frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
    for (int width : {600, 750, 775, 440}) {
        window->SetWidthCentered(width);
        EXPECT_EQ(window->width(), width);
        EXPECT_LE((window->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        // The error picture stays at the right edge and the message keeps clear of it.
        window->ImgError->show();
        EXPECT_EQ(window->ImgError->geometry().right(), width - 9);
        EXPECT_LT(window->lblMainMessage->geometry().right(), window->ImgError->x());
    }
}

TEST_F(WaitWindows, ANewUseReplacesTheLastWindowAndClosingFreesIt)
{
    QPointer<TfrmS3Item> first = CreatefrmS3Item();
    first->show();
    TfrmS3Item* second = CreatefrmS3Item();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(frmS3Item.data(), second);

    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frmS3Item.isNull());
}

}  // namespace
