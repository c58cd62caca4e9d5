#pragma once
// The content wait window created at start-up beside the others; nothing shows it.

#include <QLabel>
#include <QPointer>

#include "content/ui/ContentWaitWindow.h"

class TfrmS3 : public TContentWaitWindow {
public:
    // mainWindow: the window it is centred on.
    explicit TfrmS3(QWidget* mainWindow = nullptr);

    QLabel* lblMainMessage;
    QLabel* lblMessage;
    QLabel* ImgError;

protected:
    void LayoutControls() override;
};

extern QPointer<TfrmS3> frmS3;
TfrmS3* CreatefrmS3(QWidget* mainWindow = nullptr);

// Deletes the three wait windows that are still there; the application calls it before it ends.
void FreeContentWaitWindows();
