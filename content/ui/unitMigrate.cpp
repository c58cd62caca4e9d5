#include "content/ui/unitMigrate.h"

QPointer<TfrmMigrate> frmMigrate;

namespace {

QProgressBar* MakeBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

}  // namespace

TfrmMigrate::TfrmMigrate(QWidget* owner) : TContentWaitWindow(owner, 483, 91)
{
    lblMainMessage = new QLabel("Please wait...Migrating Previous Content.", this);
    pbFolders = MakeBar(this);
    pbFiles = MakeBar(this);
    LayoutControls();
}

void TfrmMigrate::LayoutControls()
{
    lblMainMessage->setGeometry(56, 10, width() - 64, 20);
    pbFolders->setGeometry(56, 38, 389, 17);
    pbFiles->setGeometry(56, 61, 389, 17);
}

TfrmMigrate* CreatefrmMigrate(QWidget* owner)
{
    delete frmMigrate.data();
    frmMigrate = new TfrmMigrate(owner);
    return frmMigrate;
}
