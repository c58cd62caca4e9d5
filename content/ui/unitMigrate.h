#pragma once
// The wait window of the migration of content left by an earlier version: a message and two progress bars,
// one for the folders and one for the files of the folder being copied.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "content/ui/ContentWaitWindow.h"

class TfrmMigrate : public TContentWaitWindow {
public:
    explicit TfrmMigrate(QWidget* owner = nullptr);

    QLabel* lblMainMessage;
    QProgressBar* pbFolders;
    QProgressBar* pbFiles;

protected:
    void LayoutControls() override;
};

extern QPointer<TfrmMigrate> frmMigrate;
TfrmMigrate* CreatefrmMigrate(QWidget* owner = nullptr);
