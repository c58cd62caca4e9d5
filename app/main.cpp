// Sigilcraft's start-up: units first (registries, resource thread), then the application and its main window.
// This is the one place where an exception that escaped everything else is caught.

#include <QApplication>

#include <cstdio>
#include <exception>

#include "editor/unitMain.h"
#include "engine/Units.h"
#include "platform/Streams.h"

int main(int argc, char* argv[])
{
    int result = 0;
    try {
        InitializeUnits();
        // Working files left in the temporary folder by a run that crashed in the middle of a save.
        SweepStaleTemporaryFiles();
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Sigilcraft"));
        QApplication::setOrganizationName(QStringLiteral("Brightvane"));
        TfrmMain mainWindow;
        mainWindow.show();
        result = QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sigilcraft: %s\n", error.what());
        result = 1;
    } catch (...) {
        std::fprintf(stderr, "sigilcraft: unexpected failure\n");
        result = 1;
    }
    FinalizeUnits();
    return result;
}
