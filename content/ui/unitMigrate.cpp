/*
 * Builds the migration wait window and runs the copy of an earlier version's content under it,
 * feeding the copy's progress callbacks into the window's two bars. CreatefrmMigrate replaces the
 * window held in the global frmMigrate, while MigratePreviousContentWithWindow uses a private
 * window of its own.
 */
#include "content/ui/unitMigrate.h"

#include <memory>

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
    // QPointer is null once its window is deleted, and deleting null does nothing, so the first
    // call, or a call after the window is gone, skips this step.
    delete frmMigrate.data();
    frmMigrate = new TfrmMigrate(owner);
    return frmMigrate;
}

TMigrationResult MigratePreviousContentWithWindow(const std::string& programFolder,
                                                  const std::string& contentFolder, TMessagePump& pump)
{
    // The window lives only for this call: the unique_ptr deletes it on return, or if the copy
    // throws.
    const std::unique_ptr<TfrmMigrate> window = std::make_unique<TfrmMigrate>();
    window->show();
    // One round of events lets the window paint before the copy starts.
    pump.ProcessMessages();
    TMigrationProgress progress;
    progress.OnFolderMaximum = [&](int maximum) { window->pbFolders->setMaximum(maximum); };
    progress.OnFolderPosition = [&](int position) { window->pbFolders->setValue(position); };
    progress.OnFileMaximum = [&](int maximum) { window->pbFiles->setMaximum(maximum); };
    progress.OnFilePosition = [&](int position) { window->pbFiles->setValue(position); };
    TMigrationResult result = MigratePreviousContent(programFolder, contentFolder, progress, pump);
    window->close();
    return result;
}
