#include "content/ui/unitS3Item.h"

QPointer<TfrmS3Item> frmS3Item;

TfrmS3Item::TfrmS3Item(QWidget* owner) : TContentWaitWindow(owner, 438, 59)
{
    lblMainMessage = new QLabel("Please wait...File downloading.", this);
    ImgError = MakeErrorImage();
    LayoutControls();
}

void TfrmS3Item::LayoutControls()
{
    lblMainMessage->setGeometry(48, 0, width() - 96, height());
    PlaceErrorImage(ImgError);
}

TfrmS3Item* CreatefrmS3Item(QWidget* owner)
{
    delete frmS3Item.data();
    frmS3Item = new TfrmS3Item(owner);
    return frmS3Item;
}
