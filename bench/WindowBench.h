#pragma once
// What the benchmarks of the real main window share: quiet services, the one offscreen application, and a
// page with one selected 127 mm rectangle whose render cache at 300 dpi is 2.25 MP (the view zoomed to 11.8
// pixels a millimetre).

#include <QApplication>
#include <memory>
#include <string_view>

#include "../tests/editor/PanelStandIns.h"
#include "editor/QtServices.h"
#include "editor/models/MainController.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

// The real services, whose waits run on the clock, without the start page and the prompts, which would wait
// for a user.
class TWindowBenchServices : public TQtServices {
public:
    void RunStartPage(THomePageHost&) override {}
    TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons) override
    {
        ++Told;
        return mrOk;
    }
    int Told = 0;  // the messages the window would have shown
};

inline QApplication& BenchApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the windows' last events must still find it.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

struct TShapeBenchWindow {
    static constexpr float kShapeMm = 127;
    static constexpr double kCacheDpm = 1500 / kShapeMm;

    TWindowBenchServices Services;
    TfrmMain Window{Services, {}};
    TdtpRectangleShape* Shape = nullptr;

    // extra, when given, runs after the shape's fixed effects.
    explicit TShapeBenchWindow(std::unique_ptr<TdtpEffect> extra = nullptr)
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        auto shape = std::make_unique<TdtpRectangleShape>();
        Shape = shape.get();
        GiveEffectStack(*Shape);
        if (extra) Shape->AddEffect(std::move(extra));
        document.AddShape(std::move(shape));
        Shape->SetDocBounds(0, 0, kShapeMm, kShapeMm);
        Shape->SetSelected(true);
        document.SetFocusedShape(Shape);
        Window.Controller().FDocumentSelectionChanged();
        // After the window's first zoom to the page.
        Paint();
        document.SetZoomPercent(
            static_cast<float>(document.ZoomPercent() * kCacheDpm / document.ScreenDpm()));
        Paint();
    }

    template <class T>
    T& Control(std::string_view name)
    {
        return *Window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    void Paint()
    {
        QApplication::processEvents();
        Window.repaint();
    }
};
