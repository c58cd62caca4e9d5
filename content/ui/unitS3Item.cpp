#include "content/ui/unitS3Item.h"

QPointer<TfrmS3Item> frmS3Item;

namespace {

constexpr int kMargin = 8;
constexpr int kErrorImageWidth = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

TfrmS3Item::TfrmS3Item(QWidget* owner) : TContentWaitWindow(owner, 438, 59)
{
    if (owner) {
        // A child window keeps its flags only when they are given again.
        setParent(owner, windowFlags());
        setWindowModality(Qt::WindowModal);
    }
    lblMainMessage = new QLabel("Please wait...File downloading.", this);
    ImgError = MakeErrorImage();
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (OnCancel) OnCancel();
    });
    LayoutControls();
    CenterOnOwner();
}

void TfrmS3Item::LayoutControls()
{
    const int buttonLeft = width() - kErrorImageWidth - 2 * kMargin - kButtonWidth;
    btnCancel->setGeometry(buttonLeft, (height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
    lblMainMessage->setGeometry(48, 0, buttonLeft - kMargin - 48, height());
    PlaceErrorImage(ImgError);
}

TfrmS3Item* CreatefrmS3Item(QWidget* owner)
{
    delete frmS3Item.data();
    frmS3Item = new TfrmS3Item(owner);
    return frmS3Item;
}
