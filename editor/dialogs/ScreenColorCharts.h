#pragma once
// The Color Charts page of the colour palettes window: the 24 patches of the Macbeth chart and a grid of 455
// named colours, each labelled while the pointer is over it; a click picks the colour under the pointer. The
// keys do the same on a chart that has the focus: the arrows move a marked cell, Enter or Space picks it.

#include <QWidget>
#include <string_view>

class QLabel;
class QTabWidget;
class TPaletteImage;

namespace charts {
using N = std::string_view;
inline constexpr N FormColorCharts = "FormColorCharts";
inline constexpr N PageControlCharts = "PageControlCharts";
inline constexpr N TabSheetGretag = "TabSheetGretag";
inline constexpr N TabSheetNetscape = "TabSheetNetscape";
inline constexpr N ImageGretag = "ImageGretag";
inline constexpr N ImageNetscape = "ImageNetscape";
inline constexpr N LabelGretag = "LabelGretag";
inline constexpr N LabelNetscape = "LabelNetscape";
}  // namespace charts

class TFormColorCharts : public QWidget {
    Q_OBJECT
public:
    TFormColorCharts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* FTabs = nullptr;
    QWidget* FSheetGretag = nullptr;
    QWidget* FSheetNetscape = nullptr;
    TPaletteImage* FImageGretag = nullptr;
    TPaletteImage* FImageNetscape = nullptr;
    QLabel* FLabelGretag = nullptr;
    QLabel* FLabelNetscape = nullptr;
    QSize FCell;
};

// The one page, made on first use; it lives as long as the application.
TFormColorCharts& FormColorCharts();
