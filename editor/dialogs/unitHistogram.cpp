/*
 * Shows a modal, fixed-size window that charts a shape's grey, blue, green and red value counts as
 * stepped area series over values 0 to 255. It also has check boxes that hide each series and one
 * that switches auto-levels. showHistogram hands the shape to FHistogram and enables the
 * auto-levels box by what FHistogram allows. FillSeries then rebuilds every outline from the
 * counts and stretches the y axis to the highest count. A click on auto-levels goes through
 * setAutoLevels, which refills the chart, and then sets the box from FHistogram's state. The
 * controls are placed by fixed geometry rather than layouts, so these constants share one pixel
 * space.
 */
#include "editor/dialogs/unitHistogram.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QPushButton>
#include <QValueAxis>
#include <algorithm>
#include <iterator>

#include "editor/QtStrings.h"
#include "editor/frame/Guarded.h"

namespace {

// The chart gets what the title and footer leave: 320 - 32 - 44 = 244 pixels high.
constexpr int kClientWidth = 463;
constexpr int kClientHeight = 320;
constexpr int kTitleHeight = 32;
constexpr int kFooterHeight = 44;

// Name becomes the series' object name; Color is used for both its fill and its border.
struct TSeriesSpec {
    std::string_view Name;
    QColor Color;
};
// Drawn in this order: grey first, red on top.
const TSeriesSpec kSeries[] = {{histogram::srGray, QColor(0, 0, 0)},
                               {histogram::srBlue, QColor(0, 0, 255)},
                               {histogram::srGreen, QColor(0, 255, 0)},
                               {histogram::srRed, QColor(255, 0, 0)}};

// A bar as wide as its value's step: the outline runs flat across each value's whole cell, so neighbouring
// bars touch and the area under the outline is the bar chart.
QList<QPointF> StepOutline(const std::array<int, 256>& counts)
{
    // Two points per value give 512 points: value 10 with count 7 adds (9.5, 7) and (10.5, 7).
    QList<QPointF> points;
    points.reserve(2 * 256);
    for (int v = 0; v < 256; ++v) {
        points.append(QPointF(v - 0.5, counts[v]));
        points.append(QPointF(v + 0.5, counts[v]));
    }
    return points;
}

}  // namespace

TfmHistogram::TfmHistogram(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(ToQString(histogram::fmHistogram));
    setWindowTitle(QStringLiteral("Histogram"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    auto* titlePanel = new QFrame(this);
    titlePanel->setGeometry(0, 0, kClientWidth, kTitleHeight);
    auto* title = new QLabel(QStringLiteral("Histogram"), titlePanel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setGeometry(12, 0, kClientWidth - 24, kTitleHeight);

    FChart = new QChart();
    FChart->legend()->setVisible(false);
    FChart->setTitle(QString());
    FChart->setBackgroundRoundness(0);
    FChart->setMargins(QMargins(4, 4, 4, 4));
    FAxisX = new QValueAxis(FChart);
    // The range runs to the outer edges of the first and last cells, so the bars for 0 and 255
    // show at full width.
    FAxisX->setRange(-0.5, 255.5);
    FAxisX->setLabelFormat(QStringLiteral("%d"));
    FAxisX->setTickCount(6);
    FAxisY = new QValueAxis(FChart);
    // A range to start with; FillSeries sets the real top once counts exist.
    FAxisY->setRange(0, 1);
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    // The counts' scale needs no axis of its own: the bars are read against each other.
    FAxisY->setVisible(false);
    // Index i means the same colour in kSeries, FSeries, FOutlines and the table order in
    // FillSeries: grey, blue, green, red.
    for (size_t i = 0; i < FSeries.size(); ++i) {
        FOutlines[i] = new QLineSeries(FChart);
        // The line series is the area's upper edge and is what FillSeries refills; the area series
        // is what the chart shows and the boxes hide.
        auto* series = new QAreaSeries(FOutlines[i]);
        series->setObjectName(ToQString(kSeries[i].Name));
        series->setColor(kSeries[i].Color);
        series->setBorderColor(kSeries[i].Color);
        series->setPointLabelsVisible(false);
        FChart->addSeries(series);
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
        FSeries[i] = series;
    }
    auto* view = new QChartView(FChart, this);
    view->setObjectName(ToQString(histogram::chtHistogram));
    view->setGeometry(0, kTitleHeight, kClientWidth, kClientHeight - kTitleHeight - kFooterHeight);
    view->setFrameShape(QFrame::NoFrame);
    // The chart is only looked at: Tab passes it by.
    view->setFocusPolicy(Qt::NoFocus);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    footer->setGeometry(0, kClientHeight - kFooterHeight, kClientWidth, kFooterHeight);
    footer->setFrameShape(QFrame::StyledPanel);
    // The boxes are listed in series order, though they stand at x 8, 226, 158 and 94, so boxes[i]
    // switches FSeries[i].
    QCheckBox* boxes[] = {AddBox(histogram::chbGrayScale, QStringLiteral("Gray&scale"), 8, 82),
                          AddBox(histogram::chbBlue, QStringLiteral("&Blue"), 226, 56),
                          AddBox(histogram::chbGreen, QStringLiteral("&Green"), 158, 64),
                          AddBox(histogram::chbRed, QStringLiteral("&Red"), 94, 56)};
    for (size_t i = 0; i < FSeries.size(); ++i) {
        boxes[i]->setChecked(true);
        QAreaSeries* series = FSeries[i];
        connect(boxes[i], &QCheckBox::toggled, series, &QAreaSeries::setVisible);
    }
    FAutoLevels = AddBox(histogram::chbAutoLevels, QStringLiteral("&Auto-Levels"), 286, 96);
    connect(FAutoLevels, &QCheckBox::clicked, this, [this](bool on) {
        Guarded("Auto-Levels", [&] { setAutoLevels(on); });
        // The box follows what is on the shape, also when the change failed halfway.
        FAutoLevels->setChecked(FHistogram.AutoLevelsOn());
    });

    FOk = new QPushButton(QStringLiteral("&Ok"), footer);
    FOk->setObjectName(ToQString(histogram::btnOk));
    // 463 - 80 = 383 puts the 72-wide button 8 pixels from the right edge.
    FOk->setGeometry(kClientWidth - 80, 8, 72, 28);
    // Enter anywhere in the window presses Ok; Esc closes it as any dialog's does.
    FOk->setDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    // Tab goes along the footer from left to right, as the boxes stand there.
    QWidget* readingOrder[] = {boxes[0], boxes[3], boxes[2], boxes[1], FAutoLevels, FOk};
    // Each widget is chained to the next, so Tab runs Grayscale, Red, Green, Blue, Auto-Levels,
    // Ok.
    for (size_t i = 1; i < std::size(readingOrder); ++i) setTabOrder(readingOrder[i - 1], readingOrder[i]);
}

QCheckBox* TfmHistogram::AddBox(std::string_view name, const QString& caption, int left, int width)
{
    // The footer is found by its object name, so it must already exist and be named "pnlFooter"
    // before any box is added.
    auto* footer = findChild<QFrame*>(QStringLiteral("pnlFooter"));
    auto* box = new QCheckBox(caption, footer);
    box->setObjectName(ToQString(name));
    box->setGeometry(left, 10, width, 24);
    return box;
}

void TfmHistogram::showHistogram(TdtpShape& shape)
{
    FHistogram.showHistogram(shape);
    // The box is enabled or disabled again for each shape shown.
    FAutoLevels->setEnabled(FHistogram.AutoLevelsAllowed());
    FillSeries();
}

void TfmHistogram::setAutoLevels(bool on)
{
    FHistogram.setAutoLevels(on);
    FillSeries();
}

void TfmHistogram::FillSeries()
{
    // The outlines are cleared first, so a shape without counts shows an empty chart rather than
    // the previous shape's bars.
    for (QLineSeries* outline : FOutlines) outline->clear();
    if (!FHistogram.HasCounts()) return;
    const THistogramCounts& counts = FHistogram.Counts();
    const std::array<const std::array<int, 256>*, 4> tables = {&counts.Gray, &counts.Blue, &counts.Green,
                                                               &counts.Red};
    // Starting at 1 keeps the y range from becoming 0..0 when all counts are zero; with table
    // peaks of 40, 310, 95 and 12 the range is 0..310.
    int highest = 1;
    for (size_t i = 0; i < tables.size(); ++i) {
        FOutlines[i]->replace(StepOutline(*tables[i]));
        highest = std::max(highest, *std::max_element(tables[i]->begin(), tables[i]->end()));
    }
    FAxisY->setRange(0, highest);
}
