#include "editor/unitMain.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Sigilcraft"));
    resize(1024, 720);
}
