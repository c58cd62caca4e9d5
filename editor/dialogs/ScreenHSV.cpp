/*
 * Builds the HSV page and keeps its widgets in step with a THsvSliders model that holds the six
 * slider positions and the colour. Every input (a slider, the circle or setHsvPageColor) goes to
 * the model first. ShowSliders then reads all six positions back, along with their texts, the hue,
 * saturation and value bars, and the swatch. The circle is drawn only by the timer, when the
 * model's RedrawPending flag asks for it. Dragging on the circle is tracked by FDragging between
 * Pressed and Released.
 */
#include "editor/dialogs/ScreenHSV.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/QtStrings.h"
#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitSolidColors.h"

namespace {

namespace h = hsvpage;
using S = THsvSliders::TSlider;

// Bar size in pixels; each bar gets one colour per x, 65 steps in all.
constexpr int kBarWidth = 65;
constexpr int kBarHeight = 8;
constexpr QSize kSwatch{274, 19};
constexpr int kCircleSize = 89;
// Milliseconds between timer ticks, so the circle is redrawn at most ten times a second.
constexpr int kTimerInterval = 100;
// Both tables are indexed by the slider's number, so their order must match TSlider's: Hue,
// Saturation, Value, Red, Green, Blue as 0 to 5.
constexpr std::string_view kSliderNames[] = {h::TrackBarHue, h::TrackBarSaturation, h::TrackBarValue,
                                             h::TrackBarRed, h::TrackBarGreen,      h::TrackBarBlue};
constexpr const char* kSliderCaptions[] = {"Hue", "Saturation", "Value", "Red", "Green", "Blue"};

QRgb ToRgb(TRgbTriple pixel)
{
    return qRgb(pixel.R, pixel.G, pixel.B);
}

}  // namespace

TFormHSV& FormHSV()
{
    // Made once, on the first call, and deleted during QCoreApplication's teardown through this
    // same accessor.
    static TFormHSV* page = [] {
        auto* made = new TFormHSV();
        qAddPostRoutine([] { delete &FormHSV(); });
        return made;
    }();
    return *page;
}

TFormHSV::TFormHSV()
{
    setObjectName(ToQString(h::FormHSV));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    // BuildGroup fills FRows for three consecutive sliders starting at the one given, so both
    // calls must come before anything reads FRows.
    column->addWidget(BuildGroup("HSV", S::Hue));
    column->addWidget(BuildGroup("RGB", S::Red));

    auto* bottom = new QHBoxLayout();
    column->addLayout(bottom);
    auto* left = new QVBoxLayout();
    bottom->addLayout(left);
    auto* range = new QGroupBox(QStringLiteral("Range"), this);
    auto* rangeRow = new QHBoxLayout(range);
    auto* whole = Named(new QRadioButton(QStringLiteral("0 to 255"), range), h::RadioRange255);
    FUnitRange = Named(new QRadioButton(QStringLiteral("0.000 to 1.000"), range), h::RadioRangeUnit);
    whole->setChecked(true);
    rangeRow->addWidget(whole);
    rangeRow->addWidget(FUnitRange);
    // The group supplies one buttonClicked signal for both buttons; any click redraws the texts in
    // the chosen range.
    auto* group = new QButtonGroup(range);
    group->addButton(whole);
    group->addButton(FUnitRange);
    connect(group, &QButtonGroup::buttonClicked, this,
            [this] { Guarded("hsv range", [&] { ShowSliders(); }); });
    left->addWidget(range);
    auto* colorGroup = new QGroupBox(QStringLiteral("Color"), this);
    auto* colorRow = new QHBoxLayout(colorGroup);
    FSwatch = Named(new TPaletteImage(colorGroup), h::ImageRGB);
    FSwatch->setFixedSize(kSwatch);
    colorRow->addWidget(FSwatch);
    left->addWidget(colorGroup);
    auto* circleGroup = new QGroupBox(QStringLiteral("HSV Circle"), this);
    auto* circleRow = new QHBoxLayout(circleGroup);
    FCircle = Named(new TPaletteImage(circleGroup), h::ImageHS);
    FCircle->setFixedSize(kCircleSize, kCircleSize);
    circleRow->addWidget(FCircle);
    bottom->addWidget(circleGroup);
    // A press on the circle starts a drag and applies that point at once. Moves apply only while
    // the drag lasts, and Released ends it.
    connect(FCircle, &TPaletteImage::Pressed, this, [this](QPoint point) {
        FDragging = true;
        Guarded("hsv circle", [&] { CirclePoint(point); });
    });
    connect(FCircle, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        if (FDragging) Guarded("hsv circle", [&] { CirclePoint(point); });
    });
    connect(FCircle, &TPaletteImage::Released, this, [this] { FDragging = false; });

    FTimer = new QTimer(this);
    FTimer->setObjectName(ToQString(h::TimerUpdate));
    FTimer->setInterval(kTimerInterval);
    connect(FTimer, &QTimer::timeout, this, [this] { Guarded("hsv circle", [&] { TimerUpdateTimer(); }); });
    FTimer->start();

    // Whenever the model reports a picked colour, it is stored as PalettePickedColor().
    FSliders.OnPicked = [](TColor color) { PalettePickedColor() = color; };
    // The red, green and blue bars never change.
    for (int i = S::Red; i <= S::Blue; ++i) {
        QImage bar(kBarWidth, kBarHeight, QImage::Format_RGB32);
        for (int x = 0; x < kBarWidth; ++x) {
            const int v = 3 * x;
            const QRgb pixel = qRgb(i == S::Red ? v : 0, i == S::Green ? v : 0, i == S::Blue ? v : 0);
            for (int y = 0; y < kBarHeight; ++y) bar.setPixel(x, y, pixel);
        }
        FRows[static_cast<size_t>(i)].Bar->setPixmap(QPixmap::fromImage(bar));
    }
    // Set before the first colour is shown, so the first timer tick draws the circle.
    FSliders.RedrawPending = true;
    // Comes last because ShowSliders needs FUnitRange, FSwatch and every row built above.
    setHsvPageColor(PalettePickedColor());
}

QWidget* TFormHSV::BuildGroup(const char* caption, int first)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    // One grid row per slider: caption, colour bar, minimum text, slider, maximum text and value
    // text, in columns 0 to 5.
    for (int i = first; i < first + 3; ++i) {
        const auto slider = static_cast<S>(i);
        TRow& row = FRows[static_cast<size_t>(i)];
        const int r = i - first;
        grid->addWidget(new QLabel(QString::fromLatin1(kSliderCaptions[i]), group), r, 0);
        row.Bar = new QLabel(group);
        row.Bar->setFixedSize(kBarWidth, kBarHeight);
        grid->addWidget(row.Bar, r, 1);
        row.Min = new QLabel(group);
        row.Min->setMinimumWidth(30);
        row.Min->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(row.Min, r, 2);
        row.Slider = Named(new QSlider(Qt::Horizontal, group), kSliderNames[i]);
        // Slider positions are integers from 0 to the model's maximum for that slider; the 0.000
        // to 1.000 texts are produced separately.
        row.Slider->setRange(0, THsvSliders::Max(slider));
        row.Slider->setMinimumWidth(150);
        grid->addWidget(row.Slider, r, 3);
        row.Max = new QLabel(group);
        row.Max->setMinimumWidth(36);
        grid->addWidget(row.Max, r, 4);
        row.Value = new QLabel(group);
        row.Value->setMinimumWidth(60);
        grid->addWidget(row.Value, r, 5);
        // The slider is captured by value, so each handler names its own slider.
        connect(row.Slider, &QSlider::valueChanged, this, [this, slider](int position) {
            Guarded("hsv slider", [&] { SliderMoved(slider, position); });
        });
    }
    return group;
}

void TFormHSV::setHsvPageColor(TColor color)
{
    // The model takes the colour and sets all positions; the widgets follow in ShowSliders.
    FSliders.setHsvPageColor(color);
    ShowSliders();
}

void TFormHSV::SliderMoved(THsvSliders::TSlider slider, int position)
{
    // The model decides how the other sliders follow. ShowSliders then shows all six as the model
    // now holds them, including the one that moved.
    FSliders.SetPosition(slider, position);
    ShowSliders();
}

void TFormHSV::CirclePoint(QPoint point)
{
    // The point is in the circle image's coordinates; the radius is half its height, which is 44
    // for the 89-pixel circle.
    FSliders.ApplyCirclePoint(point.x(), point.y(), FCircle->height() / 2);
    ShowSliders();
}

void TFormHSV::ShowSliders()
{
    const bool unit = FUnitRange->isChecked();
    for (int i = 0; i < 6; ++i) {
        const auto slider = static_cast<S>(i);
        TRow& row = FRows[static_cast<size_t>(i)];
        {
            // Without the blocker, setValue would emit valueChanged and re-enter SliderMoved,
            // handing the model a position it just gave out. The inner scope lifts the block
            // before the next row.
            const QSignalBlocker quiet(row.Slider);
            row.Slider->setValue(FSliders.Position(slider));
        }
        // Minimum, maximum and value texts come from SliderTexts, in 0 to 255 or 0.000 to 1.000 as
        // the radio buttons choose.
        const TSliderTexts texts = SliderTexts(FSliders, slider, unit);
        row.Min->setText(ToQString(texts.Min));
        row.Max->setText(ToQString(texts.Max));
        row.Value->setText(ToQString(texts.Value));
    }
    DrawBars();
    QImage swatch(kSwatch, QImage::Format_RGB32);
    const TColor color = FSliders.Color();
    // The swatch is filled with the model's colour and replaced whole.
    swatch.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    FSwatch->SetImage(swatch);
}

void TFormHSV::DrawBars()
{
    const int hue = FSliders.Position(S::Hue), sat = FSliders.Position(S::Saturation),
              val = FSliders.Position(S::Value);
    // Each bar sweeps one of hue, saturation and value across x and holds the other two at their
    // current positions, so the bars change with every move. At x = 11 the hue bar is at hue 300 *
    // 11 / 55 = 60, the saturation bar at 33 and the value bar at 44.
    for (int i = S::Hue; i <= S::Value; ++i) {
        QImage bar(kBarWidth, kBarHeight, QImage::Format_RGB32);
        for (int x = 0; x < kBarWidth; ++x) {
            const TRgbTriple pixel = i == S::Hue          ? hsvToRgbTriple(MulDiv(300, x, 55), sat, val)
                                     : i == S::Saturation ? hsvToRgbTriple(hue, 3 * x, val)
                                                          : hsvToRgbTriple(hue, sat, 4 * x);
            for (int y = 0; y < kBarHeight; ++y) bar.setPixel(x, y, ToRgb(pixel));
        }
        FRows[static_cast<size_t>(i)].Bar->setPixmap(QPixmap::fromImage(bar));
    }
}

void TFormHSV::TimerUpdateTimer()
{
    // Ticks with no pending request redraw nothing.
    if (!FSliders.RedrawPending) return;
    DrawCircle();
    // Cleared only after the new image is in place.
    FSliders.RedrawPending = false;
}

void TFormHSV::DrawCircle()
{
    const int size = FCircle->height(), r = size / 2;
    QImage image(size, size, QImage::Format_RGB32);
    // Wherever CirclePixel gives no colour, the pixel keeps the palette's button colour.
    image.fill(palette().color(QPalette::Button));
    const int value = FSliders.Position(S::Value), sat = FSliders.Position(S::Saturation),
              hue = FSliders.Position(S::Hue);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (const std::optional<TRgbTriple> pixel = CirclePixel(x, y, r, value))
                image.setPixel(x, y, ToRgb(*pixel));
    QPainter painter(&image);
    // A grey ring marks the current saturation as a radius. With r = 44 and saturation 128, the
    // ring radius is 44 * 128 / 255, about 22. At 0 or 255 no ring is drawn.
    if (sat >= 1 && sat <= 254) {
        const int ring = MulDiv(r, sat, 255);
        painter.setPen(QColor(192, 192, 192));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPoint(r, r), ring, ring);
    }
    // The black hue line runs from the centre to HueLineEnd, and only when saturation is above 0
    // and hue lies from 0 to 360.
    if (sat != 0 && hue >= 0 && hue <= 360) {
        painter.setPen(Qt::black);
        painter.drawLine(QPoint(r, r), HueLineEnd(r, hue));
    }
    // The painter is ended before the image is handed on, so all drawing is finished in it.
    painter.end();
    FCircle->SetImage(image);
}
