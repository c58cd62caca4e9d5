#pragma once
// The wait window of every content download: a message, a Cancel button and, after a failure, an error
// picture. Given an owner, it is modal to that window: clicks there wait until the download is over.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "content/ui/ContentWaitWindow.h"

class TfrmS3Item : public TContentWaitWindow {
public:
    explicit TfrmS3Item(QWidget* owner = nullptr);

    QLabel* lblMainMessage;
    QLabel* ImgError;
    // Ends the download as Esc does (OnCancel).
    QPushButton* btnCancel;

protected:
    void LayoutControls() override;
};

// The last download window created; empty once it was closed.
extern QPointer<TfrmS3Item> frmS3Item;
// Creates a new window in frmS3Item; one left open by an earlier operation is deleted first.
TfrmS3Item* CreatefrmS3Item(QWidget* owner = nullptr);
