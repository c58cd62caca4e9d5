#include "editor/dialogs/unitPreferencePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "editor/frame/EditorServices.h"
#include "editor/frame/Guarded.h"
#include "editor/models/PreferenceCommands.h"
#include "editor/dialogs/DialogControls.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"

namespace {

constexpr int kListWidth = 100;
// Room a list item keeps on each side of its icon and caption.
constexpr int kItemPadding = 4;
constexpr int kButtonPanelHeight = 39;
constexpr int kTitleHeight = 20;
constexpr QPoint kPagePlace{5, 21};
constexpr int kCanvasSetupItem = 0;
constexpr int kGeneralItem = 1;

}  // namespace

TfrmPreferencePanel::TfrmPreferencePanel(TEditorContext& ctx, TfrmCanvasSetup& canvas,
                                         TfrmGeneralSetup& general, QWidget* parent)
    : QDialog(parent), FContext(ctx), FCanvas(canvas), FGeneral(general)
{
    setObjectName(ToQString(preferencepanel::frmPreferencePanel));
    setWindowTitle(QStringLiteral("Preference Panel"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* left = Named(new QWidget(this), preferencepanel::panelLeft);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(2, 2, 2, 2);
    FItems = Named(new QListWidget(left), preferencepanel::ibarPreference);
    FItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FItems->addItem(
        new QListWidgetItem(style()->standardIcon(QStyle::SP_DesktopIcon), QStringLiteral("Canvas Setup")));
    FItems->addItem(QStringLiteral("General"));
    leftColumn->addWidget(FItems);
    // The column is as wide as its widest caption beside its icon, on one line.
    const int itemsWidth = FItems->sizeHintForColumn(0) + 2 * FItems->frameWidth() + 2 * kItemPadding;
    left->setFixedWidth(std::max(kListWidth, itemsWidth + leftColumn->contentsMargins().left() +
                                                 leftColumn->contentsMargins().right()));
    body->addWidget(left);
    FPages = Named(new QWidget(this), preferencepanel::panelPreference);
    FTitle = Named(new QLabel(QStringLiteral("Preference"), FPages), preferencepanel::lblTitle);
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    const int pageWidth = std::max(FCanvas.width(), FGeneral.width());
    const int pageHeight = std::max(FCanvas.height(), FGeneral.height());
    FTitle->setGeometry(kPagePlace.x(), 0, pageWidth, kTitleHeight);
    body->addWidget(FPages, 1);
    column->addLayout(body, 1);

    // FormCreate: both pages come into the panel, the General page with the choices as they are now; before
    // OK and Cancel, so that Tab goes from the list through the page to the buttons.
    FKeptPicker = CanvasPickerStates(ctx);
    FCanvas.Attach(ctx);
    FGeneral.Attach(ctx);
    showPreferenceForm(&FCanvas);
    showPreferenceForm(&FGeneral);

    auto* buttons = Named(new QWidget(this), preferencepanel::Panel1);
    buttons->setFixedHeight(kButtonPanelHeight);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(8, 4, 8, 4);
    auto* ok = Named(new QPushButton(QStringLiteral("&Ok"), buttons), preferencepanel::btnOk);
    auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel"), buttons), preferencepanel::btnCancel);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    column->addWidget(buttons);
    NoDefaultButtons({ok, cancel});
    // As large as the pages need, never smaller than the panel's own size.
    setFixedSize(std::max(kPreferencePanelWidth, left->minimumWidth() + 2 * kPagePlace.x() + pageWidth),
                 std::max(kPreferencePanelHeight, kPagePlace.y() + pageHeight + kButtonPanelHeight + 2));

    FCanvas.SetCancelButton(cancel);
    connect(ok, &QPushButton::clicked, this, &TfrmPreferencePanel::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmPreferencePanel::reject);
    connect(FItems, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPreferencePage(FItems->row(item)); });

    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // Centred on the window it opens over.
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());
    FormShow();
    // The list's arrows choose a page as a click does.
    connect(FItems, &QListWidget::currentRowChanged, this, &TfrmPreferencePanel::showPreferencePage);
}

TfrmPreferencePanel::~TfrmPreferencePanel()
{
    // The pages outlive the panel: out of it before Qt deletes its children.
    for (QWidget* page : {static_cast<QWidget*>(&FCanvas), static_cast<QWidget*>(&FGeneral)}) {
        page->removeEventFilter(this);
        for (QWidget* child : page->findChildren<QWidget*>()) child->removeEventFilter(this);
        page->hide();
        page->setParent(nullptr);
    }
    FCanvas.SetCancelButton(nullptr);
}

void TfrmPreferencePanel::showPreferenceForm(QWidget* page, bool fill)
{
    if (page->parentWidget() != FPages) page->setParent(FPages);
    if (fill && page == &FGeneral) FGeneral.loadGeneralSettings();
    if (fill && page == &FCanvas) FCanvas.FormShow();
    for (QWidget* other : {static_cast<QWidget*>(&FCanvas), static_cast<QWidget*>(&FGeneral)})
        if (other != page) other->hide();
    page->move(kPagePlace);
    page->show();
    page->raise();
}

void TfrmPreferencePanel::FormShow()
{
    showPreferenceForm(&FCanvas);
    FItems->setCurrentRow(kCanvasSetupItem);
    FTitle->setText(QStringLiteral("Canvas Setup"));
}

void TfrmPreferencePanel::showPreferencePage(int index)
{
    if (index != kCanvasSetupItem && index != kGeneralItem) return;
    FItems->setCurrentRow(index);
    showPreferenceForm(index == kCanvasSetupItem ? static_cast<QWidget*>(&FCanvas) : &FGeneral);
    FTitle->setText(FItems->item(index)->text());
}

void TfrmPreferencePanel::btnOkClick()
{
    bool applied = false;
    try {
        applied = PreferencesOk(FContext, FCanvas.Model(), FGeneral.Choices());
    } catch (const std::exception& error) {
        // Everything was checked before anything changed; what still fails is told, and the panel stays.
        FContext.Services.MessageDlg(error.what(), mtError, mbOK);
    }
    if (applied) {
        accept();
        return;
    }
    // A refused box: the page it is on comes to the front and the box takes the focus.
    if (FCanvas.Model().FocusRequest != TCanvasField::None && !FCanvas.isVisible()) {
        FItems->setCurrentRow(kCanvasSetupItem);
        showPreferenceForm(&FCanvas, false);
        FTitle->setText(FItems->item(kCanvasSetupItem)->text());
    }
    FCanvas.Refresh();
}

void TfrmPreferencePanel::reject()
{
    FContext.Frames.ApplyStates(FKeptPicker);
    QDialog::reject();
}

bool TfrmPreferencePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (RunFormKey(
            event, [this] { btnOkClick(); }, [this] { reject(); },
            [this] { Guarded("Preference Panel help", [this] { PreferencesHelp(FContext); }); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
