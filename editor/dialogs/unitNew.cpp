/*
 * Builds and drives the New Project dialog as a view over TNewDialogModel, together with the
 * colour button it uses for the background. Each control's signal goes through Run. Run calls one
 * model method under Guarded, redraws every control from the model with Refresh, then moves the
 * focus to whatever field the model asked for. Refresh sets FRefreshing and blocks signals, so the
 * values it writes do not call back into the model. An event filter on the dialog and its children
 * sends focus changes to the model's leave rules, drops non-numeric characters typed into the size
 * boxes, and hands form keys to RunFormKey with the OK, cancel and help actions.
 */
#include "editor/dialogs/unitNew.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "editor/frame/Guarded.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/DialogControls.h"
#include "platform/ColorNames.h"

namespace {

// The longest texts the boxes take, in characters.
constexpr int kMaxFileNameLength = 100;
constexpr int kMaxSideLength = 10;
// Three characters cap a typed resolution at 999.
constexpr int kMaxResolutionLength = 3;

// The colours the button's menu offers, in the order of their names.
constexpr uint kStandardColours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                     0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                     0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4};

// Splits a 0xRRGGBB value into its bytes for RGB; for example 0x800000 gives red 128, green 0 and
// blue 0, as each cast keeps only the low eight bits of its shift.
TColor ModelColour(uint rgb)
{
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The reverse direction: ColorToRGB first gives a value whose bytes GetRValue, GetGValue and
// GetBValue read, and these are packed back as 0xRRGGBB for the button.
uint Rgb(TColor colour)
{
    const TColor c = ColorToRGB(colour);
    return (uint{GetRValue(c)} << 16) | (uint{GetGValue(c)} << 8) | GetBValue(c);
}

// A 16 by 16 square of the colour for a menu entry's icon; QColor::fromRgb with a QRgb ignores the
// alpha byte, so the swatch is opaque.
QPixmap Swatch(uint rgb)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgb(rgb));
    return pixmap;
}

}  // namespace

// ---- The colour button ------------------------------------------------------------------------------------

TNewColorButton::TNewColorButton(QWidget* parent) : QToolButton(parent)
{
    // InstantPopup makes any click open the menu instead of triggering a button action.
    setPopupMode(QToolButton::InstantPopup);
    setMinimumSize(64, 24);
    auto* menu = new QMenu(this);
    for (uint rgb : kStandardColours) {
        const std::string name = ColorToString(ModelColour(rgb));
        // The names without their "cl".
        QAction* action = menu->addAction(QIcon(Swatch(rgb)), ToQString(std::string_view(name).substr(2)));
        // Each entry captures its own rgb; picking it both shows the colour and reports it,
        // because SetColor alone emits nothing.
        connect(action, &QAction::triggered, this, [this, rgb] {
            SetColor(rgb);
            emit ColorPicked(rgb);
        });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Custom")), &QAction::triggered, this,
            &TNewColorButton::PickCustom);
    setMenu(menu);
}

// Only the low 24 bits are kept, so an alpha byte from a QRgb never makes the same colour look
// new, and an unchanged colour skips the repaint. It emits nothing, which lets Refresh call it
// without reaching the model.
void TNewColorButton::SetColor(uint rgb)
{
    rgb &= 0xFFFFFFu;
    if (rgb == FColor) return;
    FColor = rgb;
    update();
}

void TNewColorButton::PickCustom()
{
    // The dialog opens on the current colour; cancelling it returns an invalid colour, which
    // leaves both the button and the model untouched.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(FColor), this, QStringLiteral("Custom"));
    if (!chosen.isValid()) return;
    const uint rgb = chosen.rgb() & 0xFFFFFFu;
    SetColor(rgb);
    emit ColorPicked(rgb);
}

// Draws the plain tool button, then a swatch of the colour over its face, in place of text and the
// menu arrow.
void TNewColorButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing HasMenu stops the style from drawing the menu arrow, leaving the whole face for the
    // swatch.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    QColor shown = QColor::fromRgb(FColor);
    if (!isEnabled()) {
        // Half way to the button's face: a disabled swatch never shows the colour itself.
        const QColor face = palette().color(QPalette::Button);
        // For example, pure red (255,0,0) on a face of (240,240,240) shows as (247,120,120), with
        // integer division rounding down.
        shown = QColor((shown.red() + face.red()) / 2, (shown.green() + face.green()) / 2,
                       (shown.blue() + face.blue()) / 2);
    }
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    painter.fillRect(swatch, shown);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The border is one pixel smaller because drawRect with a one-pixel pen covers the width plus
    // one, which keeps it inside the 5-pixel inset swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    // The swatch covers the middle of the button, where the style shows the focus: it is shown round it.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// ---- The dialog -------------------------------------------------------------------------------------------

TfrmNew::TfrmNew(TEditorServices& services, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TNewDialogModel>(services))
{
    setObjectName(ToQString(newproject::frmNew));
    setWindowTitle(QStringLiteral("New"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kNewDialogWidth, kNewDialogHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);

    // The title panel shows the application's icon, or the style's file icon when the application
    // has none.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_FileIcon)
                                                           : QApplication::windowIcon();
    AddTitlePanel(this, column,
                  {newproject::pnlTitle, newproject::lblTitle, newproject::lblContent, newproject::imgLogo},
                  QStringLiteral("New Project"), icon);

    // The folder's Browse button stays a local; it is needed only by the two calls below.
    QPushButton* browseFolder = BuildNames(column);

    auto* groups = new QHBoxLayout;
    groups->setContentsMargins(12, 0, 12, 0);
    // The canvas and output groups split the row equally, and the row takes all spare height in
    // the column.
    groups->addWidget(BuildCanvas(), 1);
    groups->addWidget(BuildOutput(), 1);
    column->addLayout(groups, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    auto* ok = Named(new QPushButton(QStringLiteral("&Ok"), this), newproject::btnOk);
    auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), newproject::btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // FBrowsePicture is made in BuildOutput, so this call must come after both builders.
    NoDefaultButtons({browseFolder, FBrowsePicture, ok, cancel});

    // Connect uses every control field, so it runs only after all the builders have filled them.
    Connect(browseFolder, ok, cancel);

    // Key preview: every control's keys pass the dialog first.
    installEventFilter(this);
    // findChildren runs once here, so a control added later would get neither the key preview nor
    // a leave rule.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // Centred on the window it opens over; Qt's own placement guesses at window frames and misses the centre
    // where there are none.
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());

    // FormCreate does not go through Run, so the controls show what it set only once the Refresh
    // below runs.
    Guarded("New dialog", [this] { FModel->FormCreate(); });
    Refresh();
}

TfrmNew::~TfrmNew() = default;

// The project, its folder and the logo's name; gives the folder's Browse button.
QPushButton* TfrmNew::BuildNames(QVBoxLayout* column)
{
    auto* names = new QGridLayout;
    names->setContentsMargins(12, 4, 12, 4);
    FCompanies = Named(new QComboBox(this), newproject::cmbCompanies);
    FCompanies->setEditable(true);
    // The typed project is the field's text, never a new folder in the list.
    FCompanies->setInsertPolicy(QComboBox::NoInsert);
    FFileLocation = Named(new QLineEdit(this), newproject::txtFileLocation);
    auto* browseFolder = Named(new QPushButton(QStringLiteral("&Browse"), this), newproject::btnBrowseFolder);
    FOriginalLocation =
        Named(new QCheckBox(QStringLiteral("&Default Location"), this), newproject::chkOriginalLocation);
    FSavedLocation =
        Named(new QCheckBox(QStringLiteral("&Saved Location"), this), newproject::chkSavedLocation);
    FFileName = Named(new QLineEdit(this), newproject::txtFileName);
    // The logo's file name is capped at kMaxFileNameLength characters as typed.
    FFileName->setMaxLength(kMaxFileNameLength);
    names->addWidget(LabelFor("&Project Name", FCompanies, this), 0, 0);
    // Rows 0 and 3 span columns 1 and 2, so the project and file-name boxes line up with the
    // location box and its Browse button together.
    names->addWidget(FCompanies, 0, 1, 1, 2);
    names->addWidget(LabelFor("&Location", FFileLocation, this), 1, 0);
    names->addWidget(FFileLocation, 1, 1);
    names->addWidget(browseFolder, 1, 2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(FOriginalLocation);
    boxes->addStretch(1);
    boxes->addWidget(FSavedLocation);
    names->addLayout(boxes, 2, 1, 1, 2);
    names->addWidget(LabelFor("Logo &File Name", FFileName, this), 3, 0);
    names->addWidget(FFileName, 3, 1, 1, 2);
    // Only column 1 stretches: the labels and Browse keep their natural width.
    names->setColumnStretch(1, 1);
    column->addLayout(names);
    return browseFolder;
}

// Builds the Logo Canvas group with its own grid and returns its controls in a TCanvasBox. The
// preset and landscape captions come from the caller. Every control is parented into the group, so
// Qt deletes them with it.
TCanvasBox BuildCanvasBox(QWidget* parent, const char* presetCaption, const char* landscapeCaption)
{
    auto* canvas = Named(new QGroupBox(QStringLiteral("Logo Canvas"), parent), newproject::grpCanvas);
    // The grid is made with the group as parent, so it becomes the group's layout; Group and Grid
    // fill the first two members in declaration order.
    TCanvasBox box{canvas, new QGridLayout(canvas)};
    box.Width = Named(new QLineEdit(canvas), newproject::txtWidth);
    box.Height = Named(new QLineEdit(canvas), newproject::txtHeight);
    box.Resolution = Named(new QLineEdit(canvas), newproject::txtResolution);
    box.Width->setMaxLength(kMaxSideLength);
    box.Height->setMaxLength(kMaxSideLength);
    box.Resolution->setMaxLength(kMaxResolutionLength);
    // Sizes such as "1024.00" and resolutions of three digits show whole however narrow the page is.
    FitWidthTo(box.Width, QStringLiteral("00000.00"));
    FitWidthTo(box.Height, QStringLiteral("00000.00"));
    FitWidthTo(box.Resolution, QStringLiteral("000"));
    box.Mesure = Named(new QComboBox(canvas), newproject::cmbMesure);
    // The unit items follow kNewUnits in order, so both the model's UnitIndex and the index that
    // activated reports count into kNewUnits.
    for (const char* unit : kNewUnits) box.Mesure->addItem(QString::fromLatin1(unit));
    box.PageSizes = Named(new QComboBox(canvas), newproject::cmbPageSizes);
    // A long preset name is cut in the closed box (its list shows it whole) before it narrows the size boxes.
    box.PageSizes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.PageSizes->setMinimumContentsLength(10);
    box.Landscape =
        Named(new QCheckBox(QString::fromUtf8(landscapeCaption), canvas), newproject::chkLandscape);
    QGridLayout* grid = box.Grid;
    grid->addWidget(LabelFor("&Width", box.Width, canvas), 0, 0);
    grid->addWidget(box.Width, 0, 1);
    grid->addWidget(box.Mesure, 0, 2);
    grid->addWidget(LabelFor("&Height", box.Height, canvas), 1, 0);
    grid->addWidget(box.Height, 1, 1);
    grid->addWidget(LabelFor("&Resolution", box.Resolution, canvas), 2, 0);
    grid->addWidget(box.Resolution, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("dpi"), canvas), 2, 2);
    grid->addWidget(LabelFor(presetCaption, box.PageSizes, canvas), 3, 0);
    grid->addWidget(box.PageSizes, 3, 1, 1, 2);
    // Landscape sits under the fields in column 1 with no label of its own.
    grid->addWidget(box.Landscape, 4, 1, 1, 2);
    // Tab goes in reading order: the unit beside the width comes before the height below it.
    QWidget::setTabOrder(box.Width, box.Mesure);
    QWidget::setTabOrder(box.Mesure, box.Height);
    return box;
}

// Copies the model's canvas fields into the boxes. The preset list is refilled before its index is
// set, so the index counts into the new list; an index of -1 shows no preset.
void ShowCanvasSize(const TCanvasBox& box, const TCanvasSizeBoxes& sizes)
{
    ShowText(box.Width, sizes.Width);
    ShowText(box.Height, sizes.Height);
    ShowText(box.Resolution, sizes.Resolution);
    box.Mesure->setCurrentIndex(sizes.UnitIndex);
    ShowItems(box.PageSizes, sizes.PageSizes);
    box.PageSizes->setCurrentIndex(sizes.PageSizeIndex);
    box.Landscape->setChecked(sizes.Landscape);
}

QGroupBox* TfrmNew::BuildCanvas()
{
    FCanvas = BuildCanvasBox(this, "Pr&eset Sizes", "L&andscape");
    // Row 5 holds nothing and takes the spare height, keeping the five rows of controls at the top
    // of the group.
    FCanvas.Grid->setRowStretch(5, 1);
    return FCanvas.Group;
}

QGroupBox* TfrmNew::BuildOutput()
{
    auto* output = Named(new QGroupBox(QStringLiteral("Canvas Output"), this), newproject::grpOutput);
    auto* outputColumn = new QVBoxLayout(output);
    FWhite = Named(new QRadioButton(QStringLiteral("&Wh&ite"), output), newproject::optWhite);
    FColour =
        Named(new QRadioButton(QStringLiteral("Background &Color"), output), newproject::optBackgroundColor);
    FTransparent =
        Named(new QRadioButton(QStringLiteral("&Transparent"), output), newproject::optTransparent);
    FPicture =
        Named(new QRadioButton(QStringLiteral("Back&ground Image"), output), newproject::optBackgrountImage);
    // The buttons' ids are their TNewOutput values: idClicked turns a click back into the choice,
    // and Refresh finds the button for m.Output by that id.
    FOutputs = new QButtonGroup(this);
    FOutputs->addButton(FWhite, static_cast<int>(TNewOutput::White));
    FOutputs->addButton(FColour, static_cast<int>(TNewOutput::Colour));
    FOutputs->addButton(FTransparent, static_cast<int>(TNewOutput::Transparent));
    FOutputs->addButton(FPicture, static_cast<int>(TNewOutput::Picture));
    FColourButton = Named(new TNewColorButton(output), newproject::cpbBackground);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(FColour);
    colourRow->addWidget(FColourButton);
    colourRow->addStretch(1);
    outputColumn->addWidget(FWhite);
    outputColumn->addLayout(colourRow);
    outputColumn->addWidget(FTransparent);
    outputColumn->addWidget(FPicture);
    auto* pictures = Named(new QWidget(output), newproject::panelBackground);
    auto* picturesGrid = new QGridLayout(pictures);
    // The 16-pixel left indent sets the file box, Browse and Tiled under the Background Image
    // choice.
    picturesGrid->setContentsMargins(16, 0, 0, 0);
    FPictureFile = Named(new QLineEdit(pictures), newproject::txtPictureFile);
    // The file name is read-only here; it changes only through Browse and the model.
    FPictureFile->setReadOnly(true);
    FBrowsePicture =
        Named(new QPushButton(QStringLiteral("&Browse"), pictures), newproject::btnBrowsePicture);
    FTiled = Named(new QCheckBox(QStringLiteral("&Tiled"), pictures), newproject::chkBackgroundTiled);
    picturesGrid->addWidget(FPictureFile, 0, 0);
    picturesGrid->addWidget(FBrowsePicture, 0, 1);
    picturesGrid->addWidget(FTiled, 1, 0, 1, 2);
    outputColumn->addWidget(pictures);
    outputColumn->addStretch(1);
    return output;
}

void TfrmNew::Connect(QPushButton* browseFolder, QPushButton* ok, QPushButton* cancel)
{
    // Edits use textEdited, combos use activated and boxes use clicked, which Qt emits only for
    // the user's actions, so Refresh's own setText, setCurrentIndex and setChecked never loop
    // back. editTextChanged fires for programmatic text too, so this handler tests FRefreshing
    // first; ChosenItem pairs the text with the Companies list before it reaches the model.
    connect(FCompanies, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!FRefreshing)
            Run("New dialog project", [this, text] {
                FModel->cmbCompaniesChange(ChosenItem(FCompanies, FModel->Companies, text));
            });
    });
    connect(FFileLocation, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("New dialog location", [this, text] { FModel->EditLocation(ToStd(text)); });
    });
    connect(FOriginalLocation, &QCheckBox::clicked, this, [this](bool checked) {
        Run("New dialog default location", [this, checked] { FModel->ClickOriginalLocation(checked); });
    });
    connect(FSavedLocation, &QCheckBox::clicked, this, [this](bool checked) {
        Run("New dialog saved location", [this, checked] { FModel->ClickSavedLocation(checked); });
    });
    connect(browseFolder, &QPushButton::clicked, this,
            [this] { Run("New dialog browse", [this] { FModel->btnBrowseFolderClick(); }); });
    connect(FFileName, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("New dialog file name", [this, text] { FModel->EditFileName(ToStd(text)); });
    });
    connect(FCanvas.Width, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("New dialog width", [this, text] { FModel->EditWidth(ToStd(text)); });
    });
    connect(FCanvas.Height, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("New dialog height", [this, text] { FModel->EditHeight(ToStd(text)); });
    });
    connect(FCanvas.Resolution, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("New dialog resolution", [this, text] { FModel->EditResolution(ToStd(text)); });
    });
    connect(FCanvas.Mesure, &QComboBox::activated, this,
            [this](int index) { Run("New dialog unit", [this, index] { FModel->cmbMesureChange(index); }); });
    connect(FCanvas.PageSizes, &QComboBox::activated, this, [this](int index) {
        Run("New dialog preset", [this, index] { FModel->cmbPageSizesChange(index); });
    });
    connect(FCanvas.Landscape, &QCheckBox::clicked, this, [this](bool checked) {
        Run("New dialog landscape", [this, checked] { FModel->chkLandscapeClick(checked); });
    });
    // idClicked gives the id set in BuildOutput, which is cast back to TNewOutput.
    connect(FOutputs, &QButtonGroup::idClicked, this, [this](int id) {
        Run("New dialog output", [this, id] { FModel->ChooseOutput(static_cast<TNewOutput>(id)); });
    });
    // The button reports 0xRRGGBB; ModelColour turns it into the model's TColor.
    connect(FColourButton, &TNewColorButton::ColorPicked, this, [this](uint rgb) {
        Run("New dialog colour", [this, rgb] { FModel->PickColour(ModelColour(rgb)); });
    });
    connect(FBrowsePicture, &QPushButton::clicked, this,
            [this] { Run("New dialog picture", [this] { FModel->btnBrowsePictureClick(); }); });
    connect(FTiled, &QCheckBox::clicked, this, [this](bool checked) {
        Run("New dialog tiled", [this, checked] { FModel->ClickTiled(checked); });
    });
    // OK goes to btnOkClick, which accepts only when the model has produced a Result; Cancel
    // rejects without asking the model.
    connect(ok, &QPushButton::clicked, this, &TfrmNew::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmNew::reject);
}

bool TfrmNew::LeaveRule(QObject* watched)
{
    // Runs the model's exit rule for the control losing focus; only the width, height, resolution
    // and preset boxes have one. It returns whether watched was one of them.
    if (watched == FCanvas.Width)
        Run("New dialog leaving the width", [this] { FModel->txtWidthExit(); });
    else if (watched == FCanvas.Height)
        Run("New dialog leaving the height", [this] { FModel->txtHeightExit(); });
    else if (watched == FCanvas.Resolution)
        Run("New dialog leaving the resolution", [this] { FModel->txtResolutionExit(); });
    else if (watched == FCanvas.PageSizes)
        Run("New dialog leaving the preset", [this] { FModel->cmbPageSizesExit(); });
    else
        return false;
    return true;
}

bool TfrmNew::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The focus moving to another control of the dialog, not the window losing it to a message box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window, or to a popup such as the preset list dropping down, runs
        // no leave rule; otherwise opening the list would fire the preset's rule.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) LeaveRule(watched);
        // Focus-out is never consumed, so the control still receives it.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    // When RunFormKey handles the key, it is consumed and the control never sees it.
    if (RunFormKey(
            event, [this] { btnOkClick(); }, [this] { reject(); },
            [this] { Run("New dialog help", [this] { FModel->Help(); }); }))
        return true;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == FCanvas.Width || watched == FCanvas.Height || watched == FCanvas.Resolution) {
        const QString text = key->text();
        // Only typed characters pass the filter; keys that move or delete type none.
        if (!text.isEmpty() && text[0].isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            // toUcs4 joins a surrogate pair into one code point, and value(0) gives 0 for an empty
            // result. A zero from NumericKeyFilter drops the key; any other value lets the box
            // take it.
            const char32_t typed = text.toUcs4().value(0);
            if (NumericKeyFilter(typed) == 0) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNew::btnOkClick()
{
    // After a refused OK, Run has already redrawn the dialog and moved the focus to any field the
    // model named, and the dialog stays open.
    Run("New dialog OK", [this] { FModel->btnOkClick(); });
    if (FModel->Result()) accept();
}

void TfrmNew::Run(const char* where, const std::function<void()>& action)
{
    // A handler set off while Refresh writes the controls does nothing. FocusRequest is cleared
    // before the action, so a request left from earlier cannot move the focus. It is cleared again
    // once read.
    if (FRefreshing) return;
    FModel->FocusRequest = TNewField::None;
    Guarded(where, action);
    // Every action is followed by a full redraw, whichever fields it changed.
    Refresh();
    QWidget* target = nullptr;
    switch (FModel->FocusRequest) {
        case TNewField::Project:
            target = FCompanies;
            break;
        case TNewField::Location:
            target = FFileLocation;
            break;
        case TNewField::Width:
            target = FCanvas.Width;
            break;
        case TNewField::Height:
            target = FCanvas.Height;
            break;
        case TNewField::Resolution:
            target = FCanvas.Resolution;
            break;
        case TNewField::PictureFile:
            target = FPictureFile;
            break;
        case TNewField::None:
            break;
    }
    FModel->FocusRequest = TNewField::None;
    if (!target) return;
    // A leave rule asks for the focus back while Qt is still moving it away: it goes back once that is done.
    QMetaObject::invokeMethod(
        target, [target] { target->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void TfrmNew::Refresh()
{
    const TNewDialogModel& m = *FModel;
    // FRefreshing and the three signal blockers keep the controls' change signals from reaching
    // Run while their values are written; the blockers release when the function returns.
    FRefreshing = true;
    const QSignalBlocker companies(FCompanies);
    const QSignalBlocker mesure(FCanvas.Mesure);
    const QSignalBlocker pages(FCanvas.PageSizes);
    // The project list is refilled only when its length differs from the model's. After refilling,
    // no item is selected, so the text set next decides what the box shows.
    if (FCompanies->count() != static_cast<int>(m.Companies.size())) {
        ShowItems(FCompanies, m.Companies);
        FCompanies->setCurrentIndex(-1);
    }
    // The text is set only when it differs, because setting it moves the cursor to the end while
    // the user is typing in the box.
    if (FCompanies->currentText() != ToQString(m.ProjectName))
        FCompanies->setEditText(ToQString(m.ProjectName));
    ShowText(FFileLocation, m.Location);
    FFileLocation->setToolTip(ToQString(m.LocationHint));
    FOriginalLocation->setChecked(m.OriginalLocation);
    FSavedLocation->setChecked(m.SavedLocation);
    ShowText(FFileName, m.FileName);
    ShowCanvasSize(FCanvas, m);
    if (m.Output == TNewOutput::None) {
        // An exclusive group keeps one button checked; none is chosen until the user or the settings choose.
        FOutputs->setExclusive(false);
        for (QAbstractButton* button : FOutputs->buttons()) button->setChecked(false);
        FOutputs->setExclusive(true);
    } else if (QAbstractButton* chosen = FOutputs->button(static_cast<int>(m.Output))) {
        chosen->setChecked(true);
    }
    // SetColor emits nothing, so showing the model's colour never reports a pick back.
    FColourButton->SetColor(Rgb(m.Colour));
    FColourButton->setEnabled(m.ColourEnabled);
    ShowText(FPictureFile, m.PictureFile);
    FPictureFile->setToolTip(ToQString(m.PictureHint));
    // The file box, Browse and Tiled are enabled together from PictureEnabled.
    FPictureFile->setEnabled(m.PictureEnabled);
    FBrowsePicture->setEnabled(m.PictureEnabled);
    FTiled->setEnabled(m.PictureEnabled);
    FTiled->setChecked(m.Tiled);
    FRefreshing = false;
}

// Runs the dialog modally over parent. It returns the model's Result only when the dialog was
// accepted, which happens only through btnOkClick once Result holds a value.
std::optional<TNewDialogResult> RunNewDialogOver(QWidget* parent, TEditorServices& services)
{
    TfrmNew dialog(services, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Model().Result();
}
