#pragma once
// What a test of the main window starts from: the window over fake services, shown as the program shows it
// and past its start page, and the pictures a test puts in a content folder.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

// A new main window over services; the test program's application and the units come first.
inline std::unique_ptr<TfrmMain> NewMainWindow(TEditorServices& services,
                                               const std::vector<std::string>& arguments = {})
{
    TestApplication();
    InitializeUnits();
    return std::make_unique<TfrmMain>(services, arguments);
}

enum class TShownAs { Exposed, Active };

// Shows the window and waits until it is up (active, where keys must reach it) and its start page has run;
// false when either never comes.
inline bool ShowMainWindow(TfrmMain& window, const TFakeServices& services, TShownAs as = TShownAs::Exposed)
{
    window.show();
    const bool up = as == TShownAs::Active ? QTest::qWaitForWindowActive(&window)
                                           : QTest::qWaitForWindowExposed(&window);
    return up && QTest::qWaitFor([&] { return services.StartPageRuns == 1; });
}

// A picture of one teal colour, with the folders it lies in.
inline void Picture(const std::filesystem::path& file, int width, int height)
{
    std::filesystem::create_directories(file.parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 158, 158));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}
