#pragma once
// The wait window of every content download: a message, a Cancel button and, after a failure, an error
// picture. Given an owner, it is modal to that window: clicks there wait until the download is over. A
// failure shows whole (the window grows to the wrapped text), the spinner stops, and the window stays until
// the person closes it with its Close button or Esc.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "content/ui/ContentWaitWindow.h"

class TfrmS3Item : public TContentWaitWindow {
public:
    explicit TfrmS3Item(QWidget* owner = nullptr);

    // The failure text at the given width, with the error picture; Cancel becomes Close.
    void ShowFailure(const QString& text, int width);
    bool Failed() const { return FFailed; }
    // The operation is over: the window closes, unless it shows a failure, which stays to be read.
    void Finish();

    QLabel* lblMainMessage;
    QLabel* ImgError;
    // Ends the download as Esc does (OnCancel).
    QPushButton* btnCancel;

protected:
    void LayoutControls() override;

private:
    bool FFailed = false;
};

// The last download window created; empty once it was closed.
extern QPointer<TfrmS3Item> frmS3Item;
// Creates a new window in frmS3Item; one left open by an earlier operation is deleted first.
TfrmS3Item* CreatefrmS3Item(QWidget* owner = nullptr);
