#pragma once
// The Canvas Setup page of the Preference Panel: the current page's size, resolution and unit, its output
// and its grid. Its logic is TCanvasSetupModel; the page shows the model's values after each action and
// forwards what the user does. The page is made once and lives for the run, moved into each new panel.

#include <QWidget>
#include <functional>
#include <string_view>

#include "editor/models/PreferenceCommands.h"
#include "editor/dialogs/unitNew.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TNewColorButton;

namespace canvassetup {
using N = std::string_view;
inline constexpr N frmCanvasSetup = "frmCanvasSetup";
inline constexpr N grpCanvas = "grpCanvas";
inline constexpr N txtWidth = "txtWidth";
inline constexpr N txtHeight = "txtHeight";
inline constexpr N txtResolution = "txtResolution";
inline constexpr N chkLandscape = "chkLandscape";
inline constexpr N cmbMesure = "cmbMesure";
inline constexpr N cmbPageSizes = "cmbPageSizes";
inline constexpr N grpOutput = "grpOutput";
inline constexpr N optWhite = "optWhite";
inline constexpr N optBackgroundColor = "optBackgroundColor";
inline constexpr N optTransparent = "optTransparent";
inline constexpr N optBackgrountImage = "optBackgrountImage";
inline constexpr N cpbBackground = "cpbBackground";
inline constexpr N panelBackground = "panelBackground";
inline constexpr N btnBrowseFolder = "btnBrowseFolder";
inline constexpr N txtFileLocation = "txtFileLocation";
inline constexpr N chkBackgroundTiled = "chkBackgroundTiled";
inline constexpr N grpGrid = "grpGrid";
inline constexpr N chkShowGrid = "chkShowGrid";
inline constexpr N chkShowDots = "chkShowDots";
inline constexpr N panelGrid = "panelGrid";
inline constexpr N spintGridSize = "spintGridSize";
inline constexpr N cmbGridColor = "cmbGridColor";
inline constexpr N chkSnapToGrid = "chkSnapToGrid";
}  // namespace canvassetup

inline constexpr int kPreferencePageWidth = 436;
inline constexpr int kPreferencePageHeight = 368;

class TfrmCanvasSetup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCanvasSetup(QWidget* parent = nullptr);
    ~TfrmCanvasSetup() override;

    TCanvasSetupModel& Model() { return FModel; }
    // The editor the page reads and whose Canvas Tool bar its output options enable; set by each panel.
    void Attach(TEditorContext& ctx) { FContext = &ctx; }
    // A leave rule never pulls the focus back from this button (the panel's Cancel).
    void SetCancelButton(const QWidget* cancel) { FCancel = cancel; }
    // Fills every control from the document.
    void FormShow();
    // Shows the model's values in the controls, and moves the focus where the model asked for it.
    void Refresh();

protected:
    // The size boxes take only what the numeric filters let through; leaving a box runs its leave rule.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* BuildCanvas();
    QGroupBox* BuildOutput();
    QWidget* BuildPictures();
    QGroupBox* BuildGrid();
    void Connect();
    void Run(const char* where, const std::function<void()>& action);
    bool LeaveRule(QObject* watched);
    QWidget* FieldWidget(TCanvasField field) const;

    TCanvasSetupModel FModel;
    TEditorContext* FContext = nullptr;
    const QWidget* FCancel = nullptr;
    bool FRefreshing = false;
    TCanvasBox FCanvas;
    QButtonGroup* FOutputs = nullptr;
    TNewColorButton* FColour = nullptr;
    QPushButton* FBrowse = nullptr;
    QLineEdit* FFileLocation = nullptr;
    QCheckBox* FTiled = nullptr;
    QCheckBox* FShowGrid = nullptr;
    QCheckBox* FShowDots = nullptr;
    QDoubleSpinBox* FGridSize = nullptr;
    TNewColorButton* FGridColor = nullptr;
    QCheckBox* FSnapToGrid = nullptr;
};
