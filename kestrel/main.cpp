#include <QApplication>

#include "kestrel/unitKestrel.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TForm1 window;
    window.show();
    return QApplication::exec();
}
