#include "editor/unitMain.h"

#include <QTimer>

#include "engine/dtpDocument.h"
#include "engine/widgets/DocumentFrame.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), FDocument(std::make_unique<TdtpDocument>())
{
    setWindowTitle(QStringLiteral("Sigilcraft"));
    resize(1024, 720);
    FDocument->NewDocument();
    FDocument->SetPageWidth(127);
    FDocument->SetPageHeight(127);
    FDocument->SetModified(false);
    FFrame = new TDocumentFrame(*FDocument, this);
    setCentralWidget(FFrame);
    // The page fits the window once the window has its size.
    QTimer::singleShot(0, this, [this] { FDocument->ZoomToPage(); });
}

TfrmMain::~TfrmMain()
{
    // The view lets go of the document before the document goes.
    delete FFrame;
}
