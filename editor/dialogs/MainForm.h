#pragma once
// The Spectroscope page of the colour palettes window: a hue and lightness field, saturation and brightness
// ramps of the current colour, a picture of the user's own, numeric RGB, HSL and hexadecimal entry, and
// eight stored colours. Every change of its colour becomes the window's picked colour.

#include <QImage>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>

#include "editor/models/ColorPalettes.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TEditorServices;
class TPaletteImage;

namespace spectroscope {
using N = std::string_view;
inline constexpr N Spectroscope = "Spectroscope";
inline constexpr N Palettes = "Palettes";
inline constexpr N ImageColor = "ImageColor";
inline constexpr N ImageSaturation = "ImageSaturation";
inline constexpr N ImageBrightness = "ImageBrightness";
inline constexpr N ImageCustom = "ImageCustom";
inline constexpr N ScrollBoxCustom = "ScrollBoxCustom";
inline constexpr N EditRed = "EditRed";
inline constexpr N EditGreen = "EditGreen";
inline constexpr N EditBlue = "EditBlue";
inline constexpr N EditHue = "EditHue";
inline constexpr N EditSaturation = "EditSaturation";
inline constexpr N EditLightness = "EditLightness";
inline constexpr N EditHex = "EditHex";
inline constexpr N PanelColor = "PanelColor";
}  // namespace spectroscope

class TSpectroscope : public QWidget {
    Q_OBJECT
public:
    TSpectroscope();

    // The first tab, and the colour as the current one.
    void setSpectroscopeColor(TColor color);
    TColor CurrentColor() const { return FColor.Current(); }
    double Zoom() const { return FZoom; }
    QSize NaturalSize() const { return FNatural.size(); }

    // The custom palette's menu.
    void OpenFile();
    void ZoomOutClick();
    void ZoomInClick();
    void OriginalSizeClick();

    // Where messages and the file chooser go; set by the window that hosts the page.
    TEditorServices* Services = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TEditKind { Rgb, Hsl, Hex };
    struct TEdit {
        QLineEdit* Edit;
        TEditKind Kind;
        int Max;
    };

    void BuildPickers();
    void BuildEntries(QWidget* column);
    void BuildStoredColors(QWidget* column);
    void UpdateAllColors();
    void UpdatePalettes();
    void SetColor(TColor color);
    void Pick(TPaletteImage& image, QPoint point);
    void PickCustom(QPoint point);
    void ResizeCustom();
    // Enter or leaving: the edit's entry is checked and, when valid, taken. False when it was refused.
    bool TakeEntry(const TEdit& edit, bool leaving);
    void Refuse(const TEdit& edit, const std::string& message, bool enter);

    TSpectroscopeColor FColor;
    THsl FHsl;
    double FZoom = 1.0;
    QImage FNatural;
    bool FDragging = false;
    bool FChecking = false;

    QTabWidget* FTabs = nullptr;
    TPaletteImage* FImageColor = nullptr;
    TPaletteImage* FImageSaturation = nullptr;
    TPaletteImage* FImageBrightness = nullptr;
    TPaletteImage* FImageCustom = nullptr;
    QScrollArea* FScrollBox = nullptr;
    std::vector<TEdit> FEdits;
    QLineEdit* FEditHex = nullptr;
    QPushButton* FPanelColor = nullptr;
    std::array<QPushButton*, 8> FStackPanels{};
    std::array<QLabel*, 8> FStackLabels{};
};

// The one page, made on first use; it lives as long as the application.
TSpectroscope& Spectroscope();
