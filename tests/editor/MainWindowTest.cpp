#include <gtest/gtest.h>

#include <QApplication>

#include "editor/unitMain.h"

TEST(MainWindow, StartsWithTheProductNameAsTitle)
{
    int argc = 1;
    char name[] = "test_editor";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TfrmMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sigilcraft"));
}
