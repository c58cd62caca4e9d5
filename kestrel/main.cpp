/*
 * Starts Kestrel: a lone --version argument prints the version and exits before Qt starts;
 * otherwise it shows the window and runs until its Closed signal quits.
 */
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "kestrel/unitKestrel.h"

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Kestrel %s\n", SC_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sigilcraft.png")));
    TForm1 Form1;
    QObject::connect(&Form1, &TForm1::Closed, &application, &QApplication::quit);
    Form1.show();
    return QApplication::exec();
}
