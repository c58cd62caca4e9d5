/*
 * Builds the Canvas Setup page, sends each user action to TCanvasSetupModel and shows the model's
 * values again afterwards. Every handler goes through Run, which clears the model's focus request,
 * runs the action under Guarded and then calls Refresh. Refresh writes the model into the controls
 * with FRefreshing set, so the signals that writing raises are dropped by Run. The event filter on
 * the five size controls runs the model's leave rule when the focus moves on. A rule may ask for
 * the focus back, and Refresh hands that request on to the named control after Qt has finished
 * moving the focus. Colours cross between the colour buttons, which use packed 0xRRGGBB values,
 * and the model's TColor through two helpers.
 */
#include "editor/dialogs/unitCanvasSetup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "editor/frame/Guarded.h"
#include "editor/models/NewDialogModel.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitNew.h"
#include "platform/TextValues.h"

namespace {

// Splits a packed 0xRRGGBB value into its three bytes; each cast keeps only the low 8 bits, so
// 0x336699 gives R 0x33, G 0x66 and B 0x99.
TColor ModelColour(uint rgb)
{
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The inverse of ModelColour: the colour goes through ColorToRGB before its parts are read, then
// R, G and B are packed as 0xRRGGBB, so R 0x33, G 0x66 and B 0x99 give 0x336699.
uint Rgb(TColor colour)
{
    // Parts are read from the ColorToRGB result, not from the colour as passed in.
    const TColor c = ColorToRGB(colour);
    return (uint{GetRValue(c)} << 16) | (uint{GetGValue(c)} << 8) | GetBValue(c);
}

}  // namespace

TfrmCanvasSetup::TfrmCanvasSetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(ToQString(canvassetup::frmCanvasSetup));
    setWindowTitle(QStringLiteral("Canvas Setup"));
    // The size and output boxes sit side by side with equal stretch; the picture row and the grid
    // box go below them, and a stretch keeps everything at the top.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(BuildCanvas(), 1);
    top->addWidget(BuildOutput(), 1);
    column->addLayout(top);
    column->addWidget(BuildPictures());
    column->addWidget(BuildGrid());
    column->addStretch(1);

    // The Build calls must come first, because FBrowse, FOutputs and the FCanvas controls are only
    // set inside them and Connect uses every one of them.
    NoDefaultButtons({FBrowse});
    Connect();
    // Only these five controls get the filter, so only they run a leave rule on focus-out; of the
    // five, only the line edits have their keys filtered.
    for (QWidget* box : {static_cast<QWidget*>(FCanvas.Width), static_cast<QWidget*>(FCanvas.Height),
                         static_cast<QWidget*>(FCanvas.Resolution), static_cast<QWidget*>(FCanvas.Mesure),
                         static_cast<QWidget*>(FCanvas.PageSizes)})
        box->installEventFilter(this);
    // Shows the model's values as they stand now; FormShow later fills the model from the
    // document.
    Refresh();
    FixSizeAtLeast(this, kPreferencePageWidth, kPreferencePageHeight);
}

QGroupBox* TfrmCanvasSetup::BuildCanvas()
{
    // FCanvas keeps every control that BuildCanvasBox made, so Connect, LeaveRule and Refresh can
    // reach them.
    FCanvas = BuildCanvasBox(this, "&Preset Sizes", "&Landscape");
    // Lets column 1 take the spare width of the box.
    FCanvas.Grid->setColumnStretch(1, 1);
    return FCanvas.Group;
}

QGroupBox* TfrmCanvasSetup::BuildOutput()
{
    auto* output = Named(new QGroupBox(QStringLiteral("Canvas Output"), this), canvassetup::grpOutput);
    auto* outputColumn = new QVBoxLayout(output);
    auto* white = Named(new QRadioButton(QStringLiteral("Wh&ite"), output), canvassetup::optWhite);
    auto* colour =
        Named(new QRadioButton(QStringLiteral("Background &Color"), output), canvassetup::optBackgroundColor);
    auto* transparent =
        Named(new QRadioButton(QStringLiteral("&Transparent"), output), canvassetup::optTransparent);
    auto* picture =
        Named(new QRadioButton(QStringLiteral("Back&ground Image"), output), canvassetup::optBackgrountImage);
    // Each button's id is its TCanvasOutput value, so idClicked's id converts straight back to the
    // enum, and Refresh finds the button to check from the model's Output.
    FOutputs = new QButtonGroup(this);
    FOutputs->addButton(white, static_cast<int>(TCanvasOutput::White));
    FOutputs->addButton(colour, static_cast<int>(TCanvasOutput::Colour));
    FOutputs->addButton(transparent, static_cast<int>(TCanvasOutput::Transparent));
    FOutputs->addButton(picture, static_cast<int>(TCanvasOutput::Picture));
    FColour = Named(new TNewColorButton(output), canvassetup::cpbBackground);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colour);
    colourRow->addWidget(FColour);
    colourRow->addStretch(1);
    outputColumn->addWidget(white);
    outputColumn->addLayout(colourRow);
    outputColumn->addWidget(transparent);
    outputColumn->addWidget(picture);
    return output;
}

QWidget* TfrmCanvasSetup::BuildPictures()
{
    auto* pictures = Named(new QWidget(this), canvassetup::panelBackground);
    auto* picturesRow = new QHBoxLayout(pictures);
    picturesRow->setContentsMargins(8, 0, 8, 0);
    FFileLocation = Named(new QLineEdit(pictures), canvassetup::txtFileLocation);
    // The path cannot be typed; it changes only through the browse action and Refresh.
    FFileLocation->setReadOnly(true);
    FBrowse = Named(new QPushButton(QStringLiteral("&Browse"), pictures), canvassetup::btnBrowseFolder);
    FTiled = Named(new QCheckBox(QStringLiteral("Tile&d"), pictures), canvassetup::chkBackgroundTiled);
    picturesRow->addWidget(FFileLocation, 1);
    picturesRow->addWidget(FBrowse);
    picturesRow->addWidget(FTiled);
    return pictures;
}

QGroupBox* TfrmCanvasSetup::BuildGrid()
{
    auto* grid = Named(new QGroupBox(QStringLiteral("Grid"), this), canvassetup::grpGrid);
    auto* gridRow = new QHBoxLayout(grid);
    auto* boxes = new QVBoxLayout;
    FShowGrid = Named(new QCheckBox(QStringLiteral("&Show Grid"), grid), canvassetup::chkShowGrid);
    FShowDots = Named(new QCheckBox(QStringLiteral("Show &Dots"), grid), canvassetup::chkShowDots);
    boxes->addWidget(FShowGrid);
    boxes->addWidget(FShowDots);
    gridRow->addLayout(boxes);
    auto* gridPanel = Named(new QWidget(grid), canvassetup::panelGrid);
    auto* gridControls = new QGridLayout(gridPanel);
    FGridSize = Named(new QDoubleSpinBox(gridPanel), canvassetup::spintGridSize);
    // The grid size reads and writes "." whatever the user's locale, as every number box here does.
    FGridSize->setLocale(QLocale::c());
    // The box takes 0 to kMaxGridSize in steps of 0.1 with one decimal, so a value such as 2.35
    // shows as one decimal place.
    FGridSize->setRange(0, kMaxGridSize);
    FGridSize->setSingleStep(0.1);
    FGridSize->setDecimals(1);
    FGridColor = Named(new TNewColorButton(gridPanel), canvassetup::cmbGridColor);
    FSnapToGrid =
        Named(new QCheckBox(QStringLiteral("Snap T&o Grid"), gridPanel), canvassetup::chkSnapToGrid);
    gridControls->addWidget(LabelFor("Grid Size i&n [mm]", FGridSize, gridPanel), 0, 0);
    gridControls->addWidget(FGridSize, 0, 1);
    gridControls->addWidget(LabelFor("Grid Colo&r", FGridColor, gridPanel), 1, 0);
    gridControls->addWidget(FGridColor, 1, 1);
    gridControls->addWidget(FSnapToGrid, 2, 0, 1, 2);
    gridRow->addWidget(gridPanel, 1);
    return grid;
}

void TfrmCanvasSetup::Connect()
{
    // textEdited fires only for the user's own edits, not for Refresh's setText, so Refresh does
    // not feed the model its own value back.
    connect(FCanvas.Width, &QLineEdit::textEdited, this,
            [this](const QString& text) { Run("Canvas Setup width", [&] { FModel.Width = ToStd(text); }); });
    connect(FCanvas.Height, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("Canvas Setup height", [&] { FModel.Height = ToStd(text); });
    });
    connect(FCanvas.Resolution, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("Canvas Setup resolution", [&] { FModel.Resolution = ToStd(text); });
    });
    // activated, like clicked on the check boxes, fires only for the user's choice and not for
    // changes made in code.
    connect(FCanvas.Mesure, &QComboBox::activated, this,
            [this](int index) { Run("Canvas Setup unit", [&] { FModel.cmbMesureChange(index); }); });
    connect(FCanvas.PageSizes, &QComboBox::activated, this,
            [this](int index) { Run("Canvas Setup preset", [&] { FModel.cmbPageSizesChange(index); }); });
    connect(FCanvas.Landscape, &QCheckBox::clicked, this, [this](bool checked) {
        Run("Canvas Setup landscape", [&] { FModel.chkLandscapeClick(checked); });
    });
    // The choice needs the editor context. Before Attach, the model is not changed, but Run still
    // refreshes, which puts the radio back on the model's output.
    connect(FOutputs, &QButtonGroup::idClicked, this, [this](int id) {
        Run("Canvas Setup output", [&] {
            if (FContext) FModel.ChooseOutput(*FContext, static_cast<TCanvasOutput>(id));
        });
    });
    connect(FColour, &TNewColorButton::ColorPicked, this,
            [this](uint rgb) { Run("Canvas Setup colour", [&] { FModel.Colour = ModelColour(rgb); }); });
    connect(FBrowse, &QPushButton::clicked, this, [this] {
        Run("Canvas Setup picture", [&] {
            if (FContext) FModel.btnBrowseFolderClick(*FContext);
        });
    });
    // The tooltip follows the box's text, so a path too long for the box can still be read in
    // full.
    connect(FFileLocation, &QLineEdit::textChanged, FFileLocation, &QLineEdit::setToolTip);
    connect(FTiled, &QCheckBox::clicked, this,
            [this](bool checked) { Run("Canvas Setup tiled", [&] { FModel.Tiled = checked; }); });
    connect(FShowGrid, &QCheckBox::clicked, this,
            [this](bool checked) { Run("Canvas Setup grid", [&] { FModel.chkShowGridClick(checked); }); });
    connect(FShowDots, &QCheckBox::clicked, this,
            [this](bool checked) { Run("Canvas Setup dots", [&] { FModel.chkShowDotsClick(checked); }); });
    // valueChanged also fires when Refresh calls setValue; Refresh blocks this box's signals, and
    // FRefreshing makes Run return early as well. The model keeps the grid size as text.
    connect(FGridSize, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        Run("Canvas Setup grid size", [&] { FModel.GridSize = FloatToText(value); });
    });
    connect(FGridColor, &TNewColorButton::ColorPicked, this, [this](uint rgb) {
        Run("Canvas Setup grid colour", [&] { FModel.GridColor = ModelColour(rgb); });
    });
    connect(FSnapToGrid, &QCheckBox::clicked, this,
            [this](bool checked) { Run("Canvas Setup snap", [&] { FModel.SnapToGrid = checked; }); });
}

TfrmCanvasSetup::~TfrmCanvasSetup() = default;

void TfrmCanvasSetup::FormShow()
{
    Run("Canvas Setup show", [this] {
        if (FContext) FModel.FormShow(*FContext);
    });
}

// Turns the model's focus request into its control. None, and any value not listed, gives null,
// and then Refresh moves no focus.
QWidget* TfrmCanvasSetup::FieldWidget(TCanvasField field) const
{
    switch (field) {
        case TCanvasField::Width:
            return FCanvas.Width;
        case TCanvasField::Height:
            return FCanvas.Height;
        case TCanvasField::Resolution:
            return FCanvas.Resolution;
        case TCanvasField::PictureFile:
            return FFileLocation;
        case TCanvasField::GridSize:
            return FGridSize;
        case TCanvasField::None:
            break;
    }
    return nullptr;
}

bool TfrmCanvasSetup::LeaveRule(QObject* watched)
{
    // Returns false for any control without a leave rule; eventFilter does not use the result.
    if (watched == FCanvas.Width)
        Run("Canvas Setup leaving the width", [this] { FModel.txtWidthExit(); });
    else if (watched == FCanvas.Height)
        Run("Canvas Setup leaving the height", [this] { FModel.txtHeightExit(); });
    else if (watched == FCanvas.Resolution)
        Run("Canvas Setup leaving the resolution", [this] { FModel.txtResolutionExit(); });
    else if (watched == FCanvas.Mesure)
        Run("Canvas Setup leaving the unit", [this] { FModel.cmbMesureExit(); });
    else if (watched == FCanvas.PageSizes)
        Run("Canvas Setup leaving the preset", [this] { FModel.cmbPageSizesExit(); });
    else
        return false;
    return true;
}

bool TfrmCanvasSetup::eventFilter(QObject* watched, QEvent* event)
{
    // The leave rule is skipped when the window loses activation (for example to a message box),
    // when a popup such as a combo's list opens, and when the focus goes to Cancel, so that none
    // of these counts as leaving the box.
    if (event->type() == QEvent::FocusOut) {
        // The focus moving to another control, not the window losing it to a message box; Cancel is always
        // reachable, whatever a box holds.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toCancel = FCancel && QApplication::focusWidget() == FCancel;
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !toCancel)
            LeaveRule(watched);
        // The focus-out still goes on to the base filter, so the control handles it as usual.
        return QWidget::eventFilter(watched, event);
    }
    // Combo boxes get no key filtering; only line edits do.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only typed characters pass the filters; keys that move or delete type none.
    if (!text.isEmpty() && text[0].isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
        // Only the first code point of the typed text is checked.
        const char32_t typed = text.toUcs4().value(0);
        // A zero from the filter swallows the key, so the box never receives the character.
        if (NumericKeyFilter(typed) == 0) return true;
        // A point is checked against the box's current text; the key is swallowed when
        // SingleDecimalPointFilter returns zero for that text.
        if (typed == U'.' && SingleDecimalPointFilter(ToStd(edit->text()), typed) == 0) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCanvasSetup::Run(const char* where, const std::function<void()>& action)
{
    // Signals raised while Refresh writes controls come back here and are dropped, so the model
    // does not react to its own values.
    if (FRefreshing) return;
    // Cleared first, so Refresh honours only a focus request made by this action.
    FModel.FocusRequest = TCanvasField::None;
    Guarded(where, action);
    // Runs after the action, so the controls show whatever the action changed, including enabled
    // states.
    Refresh();
}

void TfrmCanvasSetup::Refresh()
{
    // Reads through a const reference; the only change Refresh makes to the model is clearing
    // FocusRequest at the end.
    const TCanvasSetupModel& m = FModel;
    FRefreshing = true;
    // The blockers last until the function returns, after FRefreshing is cleared, so
    // setCurrentIndex and setValue raise no signals while the controls are written.
    const QSignalBlocker mesure(FCanvas.Mesure);
    const QSignalBlocker pages(FCanvas.PageSizes);
    const QSignalBlocker gridSize(FGridSize);
    ShowCanvasSize(FCanvas, m);
    // The model's Output is used as the id of the button to check; if no button has that id, the
    // check is left as it was.
    if (QAbstractButton* chosen = FOutputs->button(static_cast<int>(m.Output))) chosen->setChecked(true);
    FColour->SetColor(Rgb(m.Colour));
    FColour->setEnabled(m.ColourEnabled);
    ShowText(FFileLocation, m.PictureFile);
    FFileLocation->setEnabled(m.PictureEnabled);
    FBrowse->setEnabled(m.PictureEnabled);
    FTiled->setEnabled(m.PictureEnabled);
    FTiled->setChecked(m.Tiled);
    FShowGrid->setChecked(m.ShowGrid);
    FShowDots->setChecked(m.ShowDots);
    FGridSize->setValue(TextToFloat(m.GridSize, 0));
    FGridSize->setEnabled(m.GridEnabled);
    FGridColor->SetColor(Rgb(m.GridColor));
    FGridColor->setEnabled(m.GridEnabled);
    FSnapToGrid->setChecked(m.SnapToGrid);
    FSnapToGrid->setEnabled(m.GridEnabled);
    FRefreshing = false;

    // The request is read and then cleared, so a later Refresh does not move the focus again.
    QWidget* target = FieldWidget(FModel.FocusRequest);
    FModel.FocusRequest = TCanvasField::None;
    if (!target) return;
    // A leave rule asks for the focus back while Qt is still moving it away: it goes back once that is done.
    QMetaObject::invokeMethod(
        target, [target] { target->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}
