/*
 * Implements the Color Palettes window and the helpers its pages share. The pages come from
 * accessors that hand back the same object on each call: showPalettePage reparents the chosen page
 * into the host panel, hides the pages hosted before and feeds it the shared picked colour, and
 * the destructor takes them out again before Qt deletes the window's children. Prepare (or
 * showColorPalettes) stores the first page in Tag and the starting colour; the first
 * non-spontaneous showEvent then hosts that page. The pages write into PalettePickedColor, and
 * Answer reads it only when Apply accepted the dialog. TPaletteImage only paints and reports the
 * mouse; the pages decide what a press or move picks.
 */
#include "editor/dialogs/unitSolidColors.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "editor/QtStrings.h"
#include "editor/models/ColorPalettes.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/HelpCommands.h"
#include "editor/dialogs/MainForm.h"
#include "editor/dialogs/ScreenColorCharts.h"
#include "editor/dialogs/ScreenHSV.h"

namespace {

constexpr int kClientWidth = 592;
constexpr int kClientHeight = 398;
constexpr int kBarWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kCursorShape = 5;
// The items of the list, in order; "Color cycles" has no page.
constexpr const char* kItems[] = {"Spectroscope", "Color Charts", "HSV", "Color cycles"};

}  // namespace

// A function-local static, so every window and page reads and writes the one colour; it starts
// black until Prepare sets it.
TColor& PalettePickedColor()
{
    static TColor picked = clBlack;
    return picked;
}

QCursor EyedropCursor()
{
    // Drawn once: a pipette from the upper right down to its tip at the lower left.
    static const QCursor cursor = [] {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(1, 14, 11, 4);
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(1, 14, 11, 4);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPoint(12, 3), 3, 3);
        painter.end();
        // The hotspot (0, 15) is the bottom-left pixel, where the drawn line ends, so the picked
        // point sits under the pipette's tip.
        return QCursor(picture, 0, 15);
    }();
    return cursor;
}

TColor PixelColor(const QImage& image, QPoint point)
{
    // A point outside the picture, as a drag past the widget's edge gives, yields black instead of
    // reading out of range.
    if (!image.valid(point)) return clBlack;
    const QRgb pixel = image.pixel(point);
    return RGB(static_cast<uint8_t>(qRed(pixel)), static_cast<uint8_t>(qGreen(pixel)),
               static_cast<uint8_t>(qBlue(pixel)));
}

// ---- TPaletteImage ----

TPaletteImage::TPaletteImage(QWidget* parent) : QWidget(parent) {}

void TPaletteImage::SetImage(QImage image)
{
    FImage = std::move(image);
    update();
}

void TPaletteImage::SetCursorShape(std::optional<QPoint> topLeft)
{
    FCursorShape = topLeft;
    update();
}

void TPaletteImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Scaled while painting, so a zoomed picture costs no memory of its own.
    if (!FImage.isNull()) painter.drawImage(rect(), FImage);
    // The rectangle is 4 x 4, and the one-pixel pen outlines it over 5 x 5 pixels starting at the
    // stored corner.
    if (FCursorShape) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(*FCursorShape, QSize(kCursorShape - 1, kCursorShape - 1)));
    }
}

void TPaletteImage::mousePressEvent(QMouseEvent* event)
{
    emit Pressed(event->position().toPoint());
}

void TPaletteImage::mouseMoveEvent(QMouseEvent* event)
{
    // buttonDown is true while any mouse button is held, so a page can tell a drag from plain
    // tracking.
    emit Moved(event->position().toPoint(), event->buttons() != Qt::NoButton);
}

void TPaletteImage::mouseReleaseEvent(QMouseEvent*)
{
    emit Released();
}

// ---- TfrmSolidColors ----

TfrmSolidColors::TfrmSolidColors(TEditorServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FServices(services)
{
    setObjectName(ToQString(palettes::frmSolidColors));
    setWindowTitle(QStringLiteral("Color Palettes"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    auto* caption = new QLabel(QStringLiteral("Palettes"), this);
    caption->setGeometry(4, 4, kBarWidth - 8, 20);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    FItems = new QListWidget(this);
    FItems->setObjectName(ToQString(palettes::ibarPreferences));
    for (const char* item : kItems) FItems->addItem(QString::fromLatin1(item));
    // The list fills the space between the caption and the buttons: 398 - 26 - 52 - 16 = 304
    // pixels high.
    FItems->setGeometry(4, 26, kBarWidth - 8, kClientHeight - 26 - 2 * kButtonHeight - 16);
    connect(FItems, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ItemClicked(FItems->row(item)); });
    // Up and Down in the list show the page they reach, as a click on it does.
    connect(FItems, &QListWidget::currentRowChanged, this, [this](int row) { ItemClicked(row); });

    FApply = new QPushButton(QStringLiteral("&Apply"), this);
    FApply->setObjectName(ToQString(palettes::btnApply));
    // The two buttons are stacked at the bottom of the left bar: Apply at y 338 and Cancel at y
    // 368.
    FApply->setGeometry(4, kClientHeight - 2 * kButtonHeight - 8, kBarWidth - 8, kButtonHeight);
    FCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    FCancel->setObjectName(ToQString(palettes::btnCancel));
    FCancel->setGeometry(4, kClientHeight - kButtonHeight - 4, kBarWidth - 8, kButtonHeight);
    // Enter belongs to the pages' edits, never to a default button.
    for (QPushButton* button : {FApply, FCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Only Apply accepts the dialog, so Answer returns a colour only after Apply; Cancel, Esc and
    // closing all reject it.
    connect(FApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    FHost = new QWidget(this);
    FHost->setObjectName(ToQString(palettes::panelSoidColors));
    // The host takes everything right of the 100-pixel bar, 492 x 398, and each page is resized to
    // it when shown.
    FHost->setGeometry(kBarWidth, 0, kClientWidth - kBarWidth, kClientHeight);

    // F1 reaches the window whichever control has the focus.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(help);
    connect(help, &QAction::triggered, this, [this] {
        Guarded("palettes help",
                [this] { ShowHelpFile(FServices.Shell(), HelpFileName + std::string(kTopicColorPalettes)); });
    });
}

TfrmSolidColors::~TfrmSolidColors()
{
    // Without this loop Qt would delete the pages with the host; detaching them first lets the
    // next window host the same page objects again.
    for (QWidget* page : FHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        page->hide();
        page->setParent(nullptr);
    }
}

void TfrmSolidColors::Prepare(int page, TColor picked, const std::string& applyRefusal)
{
    // Tag is only read by showEvent, so a later Prepare changes the first page only if it runs
    // before the window is shown.
    Tag = page;
    PalettePickedColor() = picked;
    // A colour that would land nowhere in sight is not offered: Apply waits for a selection that shows it.
    FApply->setEnabled(applyRefusal.empty());
    FApply->setToolTip(ToQString(applyRefusal));
}

std::optional<TColor> TfrmSolidColors::showColorPalettes(int page, TColor picked,
                                                         const std::string& applyRefusal)
{
    Prepare(page, picked, applyRefusal);
    exec();
    return Answer();
}

std::optional<TColor> TfrmSolidColors::Answer() const
{
    if (result() != QDialog::Accepted) return std::nullopt;
    return PalettePickedColor();
}

void TfrmSolidColors::showPalettePage(int page)
{
    QWidget* widget = nullptr;
    switch (page) {
        case kPageSpectroscope: {
            TSpectroscope& spectroscope = Spectroscope();
            // The page keeps a pointer to this window's services, so it is set again each time the
            // page moves into a new window.
            spectroscope.Services = &FServices;
            widget = &spectroscope;
            widget->setParent(FHost);
            spectroscope.setSpectroscopeColor(PalettePickedColor());
            break;
        }
        case kPageColorCharts:
            widget = &FormColorCharts();
            widget->setParent(FHost);
            break;
        case kPageHsv:
            widget = &FormHSV();
            widget->setParent(FHost);
            FormHSV().setHsvPageColor(PalettePickedColor());
            break;
        default:
            return;
    }
    // Moving the list's current row raises currentRowChanged, which calls back into this method
    // once for the same page; that nested call finds the row already current, so the row change
    // and the recursion stop there.
    FItems->setCurrentRow(page - 1);
    // The pages hosted before go out of sight and out of Tab's way: the keys never land on a covered control.
    for (QWidget* other : FHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != widget) other->hide();
    // Opaque and as large as the panel, so that no page hosted before shows through.
    widget->setAutoFillBackground(true);
    widget->resize(FHost->size());
    widget->move(0, 0);
    widget->show();
    widget->raise();
}

void TfrmSolidColors::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, such as restoring the window from the system, would otherwise
    // rebuild the page and reset its colour.
    if (!event->spontaneous()) showPalettePage(Tag);
}

void TfrmSolidColors::ItemClicked(int row)
{
    Guarded("palettes page", [&] {
        // Row 3, "Color cycles", has no page and is ignored; the other rows map to pages one
        // higher, so row 1 shows page 2, the colour charts.
        if (row >= 0 && row < 3) showPalettePage(row + 1);
    });
}
