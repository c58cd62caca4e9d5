/*
 * Builds and runs the Spectroscope colour page around one current colour held in FColor. Each
 * route that changes it replaces FColor and then calls UpdateAllColors, which rewrites every entry
 * and the colour panel and stores the colour as the window's picked one. These routes are a press
 * or drag on a picker, an accepted entry, the system colour dialog and a stored-colour panel. Pick
 * does not call UpdatePalettes, so a drag leaves the ramps as drawn until a switch to their tabs
 * or another route redraws them. The custom tab shows a loaded bitmap scaled by FZoom, and picked
 * pixels are read from the unscaled copy in FNatural.
 */
#include "editor/dialogs/MainForm.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "editor/QtStrings.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitSolidColors.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/Rounding.h"
#include "platform/Streams.h"

namespace {

namespace s = spectroscope;

// Size in pixels of each ramp image and of the custom palette's visible area.
constexpr int kPickerWidth = 326;
constexpr int kPickerHeight = 328;
// Where UpdatePalettes puts the ramps' cursor shapes.
constexpr int kRampCursor = 126;
// Pixels subtracted from the pointer position so the cursor shape is drawn centred on it.
constexpr int kCursorOffset = 2;
// Number of stored-colour rows; it matches the size of FStackPanels and FStackLabels.
constexpr int kStoredColors = 8;
// The largest custom picture taken, per side; a larger one is reduced by the reader.
constexpr int kMaxCustomSide = 8192;

// Draws the square hue field one pixel at a time from HueFieldPixel, at kHueFieldSize pixels per
// side.
QImage HueField()
{
    QImage image(kHueFieldSize, kHueFieldSize, QImage::Format_RGB32);
    for (int y = 0; y < kHueFieldSize; ++y)
        for (int x = 0; x < kHueFieldSize; ++x) {
            const TColor c = HueFieldPixel(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// Each row is filled with one colour from the three-colour gradient, so GradFill3Colors must
// return at least kPickerHeight colours.
QImage Ramp(TColor top, TColor middle, TColor bottom)
{
    QImage image(kPickerWidth, kPickerHeight, QImage::Format_RGB32);
    const std::vector<TColor> rows = GradFill3Colors(top, middle, bottom, kPickerHeight);
    for (int y = 0; y < kPickerHeight; ++y) {
        const TColor c = rows[static_cast<size_t>(y)];
        const QRgb pixel = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + kPickerWidth, pixel);
    }
    return image;
}

// The colour is kept in a "color" property beside the style sheet, so PanelColorOf can read it
// back without parsing the style.
void ShowColor(QPushButton* panel, TColor color)
{
    const TColor c = ColorToRGB(color);
    panel->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid black;")
                             .arg(GetRValue(c))
                             .arg(GetGValue(c))
                             .arg(GetBValue(c)));
    panel->setProperty("color", QVariant::fromValue(ColorValue(c)));
}

TColor PanelColorOf(const QPushButton* panel)
{
    return MakeTColor(panel->property("color").toUInt());
}

// Keeps the low three bytes of each pixel as they are and forces full opacity: 0x00123456 becomes
// 0xFF123456.
QImage ToImage(const TBitmap32& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* row = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Width();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) line[x] = 0xFF000000u | (row[x] & 0x00FFFFFFu);
    }
    return image;
}

}  // namespace

// The page is created on first call. A post routine registered with Qt deletes it when the
// application object goes.
TSpectroscope& Spectroscope()
{
    static TSpectroscope* page = [] {
        auto* made = new TSpectroscope();
        // Freed before the application goes, as a widget must be.
        qAddPostRoutine([] { delete &Spectroscope(); });
        return made;
    }();
    return *page;
}

TSpectroscope::TSpectroscope()
{
    setObjectName(ToQString(s::Spectroscope));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 2, 4);
    row->setSpacing(4);
    FTabs = Named(new QTabWidget(this), s::Palettes);
    row->addWidget(FTabs);
    auto* column = new QWidget(this);
    row->addWidget(column);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    // The pickers must exist before the tab width is fixed, because the tab bar's size hint comes
    // from their captions.
    BuildPickers();
    // As wide as the hue field, or as the four tabs' captions need where that is more: no tab is scrolled out
    // of sight behind arrows.
    FTabs->tabBar()->setUsesScrollButtons(false);
    FTabs->setFixedWidth(std::max(kHueFieldSize + 8, FTabs->minimumSizeHint().width()));
    // BuildEntries and BuildStoredColors cast the column's layout to QVBoxLayout, which relies on
    // columnLayout having been set on column above.
    BuildEntries(column);
    BuildStoredColors(column);
    columnLayout->addStretch();

    // The colour is reset first, then the window's picked colour becomes current, which
    // UpdateAllColors writes straight back.
    FColor = TSpectroscopeColor{};
    setSpectroscopeColor(PalettePickedColor());
    UpdateAllColors();
}

void TSpectroscope::BuildPickers()
{
    // All pickers share FDragging: a press sets it and picks, moves pick only while it is set, and
    // a release clears it.
    const auto picker = [this](std::string_view name, QSize size) {
        auto* image = Named(new TPaletteImage(), name);
        image->setFixedSize(size);
        image->setCursor(EyedropCursor());
        connect(image, &TPaletteImage::Pressed, this, [this, image](QPoint point) {
            Guarded("spectroscope pick", [&] {
                FDragging = true;
                Pick(*image, point);
            });
        });
        connect(image, &TPaletteImage::Moved, this, [this, image](QPoint point, bool) {
            if (FDragging) Guarded("spectroscope pick", [&] { Pick(*image, point); });
        });
        connect(image, &TPaletteImage::Released, this, [this] { FDragging = false; });
        return image;
    };
    FImageColor = picker(s::ImageColor, {kHueFieldSize, kHueFieldSize});
    FImageColor->SetImage(HueField());
    FImageSaturation = picker(s::ImageSaturation, {kPickerWidth, kPickerHeight});
    FImageBrightness = picker(s::ImageBrightness, {kPickerWidth, kPickerHeight});
    FTabs->addTab(FImageColor, QStringLiteral("Color"));
    FTabs->addTab(FImageSaturation, QStringLiteral("Saturation"));
    FTabs->addTab(FImageBrightness, QStringLiteral("Brightness"));
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Only the saturation and brightness tabs depend on the current colour, so switching to
        // one of them redraws both ramps.
        if (index == 1 || index == 2) Guarded("spectroscope ramps", [&] { UpdatePalettes(); });
    });

    // The custom palette: the user's own picture in a scroll box, drawn at the zoom.
    FScrollBox = Named(new QScrollArea(), s::ScrollBoxCustom);
    auto* canvas = new QWidget();
    auto* hint = new QLabel(QStringLiteral("Right click to display the menu"), canvas);
    hint->move(8, 8);
    // The picture starts at 0 x 0, so only the hint shows until a file is loaded. With
    // widgetResizable off, the canvas size set in ResizeCustom drives the scroll bars.
    FImageCustom = Named(new TPaletteImage(canvas), s::ImageCustom);
    FImageCustom->setCursor(EyedropCursor());
    FImageCustom->resize(0, 0);
    FScrollBox->setWidget(canvas);
    FScrollBox->setWidgetResizable(false);
    canvas->resize(kPickerWidth, kPickerHeight);
    // Lets eventFilter see presses on the canvas around the picture.
    canvas->installEventFilter(this);
    FTabs->addTab(FScrollBox, QStringLiteral("Custom Palette"));
    connect(FImageCustom, &TPaletteImage::Pressed, this, [this](QPoint point) {
        Guarded("custom palette pick", [&] {
            FDragging = true;
            PickCustom(point);
        });
    });
    connect(FImageCustom, &TPaletteImage::Moved, this, [this](QPoint point, bool) {
        if (FDragging) Guarded("custom palette pick", [&] { PickCustom(point); });
    });
    connect(FImageCustom, &TPaletteImage::Released, this, [this] { FDragging = false; });

    auto* menu = new QMenu(this);
    const auto item = [this, menu](const char* caption, QKeySequence key, void (TSpectroscope::*routine)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setShortcut(key);
        // Registered on the page with a widget-with-children context, so the shortcuts work while
        // focus is anywhere on the page, not only while the menu is open.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, routine] { Guarded("custom palette", [&] { (this->*routine)(); }); });
    };
    item("Open File", QKeySequence(Qt::CTRL | Qt::Key_O), &TSpectroscope::OpenFile);
    item("Zoom Out", QKeySequence(Qt::Key_F3), &TSpectroscope::ZoomOutClick);
    item("Zoom In", QKeySequence(Qt::Key_F4), &TSpectroscope::ZoomInClick);
    item("Original Size", QKeySequence(Qt::Key_F5), &TSpectroscope::OriginalSizeClick);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](QPoint point) { menu->popup(mapToGlobal(point)); });
}

void TSpectroscope::BuildEntries(QWidget* column)
{
    auto* grid = new QGridLayout();
    grid->setSpacing(3);
    static_cast<QVBoxLayout*>(column->layout())->addLayout(grid);
    // Labels go in even grid columns and fields in the odd one after. RGB fields fill grid column
    // pair 0 and HSL fields pair 1. Each field is filtered so eventFilter can check it on Enter
    // and on leaving.
    const auto edit = [&](std::string_view name, const char* caption, int row, int col, TEditKind kind,
                          int max) {
        auto* field = Named(new QLineEdit(column), name);
        field->setFixedWidth(34);
        grid->addWidget(LabelFor(caption, field, column), row, col * 2);
        grid->addWidget(field, row, col * 2 + 1);
        field->installEventFilter(this);
        FEdits.push_back({field, kind, max});
    };
    edit(s::EditRed, "R", 0, 0, TEditKind::Rgb, 255);
    edit(s::EditGreen, "G", 1, 0, TEditKind::Rgb, 255);
    edit(s::EditBlue, "B", 2, 0, TEditKind::Rgb, 255);
    edit(s::EditHue, "H", 0, 1, TEditKind::Hsl, 99);
    edit(s::EditSaturation, "S", 1, 1, TEditKind::Hsl, 100);
    edit(s::EditLightness, "L", 2, 1, TEditKind::Hsl, 100);
    FEditHex = Named(new QLineEdit(column), s::EditHex);
    FEditHex->installEventFilter(this);
    grid->addWidget(LabelFor("Hex", FEditHex, column), 3, 0);
    grid->addWidget(FEditHex, 3, 1, 1, 3);
    // The hex edit is pushed last: UpdateAllColors writes the first six FEdits in the order R, G,
    // B, H, S, L. Its Max is never read, because hex text goes through CheckHexEntry.
    FEdits.push_back({FEditHex, TEditKind::Hex, 0});

    FPanelColor = Named(new QPushButton(column), s::PanelColor);
    FPanelColor->setFixedHeight(32);
    FPanelColor->setFocusPolicy(Qt::NoFocus);
    column->layout()->addWidget(FPanelColor);
    connect(FPanelColor, &QPushButton::clicked, this, [this] {
        Guarded("system colour dialog", [&] {
            const TColor c = CurrentColor();
            const QColor chosen =
                QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), this);
            // An invalid colour means the dialog was cancelled, and the current colour stays.
            if (chosen.isValid())
                SetColor(RGB(static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                             static_cast<uint8_t>(chosen.blue())));
        });
    });
}

void TSpectroscope::BuildStoredColors(QWidget* column)
{
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    static_cast<QVBoxLayout*>(column->layout())->addLayout(grid);
    // Each row's button stores the current colour in its panel and label, and a click on the panel
    // makes that stored colour current again. Rows start black.
    for (int i = 0; i < kStoredColors; ++i) {
        const std::string n = std::to_string(i + 1);
        auto* button = Named(new QPushButton(QStringLiteral("Custom"), column), "StackButton" + n);
        button->setAutoDefault(false);
        button->setFixedSize(52, 20);
        auto* panel = Named(new QPushButton(column), "StackPanel" + n);
        panel->setFixedSize(16, 16);
        panel->setFocusPolicy(Qt::NoFocus);
        ShowColor(panel, clBlack);
        auto* label = Named(new QLabel(QStringLiteral("#000000"), column), "StackLabel" + n);
        grid->addWidget(button, i, 0);
        grid->addWidget(panel, i, 1);
        grid->addWidget(label, i, 2);
        FStackPanels[static_cast<size_t>(i)] = panel;
        FStackLabels[static_cast<size_t>(i)] = label;
        connect(button, &QPushButton::clicked, this, [this, panel, label] {
            ShowColor(panel, CurrentColor());
            label->setText(ToQString(FColor.HexText()));
        });
        connect(panel, &QPushButton::clicked, this,
                [this, panel] { Guarded("stored colour", [&] { SetColor(PanelColorOf(panel)); }); });
    }
}

void TSpectroscope::setSpectroscopeColor(TColor color)
{
    // Differs from SetColor only in first switching to the colour tab.
    FTabs->setCurrentIndex(0);
    FColor = TSpectroscopeColor::Of(color);
    UpdateAllColors();
    UpdatePalettes();
}

void TSpectroscope::SetColor(TColor color)
{
    FColor = TSpectroscopeColor::Of(color);
    UpdateAllColors();
    UpdatePalettes();
}

void TSpectroscope::UpdateAllColors()
{
    const TColor current = FColor.Current();
    FHsl = rgbToHsl(current);
    FEditHex->setText(ToQString(FColor.HexText()));
    // H, S and L are shown as whole percentages: an S of 0.456 shows as 46.
    const int values[] = {GetRValue(current),       GetGValue(current),       GetBValue(current),
                          RoundToInt(100 * FHsl.H), RoundToInt(100 * FHsl.S), RoundToInt(100 * FHsl.L)};
    for (size_t i = 0; i < std::size(values); ++i) FEdits[i].Edit->setText(QString::number(values[i]));
    ShowColor(FPanelColor, current);
    PalettePickedColor() = current;
}

void TSpectroscope::UpdatePalettes()
{
    const TColor current = FColor.Current();
    FHsl = rgbToHsl(current);
    // The saturation ramp runs from full saturation through the current colour to grey, at the
    // current hue and lightness.
    FImageSaturation->SetImage(Ramp(hslToRgb(FHsl.H, 1, FHsl.L), current, hslToRgb(FHsl.H, 0, FHsl.L)));
    FImageBrightness->SetImage(Ramp(clWhite, current, clBlack));
    // Both ramps get the same fixed cursor position after each redraw, whatever point was picked
    // before.
    FImageSaturation->SetCursorShape(QPoint(kRampCursor, kRampCursor));
    FImageBrightness->SetCursorShape(QPoint(kRampCursor, kRampCursor));
}

void TSpectroscope::Pick(TPaletteImage& image, QPoint point)
{
    // The colour is read from the point clamped into the image, while the cursor follows the raw
    // point. A drag past an edge therefore keeps picking the edge pixel.
    const QPoint inside(std::clamp(point.x(), 0, image.Image().width() - 1),
                        std::clamp(point.y(), 0, image.Image().height() - 1));
    FColor = TSpectroscopeColor::Of(PixelColor(image.Image(), inside));
    image.SetCursorShape(point - QPoint(kCursorOffset, kCursorOffset));
    UpdateAllColors();
}

void TSpectroscope::PickCustom(QPoint point)
{
    // Nothing is picked before a picture is loaded.
    if (FNatural.isNull()) return;
    // The point is in zoomed widget pixels; CustomPalettePixel maps it, with FZoom, onto the
    // unscaled picture.
    const QPoint pixel = CustomPalettePixel(point.x(), point.y(), FZoom, FNatural.size());
    FColor = TSpectroscopeColor::Of(PixelColor(FNatural, pixel));
    FImageCustom->SetCursorShape(point - QPoint(kCursorOffset, kCursorOffset));
    UpdateAllColors();
}

void TSpectroscope::OpenFile()
{
    // Without services there is no file chooser and no message box, so nothing happens.
    if (Services == nullptr) return;
    const std::optional<std::string> file = Services->OpenFileDialog("Bitmap (*.bmp)|*.bmp", "", "");
    if (!file) return;
    TBitmap32 bitmap;
    try {
        TFileStream stream(*file, fmOpenRead);
        TdtpBmpFormat reader;
        TPoint maxSize{kMaxCustomSide, kMaxCustomSide};
        // The reader is given kMaxCustomSide as the largest size on each side.
        reader.LoadFromStream(stream, bitmap, maxSize, 0);
    } catch (const std::exception& error) {
        // The picture shown before stays.
        Services->MessageDlg(error.what(), mtError, mbOK);
        return;
    }
    // On success the new picture replaces the old one, the cursor is cleared and the current zoom
    // stays.
    FNatural = ToImage(bitmap);
    FImageCustom->SetImage(FNatural);
    FImageCustom->SetCursorShape(std::nullopt);
    ResizeCustom();
    FTabs->setCurrentWidget(FScrollBox);
}

void TSpectroscope::ResizeCustom()
{
    // For example, a 100 x 50 picture at zoom 2 becomes 200 x 100. The canvas stays at least 322 x
    // 324, so the hint and the background fill the visible area.
    const QSize size(RoundToInt(FNatural.width() * FZoom), RoundToInt(FNatural.height() * FZoom));
    FImageCustom->resize(size);
    FImageCustom->parentWidget()->resize(size.expandedTo(QSize(kPickerWidth - 4, kPickerHeight - 4)));
}

void TSpectroscope::ZoomOutClick()
{
    FZoom = ZoomOut(FZoom);
    ResizeCustom();
}

void TSpectroscope::ZoomInClick()
{
    FZoom = ZoomIn(FZoom);
    ResizeCustom();
}

void TSpectroscope::OriginalSizeClick()
{
    FZoom = 1.0;
    ResizeCustom();
    // Scrolls back to the top left corner, where the picture begins.
    FScrollBox->horizontalScrollBar()->setValue(0);
    FScrollBox->verticalScrollBar()->setValue(0);
}

bool TSpectroscope::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the scroll box beside the picture keeps the current colour as the picked one.
    if (watched == FScrollBox->widget() && event->type() == QEvent::MouseButtonPress) {
        // Returning false lets the press reach the canvas as usual.
        PalettePickedColor() = CurrentColor();
        return false;
    }
    const auto found =
        std::find_if(FEdits.begin(), FEdits.end(), [&](const TEdit& edit) { return edit.Edit == watched; });
    // Events of other watched objects go on to the base filter untouched.
    if (found == FEdits.end()) return QWidget::eventFilter(watched, event);
    // A copy, so the entry stays valid for the guarded call.
    const TEdit edit = *found;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Guarded("spectroscope entry", [&] { TakeEntry(edit, false); });
            // Enter is consumed here, so no default button also acts on it.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus is no leaving of the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guarded("spectroscope entry", [&] { TakeEntry(edit, true); });
    }
    return QWidget::eventFilter(watched, event);
}

bool TSpectroscope::TakeEntry(const TEdit& edit, bool leaving)
{
    // A message box takes the focus from the edit: that is not the user leaving it.
    if (FChecking) return false;
    // FChecking is held for the whole check, so a nested call while a message box is open returns
    // false at once.
    const TFlagHold checking(FChecking, true);
    std::string text = ToStd(edit.Edit->text());
    if (edit.Kind == TEditKind::Hex) {
        // On leaving, a blank hex field is emptied before the check.
        if (leaving && TrimText(text).empty()) text.clear();
        const THexEntry entry = CheckHexEntry(text);
        // The checked text is written back even when refused, so the field shows what
        // CheckHexEntry made of it.
        edit.Edit->setText(ToQString(entry.Text));
        if (!entry.Accepted) {
            // The text is selected only on Enter. On leaving, focus returns to the edit without a
            // selection.
            Refuse(edit, kHexEntryError, !leaving);
            return false;
        }
        FColor = {entry.R, entry.G, entry.B};
    } else {
        if (leaving) {
            // Text given on leaving is first passed through LeaveNumberEntry and shown as changed.
            text = LeaveNumberEntry(text);
            edit.Edit->setText(ToQString(text));
        }
        if (!CheckNumberEntry(text, edit.Max)) {
            Refuse(edit, NumberEntryError(edit.Max), !leaving);
            return false;
        }
        // The three edits of the row, each as it stands; one still refused counts as its old value.
        const size_t first = edit.Kind == TEditKind::Rgb ? 0 : 3;
        std::array<int, 3> values{};
        const TColor current = FColor.Current();
        const THsl hsl = rgbToHsl(current);
        const int old[] = {GetRValue(current),      GetGValue(current),      GetBValue(current),
                           RoundToInt(100 * hsl.H), RoundToInt(100 * hsl.S), RoundToInt(100 * hsl.L)};
        // For example, with R "10", G "abc" and B "20", and a current green of 128, the new colour
        // is (10, 128, 20).
        for (size_t i = 0; i < 3; ++i)
            values[i] = CheckNumberEntry(ToStd(FEdits[first + i].Edit->text()), FEdits[first + i].Max)
                            .value_or(old[first + i]);
        if (edit.Kind == TEditKind::Rgb)
            FColor = {HexByte(values[0]), HexByte(values[1]), HexByte(values[2])};
        else
            FColor =
                TSpectroscopeColor::Of(hslToRgb(values[0] / 100.0, values[1] / 100.0, values[2] / 100.0));
    }
    UpdateAllColors();
    UpdatePalettes();
    return true;
}

void TSpectroscope::Refuse(const TEdit& edit, const std::string& message, bool enter)
{
    // The message is skipped without services, but focus still returns to the edit.
    if (Services != nullptr) Services->MessageDlg(message, mtError, mbOK);
    edit.Edit->setFocus();
    if (enter) edit.Edit->selectAll();
}
