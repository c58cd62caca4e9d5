#pragma once
// The HSV page of the colour palettes window: hue, saturation and value sliders coupled to red, green and
// blue sliders, a bar of colours beside each, a swatch, and a hue and saturation circle to pick from. The
// circle is redrawn on a timer, at most ten times a second, after a change asked for it.

#include <QWidget>
#include <array>
#include <string_view>

#include "editor/models/ColorPalettes.h"

class QLabel;
class QRadioButton;
class QSlider;
class QTimer;
class TPaletteImage;

namespace hsvpage {
using N = std::string_view;
inline constexpr N FormHSV = "FormHSV";
inline constexpr N TrackBarHue = "TrackBarHue";
inline constexpr N TrackBarSaturation = "TrackBarSaturation";
inline constexpr N TrackBarValue = "TrackBarValue";
inline constexpr N TrackBarRed = "TrackBarRed";
inline constexpr N TrackBarGreen = "TrackBarGreen";
inline constexpr N TrackBarBlue = "TrackBarBlue";
inline constexpr N ImageRGB = "ImageRGB";
inline constexpr N ImageHS = "ImageHS";
inline constexpr N TimerUpdate = "TimerUpdate";
inline constexpr N RadioRange255 = "RadioRange255";
inline constexpr N RadioRangeUnit = "RadioRangeUnit";
}  // namespace hsvpage

class TFormHSV : public QWidget {
    Q_OBJECT
public:
    TFormHSV();

    void setHsvPageColor(TColor color);
    const THsvSliders& Sliders() const { return FSliders; }
    // The timer's work: the circle is drawn when a change asked for it.
    void TimerUpdateTimer();

private:
    struct TRow {
        QSlider* Slider = nullptr;
        QLabel* Bar = nullptr;
        QLabel* Min = nullptr;
        QLabel* Max = nullptr;
        QLabel* Value = nullptr;
    };

    QWidget* BuildGroup(const char* caption, int first);
    void SliderMoved(THsvSliders::TSlider slider, int position);
    // Sliders, labels, bars and swatch show the model; no handler runs.
    void ShowSliders();
    void DrawBars();
    void DrawCircle();
    void CirclePoint(QPoint point);

    THsvSliders FSliders;
    std::array<TRow, 6> FRows{};
    QRadioButton* FUnitRange = nullptr;
    TPaletteImage* FSwatch = nullptr;
    TPaletteImage* FCircle = nullptr;
    QTimer* FTimer = nullptr;
    bool FDragging = false;
};

// The one page, made on first use; it lives as long as the application.
TFormHSV& FormHSV();
