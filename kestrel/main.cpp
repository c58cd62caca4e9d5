#include <QApplication>

#include "kestrel/unitKestrel.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TForm1 Form1;
    QObject::connect(&Form1, &TForm1::Closed, &application, &QApplication::quit);
    Form1.show();
    return QApplication::exec();
}
