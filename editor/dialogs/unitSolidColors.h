#pragma once
// The "Color Palettes" window: an item list on the left chooses one of three pages (the Spectroscope, the
// colour charts, the HSV page), which it hosts in its centre panel. The pages are made once for the
// program's life and move into each new window; whatever the user picks on any page becomes the window's
// colour at once. Apply hands that colour back; Cancel, Esc and closing hand back nothing.

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Colors.h"

class QCursor;
class QListWidget;
class QPushButton;
class TEditorServices;

namespace palettes {
using N = std::string_view;
inline constexpr N frmSolidColors = "frmSolidColors";
inline constexpr N ibarPreferences = "ibarPreferences";
inline constexpr N panelSoidColors = "panelSoidColors";
inline constexpr N btnApply = "btnApply";
inline constexpr N btnCancel = "btnCancel";
}  // namespace palettes

// The colour the pages pick into: the open window's, kept between windows like the pages themselves.
TColor& PalettePickedColor();
// The eyedropper the pages' pictures show under the pointer; its tip is the point picked.
QCursor EyedropCursor();
// The colour of a picture's pixel, alpha dropped.
TColor PixelColor(const QImage& image, QPoint point);

// A picture the user picks colours from with the mouse: drawn scaled to the widget's size, with a 5 x 5
// cursor shape where the last pick was.
class TPaletteImage : public QWidget {
    Q_OBJECT
public:
    explicit TPaletteImage(QWidget* parent = nullptr);

    void SetImage(QImage image);
    const QImage& Image() const { return FImage; }
    // The cursor shape's top left corner; none hides it.
    void SetCursorShape(std::optional<QPoint> topLeft);
    std::optional<QPoint> CursorShape() const { return FCursorShape; }

signals:
    void Pressed(QPoint point);
    // While a button is down, and with tracking on also without.
    void Moved(QPoint point, bool buttonDown);
    void Released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FImage;
    std::optional<QPoint> FCursorShape;
};

class TfrmSolidColors : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSolidColors(TEditorServices& services, QWidget* parent = nullptr);
    // The pages are taken out first: they outlive the window.
    ~TfrmSolidColors() override;

    // The page shown first and the colour the pages start from; then shown modally. The colour picked on
    // Apply, nothing otherwise. With applyRefusal, Apply is disabled and its tip says why.
    std::optional<TColor> showColorPalettes(int page, TColor picked, const std::string& applyRefusal = {});
    // What showColorPalettes does before the modal loop, for a caller that shows the window itself.
    void Prepare(int page, TColor picked, const std::string& applyRefusal = {});
    // The window's answer once it has closed.
    std::optional<TColor> Answer() const;
    // Hosts page 1, 2 or 3 in front of the pages hosted before; other numbers do nothing.
    void showPalettePage(int page);

    // The page to show first.
    int Tag = 1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ItemClicked(int row);

    TEditorServices& FServices;
    QListWidget* FItems = nullptr;
    QWidget* FHost = nullptr;
    QPushButton* FApply = nullptr;
    QPushButton* FCancel = nullptr;
};
