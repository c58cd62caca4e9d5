/*
 * Builds the Save dialog's controls over a TSaveDialogModel it owns and keeps the two in step.
 * Each user action goes through Run, which clears the model's focus request, calls the model under
 * Guarded, shows the model again with Refresh and then focuses the field the model asked for.
 * Refresh sets FRefreshing and blocks the two combo boxes' signals while it writes, so that the
 * model's own values coming back into the controls are not taken as new edits. The model's
 * FormCreate runs at construction and its FormShow at each showing, each followed by a Refresh. OK
 * closes the dialog only when the model then holds a result, which RunSaveDialogOver returns.
 */
#include "editor/dialogs/unitSave.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "editor/QtStrings.h"
#include "editor/frame/Guarded.h"
#include "editor/dialogs/DialogControls.h"

namespace {

// The longest file name the name field takes, in characters.
constexpr int kMaxFileNameLength = 100;

}  // namespace

TfrmSave::TfrmSave(TEditorServices& services, TSaveDialogRequest request, QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TSaveDialogModel>(services, std::move(request)))
{
    setObjectName(ToQString(save::frmSave));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kSaveDialogWidth, kSaveDialogHeight);

    auto* column = new QVBoxLayout(this);
    // Only the foot has a margin, so the title panel reaches the dialog's edges.
    column->setContentsMargins(0, 0, 0, 8);

    FTitle = AddTitlePanel(this, column, {save::pnlTitle, save::lblTitle, save::lblContent, save::imgLogo},
                           ToQString(kSaveFormTitle), style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 4, 12, 4);
    FCompanies = Named(new QComboBox(this), save::cmbCompanies);
    FCompanies->setEditable(true);
    // The typed project is the field's text, never a new folder in the list.
    FCompanies->setInsertPolicy(QComboBox::NoInsert);
    FFileName = Named(new QLineEdit(this), save::txtFileName);
    FFileName->setMaxLength(kMaxFileNameLength);
    FOriginalLocation =
        Named(new QCheckBox(QStringLiteral("&Default Location"), this), save::chkOriginalLocation);
    FSavedLocation = Named(new QCheckBox(QStringLiteral("&Saved Location"), this), save::chkSavedLocation);
    // Right to left puts the tick box after its caption, at the right end of the row, across from
    // the Default Location box.
    FSavedLocation->setLayoutDirection(Qt::RightToLeft);
    FFileLocation = Named(new QLineEdit(this), save::txtFileLocation);
    // The location changes only through the two boxes and Browse, by way of the model.
    FFileLocation->setReadOnly(true);
    auto* browse = Named(new QPushButton(QStringLiteral("&Browse"), this), save::btnBrowseFolder);
    FPreviewPage = Named(new QComboBox(this), save::cmbPreviewPage);

    grid->addWidget(LabelFor("&Project Name", FCompanies, this), 0, 0);
    grid->addWidget(FCompanies, 0, 1, 1, 2);
    grid->addWidget(LabelFor("Logo &File Name", FFileName, this), 1, 0);
    grid->addWidget(FFileName, 1, 1, 1, 2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(FOriginalLocation);
    boxes->addStretch(1);
    boxes->addWidget(FSavedLocation);
    grid->addLayout(boxes, 2, 1, 1, 2);
    grid->addWidget(LabelFor("&Location", FFileLocation, this), 3, 0);
    grid->addWidget(FFileLocation, 3, 1);
    grid->addWidget(browse, 3, 2);
    grid->addWidget(LabelFor("P&review Page", FPreviewPage, this), 4, 0);
    grid->addWidget(FPreviewPage, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    auto* ok = Named(new QPushButton(QStringLiteral("&Ok"), this), save::btnOk);
    auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), save::btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // None of the three is a default button; Enter reaches OK through the key filter instead.
    NoDefaultButtons({browse, ok, cancel});

    // Fires for typed and chosen text alike; while Refresh writes, the blocker and FRefreshing
    // keep the model from hearing it.
    connect(FCompanies, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!FRefreshing)
            Run("Save dialog project", [this, text] {
                FModel->cmbCompaniesChange(ChosenItem(FCompanies, FModel->Companies, text));
            });
    });
    // textEdited fires only for the user's typing, not for the text Refresh writes back.
    connect(FFileName, &QLineEdit::textEdited, this, [this](const QString& text) {
        Run("Save dialog file name", [this, text] { FModel->EditFileName(ToStd(text)); });
    });
    // clicked, unlike toggled, fires only for the user's click, not for setChecked in Refresh.
    connect(FOriginalLocation, &QCheckBox::clicked, this, [this](bool checked) {
        Run("Save dialog default location", [this, checked] { FModel->ClickOriginalLocation(checked); });
    });
    connect(FSavedLocation, &QCheckBox::clicked, this, [this](bool checked) {
        Run("Save dialog saved location", [this, checked] { FModel->ClickSavedLocation(checked); });
    });
    // activated fires only when the user picks a page, not when Refresh sets the index.
    connect(FPreviewPage, &QComboBox::activated, this, [this](int index) {
        Run("Save dialog preview page", [this, index] { FModel->SelectPreviewPage(index); });
    });
    connect(browse, &QPushButton::clicked, this,
            [this] { Run("Save dialog browse", [this] { FModel->btnBrowseFolderClick(); }); });
    connect(ok, &QPushButton::clicked, this, &TfrmSave::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmSave::reject);

    // Key preview: every control's keys pass the dialog first.
    installEventFilter(this);
    // Only controls that exist now are filtered; every control is made above.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // Centred on the window it opens over; Qt's own placement guesses at window frames and misses the centre
    // where there are none.
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());

    // The model is filled before the first Refresh, so the controls open with its values.
    FModel->FormCreate();
    Refresh();
}

TfrmSave::~TfrmSave() = default;

void TfrmSave::showEvent(QShowEvent* event)
{
    // Reloaded before Qt shows the window, so each showing starts from the model's current values.
    FModel->FormShow();
    Refresh();
    QDialog::showEvent(event);
}

bool TfrmSave::eventFilter(QObject* watched, QEvent* event)
{
    if (RunFormKey(
            event, [this] { btnOkClick(); }, [this] { reject(); },
            [this] { Run("Save dialog help", [this] { FModel->Help(); }); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmSave::btnOkClick()
{
    Run("Save dialog OK", [this] { FModel->btnOkClick(); });
    // The dialog closes only when the model's OK left a result; otherwise it stays, showing the
    // refreshed values and the requested focus.
    if (FModel->Result()) accept();
}

void TfrmSave::Run(const char* where, const std::function<void()>& action)
{
    // An action raised by a signal during Refresh is dropped, so showing values never feeds them
    // back to the model.
    if (FRefreshing) return;
    // Cleared first, so that only this action's request moves the focus.
    FModel->FocusRequest = TSaveField::None;
    Guarded(where, action);
    // The values are shown before the focus moves, so the focused control already holds the
    // model's text.
    Refresh();
    switch (FModel->FocusRequest) {
        case TSaveField::Project:
            FCompanies->setFocus();
            break;
        case TSaveField::FileName:
            FFileName->setFocus();
            break;
        case TSaveField::Location:
            FFileLocation->setFocus();
            break;
        case TSaveField::None:
            break;
    }
    // Cleared again so that no later action or Refresh reuses this request.
    FModel->FocusRequest = TSaveField::None;
}

void TfrmSave::Refresh()
{
    const TSaveDialogModel& m = *FModel;
    // FRefreshing covers the controls whose signals are not blocked; the two blockers stop the
    // combo boxes' own signals until the function returns.
    FRefreshing = true;
    const QSignalBlocker companies(FCompanies);
    const QSignalBlocker pages(FPreviewPage);
    setWindowTitle(ToQString(m.Caption()));
    FTitle->setText(ToQString(m.Title));
    // Refilled only when the item count differs from the model's: a list of the same length with
    // other names stays as it is, and the index is set only with a refill.
    if (FCompanies->count() != static_cast<int>(m.Companies.size())) {
        ShowItems(FCompanies, m.Companies);
        FCompanies->setCurrentIndex(m.CompanyIndex);
    }
    // Written only when it differs, so text the user is typing is not written over with itself.
    if (FCompanies->currentText() != ToQString(m.ProjectName))
        FCompanies->setEditText(ToQString(m.ProjectName));
    ShowText(FFileName, m.FileName);
    ShowText(FFileLocation, m.Location);
    FFileLocation->setToolTip(ToQString(m.LocationHint));
    FOriginalLocation->setChecked(m.OriginalLocation);
    FSavedLocation->setChecked(m.SavedLocation);
    // Unlike the project list, the preview pages are refilled on every Refresh before their index
    // is set.
    ShowItems(FPreviewPage, m.PreviewPages);
    FPreviewPage->setCurrentIndex(m.PreviewIndex);
    FRefreshing = false;
}

std::optional<TSaveDialogResult> RunSaveDialogOver(QWidget* parent, TEditorServices& services,
                                                   const TSaveDialogRequest& request)
{
    TfrmSave dialog(services, request, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The result is read from the model while the dialog still exists, before it leaves the stack.
    return dialog.Model().Result();
}
