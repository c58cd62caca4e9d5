#pragma once
// The export wizard's window: six stages on a stack under a title panel, with Help, Back, Next and Cancel.
// Its logic is TExportModel; the window shows the model's values after each action and forwards what the user
// does. The Qt forms of the export's services (PDF writer, folder picker, opening the file) live here too.

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "editor/models/ExportModel.h"
#include "editor/frame/ExportNames.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

// Writes picture as a one-page PDF whose page is widthInches x heightInches with the picture filling it, a
// band at a time (each band an image of its own, one image for a picture of one band); the file is replaced
// only once the whole PDF is written. Raises with the reason on failure.
void SaveExportPdf(const std::string& fileName, TPictureBands& picture, double widthInches,
                   double heightInches);

// The export's services on Qt; the wait window is frmpro. The word processor's document is an OpenDocument
// text written beside the picture and opened with the desktop's program for it.
class TQtExportServices : public TExportServices {
public:
    void SetProgress(int position) override;
    void SetWaitProgress(int position) override;
    std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initial) override;
    void SavePDF(const std::string& fileName, TPictureBands& picture, double widthInches,
                 double heightInches) override;
    bool OpenWithShell(const std::string& fileName) override;
    void ShowHelp(int context) override;
    bool PageHasBackgroundPicture() override;
    void ClearPageBackgroundPicture() override;
    void PlaceInWordDocument(const std::string& fileName, int left, int top, int height, int width) override;
    void ShowWaitWindow() override;
    void CloseWaitWindow() override;

    // The wizard's bar; none for an export without a window.
    QProgressBar* Bar = nullptr;
    // The document whose current page is exported; none for the quick exports.
    TdtpDocument* Document = nullptr;
};

class TfrmExport : public QDialog {
    Q_OBJECT
public:
    // mode is the Tag of the wizard (kExportMode...).
    TfrmExport(TEditorContext context, TExportServices& services, int mode, QWidget* parent = nullptr);
    ~TfrmExport() override;

    TExportModel& Model() { return *FModel; }
    QProgressBar* ProgressBar() const { return FProgress; }
    // Shows the model's values in the controls.
    void Refresh();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildStage1();
    QWidget* BuildStage2();
    QWidget* BuildStage3();
    QWidget* BuildStage4();
    QWidget* BuildStage5();
    QWidget* BuildStage6();
    // Runs a model action, then shows the outcome: the values, the requested focus, the closing.
    template <class Action>
    void Run(Action action);

    std::unique_ptr<TExportModel> FModel;
    bool FRefreshing = false;
    // Held while an action runs: clicks that arrive while the export lets messages run are ignored.
    bool FRunning = false;

    QLabel* FTitle = nullptr;
    QLabel* FContent = nullptr;
    QStackedWidget* FStages = nullptr;
    QPushButton* FHelp = nullptr;
    QPushButton* FBack = nullptr;
    QPushButton* FNext = nullptr;
    QPushButton* FCancel = nullptr;
    QTreeWidget* FGroups = nullptr;
    QTreeWidget* FFileTypes = nullptr;
    // Stage 3.
    QGroupBox* FJpegBox = nullptr;
    QGroupBox* FBmpBox = nullptr;
    QGroupBox* FPngBox = nullptr;
    QGroupBox* FGifBox = nullptr;
    QGroupBox* FIconBox = nullptr;
    QSlider* FQualityBar = nullptr;
    QSpinBox* FQualitySpin = nullptr;
    QRadioButton* FBmpDepth[3] = {};
    QCheckBox* FPngTransparent = nullptr;
    QRadioButton* FPngInterlace[2] = {};
    QCheckBox* FGifTransparent = nullptr;
    QRadioButton* FIconSize[5] = {};
    QCheckBox* FIconTransparent = nullptr;
    // Stage 4.
    QRadioButton* FResize[5] = {};
    QComboBox* FPredefined = nullptr;
    QSpinBox* FCustomWidth = nullptr;
    QSpinBox* FCustomHeight = nullptr;
    QSpinBox* FPercentage = nullptr;
    QSpinBox* FDpi = nullptr;
    // Stage 5.
    QLineEdit* FLocation = nullptr;
    QLineEdit* FFileName = nullptr;
    QCheckBox* FOriginalLocation = nullptr;
    QCheckBox* FOriginalFileName = nullptr;
    QCheckBox* FSavedLocation = nullptr;
    // Stage 6.
    QProgressBar* FProgress = nullptr;
};

// Opens the wizard in a mode over the main window and runs it modally.
void ShowExportWizard(QWidget* parent, TEditorContext context, int mode);

// The commands that open the wizard: the export menu's items and the quick button "Export Logo for Easy Use".
TActionSpecs ExportActionSpecs();
