/*
 * Drags a shape with synthetic mouse events on a document view and checks where it lands. The
 * press goes to the shape's centre and is followed by four moves and a release on the viewport.
 * The shape must end up selected and moved by the mouse's pixel offset divided by the document's
 * ScreenDpm, and one Undo must return it. The second test runs this program again as a child
 * process, with Qt's scale factor at 2 and only the first test selected. The SC_EXPECT_PIXEL_RATIO
 * variable tells each run whether it is the child.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace {

// The engine's units, set up once for the whole test program.
struct TEngineUnits {
    TEngineUnits()
    {
        // The static local calls InitializeUnits once per process, however many TEngineUnits are
        // made.
        static const bool units = (InitializeUnits(), true);
        (void)units;
    }
};

void Send(QWidget* target, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position comes from the target's own mapping, so local and screen points agree at
    // any scale.
    QMouseEvent event(type, p, target->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Press, move and release on the view's window move a shape as the engine's own handling does: by the
// mouse's logical pixels over the screen scale, at any device pixel ratio (run again at QT_SCALE_FACTOR=2).
TEST(MouseWidgetTest, PressMoveReleaseMovesAShape)
{
    if (const char* expected = std::getenv("SC_EXPECT_PIXEL_RATIO")) {
        // A child run expecting any ratio but 2 is skipped.
        if (std::string(expected) != "2") GTEST_SKIP();
    }
    TEngineUnits engineUnits;
    TdtpDocument document;
    TDocumentFrame frame(document);
    frame.resize(640, 480);
    frame.show();
    QApplication::processEvents();
    document.ZoomToPage();
    auto box = std::make_unique<TdtpEffectShape>();
    TdtpShape* shape = box.get();
    document.CurrentPage()->AddShape(std::move(box));
    shape->SetDocBounds(50, 50, 60, 40);
    QApplication::processEvents();
    if (const char* expected = std::getenv("SC_EXPECT_PIXEL_RATIO")) {
        EXPECT_EQ(frame.View()->DevicePixelRatio(), std::atof(expected));
    }

    QWidget* viewport = frame.View()->viewport();
    // The point (30, 20) is the middle of the 60 by 40 shape. It is mapped to the page root, then
    // to client pixels, and rounded so the offsets below stay whole pixels.
    const TFloatPoint centre = document.DocToClient(shape->ShapeToRoot({30, 20}));
    const QPointF start(std::round(centre.X), std::round(centre.Y));
    Send(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Four steps of (10, 5) end at (40, 20) from the start, where the release is sent.
    for (int i = 1; i <= 4; ++i)
        Send(viewport, QEvent::MouseMove, start + QPointF(10 * i, 5 * i), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseDragging);
    QApplication::processEvents();
    Send(viewport, QEvent::MouseButtonRelease, start + QPointF(40, 20), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();

    EXPECT_TRUE(shape->Selected());
    // The document moves by pixels over ScreenDpm: with a ScreenDpm of 4, 40 pixels give 50 + 10 =
    // 60.
    EXPECT_NEAR(shape->DocLeft(), 50 + 40 / document.ScreenDpm(), 1e-3);
    EXPECT_NEAR(shape->DocTop(), 50 + 20 / document.ScreenDpm(), 1e-3);
    // The whole drag must undo as one step.
    document.Undo();
    EXPECT_FLOAT_EQ(shape->DocLeft(), 50);
    EXPECT_FLOAT_EQ(shape->DocTop(), 50);
}

TEST(MouseWidgetScaleFactor, PressMoveReleaseAtScaleFactorTwo)
{
    // Skipping here stops the child from starting another child.
    if (std::getenv("SC_EXPECT_PIXEL_RATIO")) GTEST_SKIP() << "already the child run";
    TEngineUnits engineUnits;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SC_EXPECT_PIXEL_RATIO"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MouseWidgetTest.PressMoveReleaseMovesAShape")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped child also exits with 0, so the pass line is checked too.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
