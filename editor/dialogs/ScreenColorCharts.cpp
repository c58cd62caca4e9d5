/*
 * Builds the Color Charts page: two tabs, each with a chart image painted once from a colour table
 * and a label under it. Both charts use one keyboard-aware image class. Its cells are numbered
 * from 1 and located by a cell-rectangle function passed in at construction. Pointer moves and key
 * steps both arrive as the image's Moved signal, which the page turns into label text from the
 * pixel under the point. A click, Enter or Space arrives as Pressed and stores that pixel's colour
 * as the picked colour.
 */
#include "editor/dialogs/ScreenColorCharts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <utility>

#include "editor/QtStrings.h"
#include "editor/models/ColorPalettes.h"
#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitSolidColors.h"

namespace {

namespace c = charts;

// Gap in pixels between a chart's bottom edge and its label, and the least height the label gets.
constexpr int kLabelTop = 4;
constexpr int kLabelHeight = 18;

// Room for two lines of the label's font: the colour's text, its RGB and HSV and a long name do not all fit
// in one line across the chart.
int LabelHeight(const QLabel& label)
{
    return std::max(kLabelHeight, 2 * label.fontMetrics().lineSpacing());
}

// Takes the red, green and blue bytes out of the packed TColor; no alpha is carried over.
QColor ToQColor(TColor color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QImage MacbethChart()
{
    const QSize size(kMacbethWidth, kMacbethHeight);
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Patches are numbered from 1 in table order, the numbering that MacbethPatchRect and the key
    // handling both use.
    int k = 1;
    for (const TChartColor& patch : MacbethColors())
        painter.fillRect(MacbethPatchRect(k++, size), ToQColor(patch.Color));
    return image;
}

QImage NamedChart()
{
    const QSize size(kNamedWidth, kNamedHeight);
    QImage image(size, QImage::Format_RGB888);
    // Black where no cell is: the label stays empty there.
    image.fill(Qt::black);
    QPainter painter(&image);
    // Cells are numbered from 1 in table order, as NamedCellRect expects.
    int k = 1;
    for (const TChartColor& entry : NamedColors())
        painter.fillRect(NamedCellRect(k++, size), ToQColor(entry.Color));
    return image;
}

// A chart the keys pick from as the mouse does: the arrows move a chosen cell, marked while the chart has the
// focus, and name it in the label as the pointer over it would; Enter or Space picks its colour as a click
// there does.
class TChartImage final : public TPaletteImage {
public:
    // count is the number of cells, columns is the step that Up and Down take, and cellRect maps a
    // 1-based cell number and the image size to that cell's rectangle.
    TChartImage(QWidget* parent, int count, int columns, std::function<QRect(int, QSize)> cellRect)
        : TPaletteImage(parent), FCount(count), FColumns(columns), FCellRect(std::move(cellRect))
    {
        // Strong focus lets both Tab and a click give the chart the keys.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Works on a copy, so a step off the chart can be dropped without touching FChosen. With 6
        // columns and cell 3 chosen, Up gives -3, which is outside 1 to FCount, so nothing moves.
        int chosen = FChosen;
        switch (event->key()) {
            case Qt::Key_Left: chosen -= 1; break;
            case Qt::Key_Right: chosen += 1; break;
            case Qt::Key_Up: chosen -= FColumns; break;
            case Qt::Key_Down: chosen += FColumns; break;
            case Qt::Key_Home: chosen = 1; break;
            case Qt::Key_End: chosen = FCount; break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                // Emits the same Pressed signal a click does, at the chosen cell's centre, so the
                // page picks the colour painted there.
                emit Pressed(CellCenter());
                return;
            default:
                // Other keys, Tab among them, go on to the base class, so focus can still move
                // away.
                TPaletteImage::keyPressEvent(event);
                return;
        }
        // A step off the chart stays where it is.
        if (chosen >= 1 && chosen <= FCount) Choose(chosen);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The keys go on from the cell clicked.
        const QPoint point = event->position().toPoint();
        // A click outside every cell leaves FChosen as it was; the first cell that holds the point
        // wins.
        for (int k = 1; k <= FCount; ++k)
            if (FCellRect(k, Image().size()).contains(point)) {
                FChosen = k;
                update();
                break;
            }
        TPaletteImage::mousePressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        TPaletteImage::focusInEvent(event);
        update();
        // Only a focus change by Tab or Backtab names the chosen cell in the label; other focus
        // reasons leave the label alone.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            emit Moved(CellCenter(), false);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        TPaletteImage::focusOutEvent(event);
        // Repaints so that the mark, drawn only while the chart has focus, disappears.
        update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        TPaletteImage::paintEvent(event);
        if (!hasFocus()) return;
        // Black around white, so that the mark shows on every colour of the chart.
        QPainter painter(this);
        // FChosen is in 1..FCount here, because the keys only store an in-range number and a click
        // only stores a cell that holds the point.
        const QRect cell = FCellRect(FChosen, Image().size());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        // The outer black frame sits one pixel up and left of the cell, the white one lies on its
        // edge, and the inner black one is inset.
        painter.drawRect(cell.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(cell);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }

private:
    // Centre of the chosen cell in image coordinates; this is the point handed to Moved and
    // Pressed.
    QPoint CellCenter() const { return FCellRect(FChosen, Image().size()).center(); }
    void Choose(int k)
    {
        FChosen = k;
        update();
        // Emitting Moved makes the page's label name the new cell, just as a pointer move to its
        // centre would.
        emit Moved(CellCenter(), false);
    }

    int FCount;
    int FColumns;
    std::function<QRect(int, QSize)> FCellRect;
    // The first cell stays chosen until a key or a click changes it.
    int FChosen = 1;
};

}  // namespace

TFormColorCharts& FormColorCharts()
{
    // Made once, on the first call. The post routine deletes it while QCoreApplication is being
    // destroyed, reaching it through this same accessor.
    static TFormColorCharts* page = [] {
        auto* made = new TFormColorCharts();
        qAddPostRoutine([] { delete &FormColorCharts(); });
        return made;
    }();
    return *page;
}

TFormColorCharts::TFormColorCharts()
{
    setObjectName(ToQString(c::FormColorCharts));
    FTabs = Named(new QTabWidget(this), c::PageControlCharts);
    FTabs->move(4, 4);
    // Builds one tab: a sheet, the chart image at (2, 2) with the eyedropper cursor, and a label
    // under it. The image and label pointers are written back through the references, so the
    // members are set before the Moved connections below use them.
    const auto sheet = [this](std::string_view name, const char* caption, std::string_view imageName,
                              QSize size, std::string_view labelName, TPaletteImage*& image, QLabel*& label,
                              int count, int columns, std::function<QRect(int, QSize)> cellRect) {
        auto* page = Named(new QWidget(), name);
        page->setMouseTracking(true);
        // Mouse tracking plus this filter lets eventFilter see pointer moves over the sheet with
        // no button held.
        page->installEventFilter(this);
        image = Named(new TChartImage(page, count, columns, std::move(cellRect)), imageName);
        image->setGeometry(QRect(QPoint(2, 2), size));
        image->setMouseTracking(true);
        image->setCursor(EyedropCursor());
        label = Named(new QLabel(QStringLiteral("Color Name"), page), labelName);
        // A long colour name takes a second line rather than being cut off at the chart's edge.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // For the named chart, the label's top is 2 + kNamedHeight + 4, and the label is as wide
        // as the chart.
        label->setGeometry(2, 2 + size.height() + kLabelTop, size.width(), LabelHeight(*label));
        FTabs->addTab(page, QString::fromLatin1(caption));
        connect(image, &TPaletteImage::Pressed, this,
                [image](QPoint point) { PalettePickedColor() = PixelColor(image->Image(), point); });
        return page;
    };
    FSheetGretag = sheet(c::TabSheetGretag, "Basic", c::ImageGretag, {kMacbethWidth, kMacbethHeight},
                         c::LabelGretag, FImageGretag, FLabelGretag, int(MacbethColors().size()),
                         kMacbethColumns, MacbethPatchRect);
    FSheetNetscape = sheet(c::TabSheetNetscape, "Metalic  ", c::ImageNetscape, {kNamedWidth, kNamedHeight},
                           c::LabelNetscape, FImageNetscape, FLabelNetscape, int(NamedColors().size()),
                           kNamedColumns, NamedCellRect);
    FImageGretag->SetImage(MacbethChart());
    FImageNetscape->SetImage(NamedChart());
    // Cell size of the named grid, passed to NamedLabel together with the point.
    FCell = NamedCellSize(FImageNetscape->Image().size());

    connect(FImageGretag, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        Guarded("chart label", [&] {
            FLabelGretag->setText(ToQString(MacbethLabel(PixelColor(FImageGretag->Image(), point))));
        });
    });
    connect(FImageNetscape, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        Guarded("chart label", [&] {
            // NamedLabel also gets the point and the cell size, while MacbethLabel gets only the
            // colour.
            FLabelNetscape->setText(
                ToQString(NamedLabel(PixelColor(FImageNetscape->Image(), point), point, FCell)));
        });
    });
    // The tab widget is sized from the named chart: its width plus 12, and its height plus the
    // gap, the label and 40 more. The window then adds 8 in each direction.
    FTabs->resize(kNamedWidth + 12, kNamedHeight + kLabelTop + LabelHeight(*FLabelNetscape) + 40);
    resize(FTabs->size() + QSize(8, 8));
}

bool TFormColorCharts::eventFilter(QObject* watched, QEvent* event)
{
    // Beside the picture no colour is named.
    if (event->type() == QEvent::MouseMove) {
        // The filter is installed only on the two sheets, so watched tells which label to clear.
        if (watched == FSheetGretag) FLabelGretag->clear();
        if (watched == FSheetNetscape) FLabelNetscape->clear();
    }
    // The event is never consumed, so the sheet still receives it.
    return QWidget::eventFilter(watched, event);
}
