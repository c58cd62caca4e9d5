#pragma once
// The wait window of the migration of content left by an earlier version: a message and two progress bars,
// one for the folders and one for the files of the folder being copied.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "content/ContentMigration.h"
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

// Copies the earlier version's content (content/ContentMigration.h) under a migration wait window of its own,
// owned by the application, whose bars follow the copy; the window closes on every path, a failure included.
TMigrationResult MigratePreviousContentWithWindow(const std::string& programFolder,
                                                  const std::string& contentFolder,
                                                  TMessagePump& pump = ApplicationMessagePump());
