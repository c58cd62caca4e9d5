#include "editor/dialogs/ScreenColorCharts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>

#include "editor/QtStrings.h"
#include "editor/models/ColorPalettes.h"
#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitSolidColors.h"

namespace {

namespace c = charts;

constexpr int kLabelTop = 4;
constexpr int kLabelHeight = 18;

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
    int k = 1;
    for (const TChartColor& entry : NamedColors())
        painter.fillRect(NamedCellRect(k++, size), ToQColor(entry.Color));
    return image;
}

}  // namespace

TFormColorCharts& FormColorCharts()
{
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
    const auto sheet = [this](std::string_view name, const char* caption, std::string_view imageName,
                              QSize size, std::string_view labelName, TPaletteImage*& image, QLabel*& label) {
        auto* page = Named(new QWidget(), name);
        page->setMouseTracking(true);
        page->installEventFilter(this);
        image = Named(new TPaletteImage(page), imageName);
        image->setGeometry(QRect(QPoint(2, 2), size));
        image->setMouseTracking(true);
        image->setCursor(EyedropCursor());
        label = Named(new QLabel(QStringLiteral("Color Name"), page), labelName);
        label->setGeometry(2, 2 + size.height() + kLabelTop, size.width(), kLabelHeight);
        FTabs->addTab(page, QString::fromLatin1(caption));
        connect(image, &TPaletteImage::Pressed, this,
                [image](QPoint point) { PalettePickedColor() = PixelColor(image->Image(), point); });
        return page;
    };
    FSheetGretag = sheet(c::TabSheetGretag, "Basic", c::ImageGretag, {kMacbethWidth, kMacbethHeight},
                         c::LabelGretag, FImageGretag, FLabelGretag);
    FSheetNetscape = sheet(c::TabSheetNetscape, "Metalic  ", c::ImageNetscape, {kNamedWidth, kNamedHeight},
                           c::LabelNetscape, FImageNetscape, FLabelNetscape);
    FImageGretag->SetImage(MacbethChart());
    FImageNetscape->SetImage(NamedChart());
    FCell = NamedCellSize(FImageNetscape->Image().size());

    connect(FImageGretag, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        Guarded("chart label", [&] {
            FLabelGretag->setText(ToQString(MacbethLabel(PixelColor(FImageGretag->Image(), point))));
        });
    });
    connect(FImageNetscape, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        Guarded("chart label", [&] {
            FLabelNetscape->setText(
                ToQString(NamedLabel(PixelColor(FImageNetscape->Image(), point), point, FCell)));
        });
    });
    FTabs->resize(kNamedWidth + 12, kNamedHeight + kLabelTop + kLabelHeight + 40);
    resize(FTabs->size() + QSize(8, 8));
}

bool TFormColorCharts::eventFilter(QObject* watched, QEvent* event)
{
    // Beside the picture no colour is named.
    if (event->type() == QEvent::MouseMove) {
        if (watched == FSheetGretag) FLabelGretag->clear();
        if (watched == FSheetNetscape) FLabelNetscape->clear();
    }
    return QWidget::eventFilter(watched, event);
}
