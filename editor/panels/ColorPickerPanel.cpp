/*
 * Builds the screen colour picker's controls on two ribbon bars and runs each pick.
 * BuildColorPickerPanel gives each bar a start button, a black-framed magnifier, colour buttons
 * and hidden sliders, then registers the bar with one TPickerDriver that the window owns. A start
 * click runs the bar's start routine through the driver. If the shared TScreenPickerState then
 * reports Picking, the driver grabs the pointer and starts both bars' timers; each tick calls
 * PickTimerTick and repaints the magnifier from that state. A left or right press on the window
 * ends the pick through EndPick.
 */
#include "editor/panels/ColorPickerPanel.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "editor/QtStrings.h"
#include "editor/commands/ColorPicker.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

namespace {

using N = std::string_view;

// The object names this file gives its widgets, one for each Named call below, returned by
// ColorPickerPanelNames.
constexpr N kNames[] = {ctl::bColorPicker, ctl::MagPnl,  ctl::MagBox,        ctl::cpbPicker,
                        ctl::TrackR,       ctl::TrackG,  ctl::TrackB,        ctl::btncolPicker,
                        ctl::magPnl1,      ctl::magBox1, ctl::cpbPicker1,    ctl::TrackR1,
                        ctl::TrackG1,      ctl::TrackB1, ctl::cpbWindowColor};

// Interval of each bar's timer, so a running bar samples up to 20 times a second.
constexpr int kTickMs = 50;
// The sample is stretched to this square, whatever the size of the box that shows it.
constexpr int kMagnifiedSide = 48;

// Alpha is dropped; each channel of 0..255 fits uint8_t without loss.
TColor ToTColor(const QColor& color)
{
    return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

// Shows the picker's last sample, each sampled pixel a block of the magnified square.
class TMagnifier : public QWidget {
public:
    TMagnifier(const TScreenPickerState& picker, QWidget* parent) : QWidget(parent), FPicker(picker) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // The sample is drawn only when the bitmap holds exactly n*n pixels, e.g. 49 for n = 7;
        // otherwise the box stays black.
        const int n = FPicker.SampleSize;
        if (n <= 0 || FPicker.SampleBitmap.size() != static_cast<size_t>(n * n)) return;
        QImage sample(n, n, QImage::Format_RGB32);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                sample.setPixel(x, y, 0xFF000000u | FPicker.SampleBitmap[static_cast<size_t>(y * n + x)]);
        // With smoothing off each sampled pixel becomes a hard-edged block, e.g. n = 8 gives 6x6
        // blocks in the 48-pixel square.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, kMagnifiedSide, kMagnifiedSide), sample);
    }

private:
    // A reference into the editor state, read again at each paint, so every repaint shows the
    // latest sample.
    const TScreenPickerState& FPicker;
};

// One bar's timer and magnifier. The timer runs while a pick runs or while the bar is seen once a pick
// has opened the screen; otherwise nothing reads the screen.
struct TPickerBar {
    // Either kColorPickerBar or kCanvasToolBar, passed to PickTimerTick on every tick.
    int Target = 0;
    QWidget* Bar = nullptr;
    QTimer* Timer = nullptr;
    TMagnifier* Magnifier = nullptr;
};

// Drives both bars: their timers, the grab of the pointer while a pick runs and the press that ends it.
class TPickerDriver : public QObject {
public:
    explicit TPickerDriver(TPanelSite& site)
        : QObject(&site.Window), FWindow(site.Window), FContext(site.Context)
    {
    }

    TPickerBar& Add(int target, QWidget& bar, TMagnifier& magnifier)
    {
        // The canvas bar takes slot 1 and any other target slot 0, so adding the same kind twice
        // replaces the first record.
        TPickerBar& b = FBars[target == kCanvasToolBar ? 1 : 0];
        b = {target, &bar, new QTimer(this), &magnifier};
        b.Timer->setInterval(kTickMs);
        // The lambda keeps a reference to the slot; it stays valid because FBars is a fixed member
        // array of the driver that owns the timer.
        QObject::connect(b.Timer, &QTimer::timeout, this, [this, &b] { Tick(b); });
        bar.installEventFilter(this);
        return b;
    }

    // The routine runs first. Only if it leaves a pick running does the driver grab the pointer;
    // otherwise it just repaints the magnifiers.
    void Start(void (*routine)(TEditorContext&))
    {
        Guarded("colour picker", [&] { routine(FContext); });
        if (!FContext.State.ScreenPicker.Picking) {
            for (TPickerBar& b : FBars) b.Magnifier->update();
            return;
        }
        // FScreenOpen is never cleared, so after the first pick, showing a bar restarts its timer.
        FPicking = FScreenOpen = true;
        // While the grab holds, mouse events go to the window, so the press that ends the pick
        // reaches the window branch of eventFilter.
        FWindow.grabMouse(Qt::CrossCursor);
        FWindow.installEventFilter(this);
        for (TPickerBar& b : FBars) {
            b.Timer->start();
            // An immediate tick fills the magnifier without waiting the first 50 ms.
            Tick(b);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only left and right presses end the pick; false is returned so the window still gets the
        // press.
        if (watched == &FWindow) {
            if (event->type() == QEvent::MouseButtonPress) {
                const auto button = static_cast<QMouseEvent*>(event)->button();
                if (button == Qt::LeftButton || button == Qt::RightButton) End();
            }
            return false;
        }
        // The window hides its bars also while it is destroyed, after the context: only own flags here.
        for (TPickerBar& b : FBars) {
            if (watched != b.Bar) continue;
            // A shown bar restarts its timer only once a pick has opened the screen; a hidden bar
            // stops only when no pick runs.
            if (event->type() == QEvent::Show && FScreenOpen) b.Timer->start();
            if (event->type() == QEvent::Hide && !FPicking) b.Timer->stop();
        }
        return false;
    }

private:
    void Tick(TPickerBar& b)
    {
        const TScreenPickerState& picker = FContext.State.ScreenPicker;
        // A timer stops itself when no pick runs and its bar is hidden.
        if (!picker.Picking && !b.Bar->isVisible()) {
            b.Timer->stop();
            return;
        }
        Guarded("colour picker tick", [&] { PickTimerTick(FContext, b.Target); });
        b.Magnifier->update();
    }

    void End()
    {
        // FPicking is cleared before EndPick runs, so a Hide during it stops that bar's timer.
        FPicking = false;
        FWindow.removeEventFilter(this);
        FWindow.releaseMouse();
        Guarded("colour picker end", [&] { EndPick(FContext); });
        for (TPickerBar& b : FBars) {
            b.Magnifier->update();
            // Visible bars keep ticking, so PickTimerTick goes on being called for them after the
            // pick.
            if (!b.Bar->isVisible()) b.Timer->stop();
        }
        FWindow.activateWindow();
    }

    QWidget& FWindow;
    TEditorContext& FContext;
    TPickerBar FBars[2];
    bool FPicking = false;
    bool FScreenOpen = false;
};

// Sets the Qt object name from the ctl name and returns the same pointer, so creation and naming
// fit in one expression.
template <class T>
T* Named(T* widget, N name)
{
    widget->setObjectName(ToQString(name));
    return widget;
}

QToolButton* AddStartButton(QHBoxLayout& row, QWidget& bar, N name)
{
    auto* button = Named(new QToolButton(&bar), name);
    button->setText(QStringLiteral("Color Picker"));
    button->setCursor(Qt::CrossCursor);
    row.addWidget(button);
    return button;
}

TMagnifier& AddMagnifier(QHBoxLayout& row, QWidget& bar, const TScreenPickerState& picker, N panelName,
                         N boxName, QSize panelSize)
{
    auto* panel = Named(new QFrame(&bar), panelName);
    panel->setFixedSize(panelSize);
    panel->setAutoFillBackground(true);
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);
    auto* magnifier = Named(new TMagnifier(picker, panel), boxName);
    // The box is inset one pixel on each side, leaving a black border: a 49x49 panel gives a 47x47
    // box.
    magnifier->setGeometry(1, 1, panelSize.width() - 2, panelSize.height() - 2);
    magnifier->setToolTip(QStringLiteral("Magnified image of pixels under the cursor "));
    row.addWidget(panel);
    return *magnifier;
}

// The sliders only record a colour; the user never sees them.
void AddHiddenSliders(QWidget& bar, std::initializer_list<N> names)
{
    for (N name : names) {
        auto* slider = Named(new QSlider(Qt::Horizontal, &bar), name);
        slider->setRange(0, 255);
        slider->setVisible(false);
    }
}

// The label is optional. The context is captured as a pointer, and each pick hands the routine the
// colour as a TColor.
TColorButton* AddColorButton(QHBoxLayout& row, QWidget& bar, N name, const char* label, TEditorContext& ctx,
                             void (*routine)(TEditorContext&, TColor))
{
    auto* button = Named(new TColorButton(&bar), name);
    button->setFixedSize(32, 32);
    row.addWidget(button);
    if (label != nullptr) row.addWidget(new QLabel(QString::fromUtf8(label), &bar));
    TEditorContext* context = &ctx;
    QObject::connect(button, &TColorButton::ColorPicked, button, [context, routine](const QColor& color) {
        Guarded("colour button", [&] { routine(*context, ToTColor(color)); });
    });
    return button;
}

}  // namespace

void BuildColorPickerPanel(TPanelSite& site)
{
    TEditorContext& ctx = site.Context;
    auto* driver = new TPickerDriver(site);
    const TScreenPickerState& picker = ctx.State.ScreenPicker;

    auto& pickerBar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBarCPicker);
    QHBoxLayout& row = *pickerBar.Content();
    QToolButton* start = AddStartButton(row, pickerBar, ctl::bColorPicker);
    TMagnifier& magnifier = AddMagnifier(row, pickerBar, picker, ctl::MagPnl, ctl::MagBox, QSize(49, 49));
    // The Color Picker bar's colour button is created but hidden.
    AddColorButton(row, pickerBar, ctl::cpbPicker, nullptr, ctx, cpbPickerChange)->setVisible(false);
    AddHiddenSliders(pickerBar, {ctl::TrackR, ctl::TrackG, ctl::TrackB});
    driver->Add(kColorPickerBar, pickerBar, magnifier);
    QObject::connect(start, &QToolButton::clicked, driver, [driver] { driver->Start(bColorPickerClick); });

    auto& canvasBar = FrameOf<TRibbonToolBar>(site, frames::AdvFormatCanvasTool);
    QHBoxLayout& canvasRow = *canvasBar.Content();
    QToolButton* canvasStart = AddStartButton(canvasRow, canvasBar, ctl::btncolPicker);
    TMagnifier& canvasMagnifier =
        AddMagnifier(canvasRow, canvasBar, picker, ctl::magPnl1, ctl::magBox1, QSize(52, 25));
    AddColorButton(canvasRow, canvasBar, ctl::cpbPicker1, "Canvas Color", ctx, cpbPicker1Change);
    AddHiddenSliders(canvasBar, {ctl::TrackR1, ctl::TrackG1, ctl::TrackB1});
    AddColorButton(canvasRow, canvasBar, ctl::cpbWindowColor, "Work Space\nColor", ctx, cpbWindowColorChange);
    driver->Add(kCanvasToolBar, canvasBar, canvasMagnifier);
    QObject::connect(canvasStart, &QToolButton::clicked, driver,
                     [driver] { driver->Start(btncolPickerClick); });

    TEditorContext* context = &ctx;
    // The menu item calls ColorPicker1Click directly, not through the driver, so this path neither
    // grabs the pointer nor starts timers.
    QObject::connect(&FrameOf<QAction>(site, frames::ColorPicker1), &QAction::triggered, driver,
                     [context] { Guarded("colour menu", [&] { ColorPicker1Click(*context); }); });
}

std::span<const std::string_view> ColorPickerPanelNames()
{
    return kNames;
}
