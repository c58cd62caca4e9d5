/*
 * Lays out and drives the download wait window. LayoutControls puts the Cancel button left of the
 * error picture and gives the message the rest of the width. ShowFailure turns the window into an
 * error notice that stays up. Finish closes the window only while no failure shows. The global
 * frmS3Item holds the latest window.
 */
#include "content/ui/unitS3Item.h"

#include <algorithm>

QPointer<TfrmS3Item> frmS3Item;

namespace {

constexpr int kMargin = 8;
constexpr int kErrorImageWidth = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kMessageLeft = 48;
constexpr int kLeastHeight = 59;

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
    // At the starting width of 438: buttonLeft = 438 - 32 - 16 - 75 = 315. The button sits at y =
    // (59 - 25) / 2 = 17, and the message gets 315 - 8 - 48 = 259 pixels.
    const int buttonLeft = width() - kErrorImageWidth - 2 * kMargin - kButtonWidth;
    btnCancel->setGeometry(buttonLeft, (height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
    lblMainMessage->setGeometry(kMessageLeft, 0, buttonLeft - kMargin - kMessageLeft, height());
    PlaceErrorImage(ImgError);
}

void TfrmS3Item::ShowFailure(const QString& text, int width)
{
    FFailed = true;
    AniIcon1->Stop();
    ImgError->show();
    btnCancel->setText(QStringLiteral("Close"));
    // From here on the button only closes the window instead of cancelling the download.
    OnCancel = [this] { close(); };
    lblMainMessage->setWordWrap(true);
    lblMainMessage->setText(text);
    // The window grows down to the wrapped text, which never runs past its edges.
    const int textWidth = width - 3 * kMargin - kErrorImageWidth - kButtonWidth - kMessageLeft;
    const int textHeight = lblMainMessage->heightForWidth(textWidth) + 2 * kMargin;
    resize(width, std::max(kLeastHeight, textHeight));
    CenterOnOwner();
    activateWindow();
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void TfrmS3Item::Finish()
{
    if (!FFailed) close();
}

TfrmS3Item* CreatefrmS3Item(QWidget* owner)
{
    delete frmS3Item.data();
    frmS3Item = new TfrmS3Item(owner);
    return frmS3Item;
}
