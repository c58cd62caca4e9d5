#include <gtest/gtest.h>

#include <QApplication>

#include "kestrel/unitKestrel.h"

TEST(KestrelWindow, CarriesItsCaption)
{
    int argc = 1;
    char name[] = "test_kestrel";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TForm1 window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrel"));
}
