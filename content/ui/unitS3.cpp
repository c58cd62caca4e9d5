/*
 * Creates the general content wait window, held in the global frmS3, and frees all three wait
 * windows at shutdown.
 */
#include "content/ui/unitS3.h"

#include "content/ui/unitMigrate.h"
#include "content/ui/unitS3Item.h"

QPointer<TfrmS3> frmS3;

TfrmS3::TfrmS3(QWidget* mainWindow) : TContentWaitWindow(mainWindow, 499, 111)
{
    lblMainMessage = new QLabel("Please wait while we load the latest Sigilcraft content.", this);
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImgError = MakeErrorImage();
    LayoutControls();
}

void TfrmS3::LayoutControls()
{
    lblMainMessage->setGeometry(56, 10, width() - 104, 20);
    lblMessage->setGeometry(56, 40, 380, 53);
    PlaceErrorImage(ImgError);
}

TfrmS3* CreatefrmS3(QWidget* mainWindow)
{
    delete frmS3.data();
    frmS3 = new TfrmS3(mainWindow);
    return frmS3;
}

void FreeContentWaitWindows()
{
    // Each QPointer is null once its window is deleted, and deleting null does nothing, so a
    // window already deleted or never created is skipped.
    delete frmS3.data();
    delete frmS3Item.data();
    delete frmMigrate.data();
}
