#pragma once
// The wait window of every content download: a message and, after a failure, an error picture.

#include <QLabel>
#include <QPointer>

#include "content/ui/ContentWaitWindow.h"

class TfrmS3Item : public TContentWaitWindow {
public:
    explicit TfrmS3Item(QWidget* owner = nullptr);

    QLabel* lblMainMessage;
    QLabel* ImgError;

protected:
    void LayoutControls() override;
};

// The last download window created; empty once it was closed.
extern QPointer<TfrmS3Item> frmS3Item;
// Creates a new window in frmS3Item; one left open by an earlier operation is deleted first.
TfrmS3Item* CreatefrmS3Item(QWidget* owner = nullptr);
