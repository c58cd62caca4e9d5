#pragma once
// The Save dialog: the project, the file name, the location with its two boxes and folder picker, and the
// page whose picture goes beside the file. Its logic is TSaveDialogModel; the window shows the model's values
// after each action and forwards what the user does.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "editor/frame/EditorServices.h"
#include "editor/models/SaveDialogModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace save {
using N = std::string_view;
inline constexpr N frmSave = "frmSave";
inline constexpr N pnlTitle = "pnlTitle";
inline constexpr N lblTitle = "lblTitle";
inline constexpr N lblContent = "lblContent";
inline constexpr N imgLogo = "imgLogo";
inline constexpr N cmbCompanies = "cmbCompanies";
inline constexpr N txtFileName = "txtFileName";
inline constexpr N chkOriginalLocation = "chkOriginalLocation";
inline constexpr N chkSavedLocation = "chkSavedLocation";
inline constexpr N txtFileLocation = "txtFileLocation";
inline constexpr N btnBrowseFolder = "btnBrowseFolder";
inline constexpr N cmbPreviewPage = "cmbPreviewPage";
inline constexpr N btnOk = "btnOk";
inline constexpr N btnCancel = "btnCancel";
}  // namespace save

// The client area of the dialog.
inline constexpr int kSaveDialogWidth = 440;
inline constexpr int kSaveDialogHeight = 305;

class TfrmSave : public QDialog {
    Q_OBJECT
public:
    TfrmSave(TEditorServices& services, TSaveDialogRequest request, QWidget* parent = nullptr);
    ~TfrmSave() override;

    TSaveDialogModel& Model() { return *FModel; }
    // Shows the model's values in the controls.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    // Sees every key of the dialog first: Enter is OK, Escape Cancel and F1 help, from any control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a model action, then shows the outcome: the values, the requested focus, the closing.
    void Run(const char* where, const std::function<void()>& action);
    void btnOkClick();

    std::unique_ptr<TSaveDialogModel> FModel;
    bool FRefreshing = false;
    QLabel* FTitle = nullptr;
    QComboBox* FCompanies = nullptr;
    QLineEdit* FFileName = nullptr;
    QCheckBox* FOriginalLocation = nullptr;
    QCheckBox* FSavedLocation = nullptr;
    QLineEdit* FFileLocation = nullptr;
    QComboBox* FPreviewPage = nullptr;
};

// Shows the Save dialog modally over parent: the place chosen on OK, nothing on Cancel.
std::optional<TSaveDialogResult> RunSaveDialogOver(QWidget* parent, TEditorServices& services,
                                                   const TSaveDialogRequest& request);
