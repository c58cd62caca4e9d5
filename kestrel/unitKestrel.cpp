#include "kestrel/unitKestrel.h"

TForm1::TForm1(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kestrel"));
    setFixedSize(401, 258);
}
