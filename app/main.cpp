// Sigilcraft's start-up: the application, the units (registries, resource thread), then the main window.
// This is the one place where an exception that escaped everything else is caught: the program says why it
// cannot go on, on stderr and in a message box, and ends with status 1.

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "content/ui/unitMigrate.h"
#include "content/ui/unitS3.h"
#include "editor/QtServices.h"
#include "editor/frame/Publisher.h"
#include "editor/dialogs/unitPro.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "platform/ApplicationLook.h"
#include "platform/Streams.h"

namespace {

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "sigilcraft: %s\n", reason.c_str());
    QMessageBox::critical(nullptr, QStringLiteral("Sigilcraft"), QString::fromStdString(reason));
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", PublisherTexts().ProductName.c_str(), ProgramVersion());
        return 0;
    }
    QApplication application(argc, argv);
    SetUpApplicationLook();
    QApplication::setApplicationName(QStringLiteral("Sigilcraft"));
    QApplication::setOrganizationName(QStringLiteral("Brightvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sigilcraft.png")));
    int result = 0;
    try {
        InitializeUnits();
        // Working files left in the temporary folder by a run that crashed in the middle of a save.
        SweepStaleTemporaryFiles();
        std::vector<std::string> arguments;
        const QStringList given = QApplication::arguments();
        for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
        TQtServices services;
        TfrmMain frmMain(services, arguments);
        // The wait window comes with the main window and, made after it, goes before it.
        Tfrmpro waitWindow(&frmMain);
        // So do the content wait windows, which the main window centres them on.
        CreatefrmS3(&frmMain);
        CreatefrmMigrate(&frmMain);
        frmMain.showMaximized();
        result = QApplication::exec();
        FreeContentWaitWindows();
    } catch (const std::exception& error) {
        result = Fail(error.what());
    } catch (...) {
        result = Fail("unexpected failure");
    }
    FinalizeUnits();
    return result;
}
