#pragma once
// The Histogram window: the red, green, blue and grey counts of one shape as overlaid bar charts, with boxes
// that show or hide each series and an "Auto-Levels" box that puts a brightness and contrast effect on the
// shape (and takes it away again). Closing keeps whatever the box did to the shape.

#include <QDialog>
#include <array>
#include <string_view>

#include "editor/models/Histogram.h"

class QAreaSeries;
class QChart;
class QCheckBox;
class QLineSeries;
class QPushButton;
class QValueAxis;
class TdtpShape;

namespace histogram {
using N = std::string_view;
inline constexpr N fmHistogram = "fmHistogram";
inline constexpr N btnOk = "btnOk";
inline constexpr N chbGrayScale = "chbGrayScale";
inline constexpr N chbRed = "chbRed";
inline constexpr N chbGreen = "chbGreen";
inline constexpr N chbBlue = "chbBlue";
inline constexpr N chbAutoLevels = "chbAutoLevels";
inline constexpr N chtHistogram = "chtHistogram";
// The series in the order they are drawn: each later one covers the earlier ones where they overlap.
inline constexpr N srGray = "srGray";
inline constexpr N srBlue = "srBlue";
inline constexpr N srGreen = "srGreen";
inline constexpr N srRed = "srRed";
}  // namespace histogram

class TfmHistogram : public QDialog {
    Q_OBJECT
public:
    explicit TfmHistogram(QWidget* parent = nullptr);

    // Renders and counts the shape and shows its counts; Auto-Levels is offered only for a shape with
    // effects.
    void showHistogram(TdtpShape& shape);
    void setAutoLevels(bool on);
    const THistogram& Histogram() const { return FHistogram; }

private:
    QCheckBox* AddBox(std::string_view name, const QString& caption, int left, int width);
    // Clears the series, then shows the counts when there are any.
    void FillSeries();

    THistogram FHistogram;
    QChart* FChart = nullptr;
    QValueAxis* FAxisX = nullptr;
    QValueAxis* FAxisY = nullptr;
    // srGray, srBlue, srGreen, srRed, with their outlines.
    std::array<QAreaSeries*, 4> FSeries{};
    std::array<QLineSeries*, 4> FOutlines{};
    QPushButton* FOk = nullptr;
    QCheckBox* FAutoLevels = nullptr;
};
