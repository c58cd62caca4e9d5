#pragma once
// The New dialog: the project, its folder and the logo's name, the canvas size with its unit, resolution,
// preset and orientation, and the canvas output. Its logic is TNewDialogModel; the window shows the model's
// values after each action and forwards what the user does.

#include <QDialog>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "editor/frame/EditorServices.h"
#include "editor/models/NewDialogModel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace newproject {
using N = std::string_view;
inline constexpr N frmNew = "frmNew";
inline constexpr N pnlTitle = "pnlTitle";
inline constexpr N lblTitle = "lblTitle";
inline constexpr N lblContent = "lblContent";
inline constexpr N imgLogo = "imgLogo";
inline constexpr N cmbCompanies = "cmbCompanies";
inline constexpr N txtFileLocation = "txtFileLocation";
inline constexpr N btnBrowseFolder = "btnBrowseFolder";
inline constexpr N chkOriginalLocation = "chkOriginalLocation";
inline constexpr N chkSavedLocation = "chkSavedLocation";
inline constexpr N txtFileName = "txtFileName";
inline constexpr N grpCanvas = "grpCanvas";
inline constexpr N txtWidth = "txtWidth";
inline constexpr N txtHeight = "txtHeight";
inline constexpr N txtResolution = "txtResolution";
inline constexpr N cmbMesure = "cmbMesure";
inline constexpr N cmbPageSizes = "cmbPageSizes";
inline constexpr N chkLandscape = "chkLandscape";
inline constexpr N grpOutput = "grpOutput";
inline constexpr N optWhite = "optWhite";
inline constexpr N optBackgroundColor = "optBackgroundColor";
inline constexpr N optTransparent = "optTransparent";
inline constexpr N optBackgrountImage = "optBackgrountImage";
inline constexpr N cpbBackground = "cpbBackground";
inline constexpr N panelBackground = "panelBackground";
inline constexpr N txtPictureFile = "txtPictureFile";
inline constexpr N btnBrowsePicture = "btnBrowsePicture";
inline constexpr N chkBackgroundTiled = "chkBackgroundTiled";
inline constexpr N btnOk = "btnOk";
inline constexpr N btnCancel = "btnCancel";
}  // namespace newproject

// The client area of the dialog.
inline constexpr int kNewDialogWidth = 531;
inline constexpr int kNewDialogHeight = 474;

// A button that shows the background colour as a swatch and offers the standard colours and "Custom" (the
// colour dialog) in its menu. Disabled, the swatch is greyed: only an enabled button shows the colour itself.
class TNewColorButton : public QToolButton {
    Q_OBJECT
    // 0xRRGGBB.
    Q_PROPERTY(uint color READ Color WRITE SetColor)

public:
    explicit TNewColorButton(QWidget* parent = nullptr);
    uint Color() const { return FColor; }
    void SetColor(uint rgb);

signals:
    // A colour the user chose, 0xRRGGBB.
    void ColorPicked(uint rgb);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickCustom();

    uint FColor = 0;
};

// The "Logo Canvas" group box of the New dialog and of Canvas Setup: size, unit, resolution, preset and
// Landscape, laid out in a grid. The two forms differ only in two mnemonics.
struct TCanvasBox {
    QGroupBox* Group = nullptr;
    QGridLayout* Grid = nullptr;
    QLineEdit* Width = nullptr;
    QLineEdit* Height = nullptr;
    QLineEdit* Resolution = nullptr;
    QComboBox* Mesure = nullptr;
    QComboBox* PageSizes = nullptr;
    QCheckBox* Landscape = nullptr;
};
TCanvasBox BuildCanvasBox(QWidget* parent, const char* presetCaption, const char* landscapeCaption);
// Shows the size values in the box, signals and all: the caller blocks what must not hear them.
void ShowCanvasSize(const TCanvasBox& box, const TCanvasSizeBoxes& sizes);

class TfrmNew : public QDialog {
    Q_OBJECT
public:
    TfrmNew(TEditorServices& services, QWidget* parent = nullptr);
    ~TfrmNew() override;

    TNewDialogModel& Model() { return *FModel; }
    // Shows the model's values in the controls.
    void Refresh();

protected:
    // Sees every key of the dialog first: Enter is OK, Escape Cancel and F1 help, from any control; the size
    // boxes take only what NumericKeyFilter lets through, and leaving a size box or the preset box runs its
    // leave rule.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a model action, then shows the outcome: the values, the requested focus.
    void Run(const char* where, const std::function<void()>& action);
    // The constructor's parts: the name fields, the two group boxes, the wiring of every control.
    QPushButton* BuildNames(QVBoxLayout* column);
    QGroupBox* BuildCanvas();
    QGroupBox* BuildOutput();
    void Connect(QPushButton* browseFolder, QPushButton* ok, QPushButton* cancel);
    void btnOkClick();
    bool LeaveRule(QObject* watched);

    std::unique_ptr<TNewDialogModel> FModel;
    bool FRefreshing = false;
    QComboBox* FCompanies = nullptr;
    QLineEdit* FFileLocation = nullptr;
    QCheckBox* FOriginalLocation = nullptr;
    QCheckBox* FSavedLocation = nullptr;
    QLineEdit* FFileName = nullptr;
    TCanvasBox FCanvas;
    QButtonGroup* FOutputs = nullptr;
    QRadioButton* FWhite = nullptr;
    QRadioButton* FColour = nullptr;
    QRadioButton* FTransparent = nullptr;
    QRadioButton* FPicture = nullptr;
    TNewColorButton* FColourButton = nullptr;
    QLineEdit* FPictureFile = nullptr;
    QPushButton* FBrowsePicture = nullptr;
    QCheckBox* FTiled = nullptr;
};

// Shows the New dialog modally over parent: the answers on OK, nothing on Cancel.
std::optional<TNewDialogResult> RunNewDialogOver(QWidget* parent, TEditorServices& services);
