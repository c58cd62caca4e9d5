#pragma once
// The main window of Sigilcraft.

#include <QMainWindow>
#include <memory>

class TdtpDocument;
class TDocumentFrame;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

private:
    std::unique_ptr<TdtpDocument> FDocument;
    TDocumentFrame* FFrame = nullptr;
};
