/*
 * Builds and runs the Edit Layer dialog. The constructor fills the edit with the given name and
 * wires both the Edit button and Enter in a non-empty edit to btnEdit1Click. That method accepts
 * only when the edit has text; otherwise it shows a message through the editor services and
 * returns the focus to the edit. keyPressEvent swallows Enter, so QDialog never closes the dialog
 * by itself. RunEditLayerDialog reads LayerName only after an accepted exec.
 */
#include "editor/dialogs/unitLayer1.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "editor/QtStrings.h"
#include "editor/frame/EditorServices.h"
#include "editor/dialogs/DialogControls.h"

TfrmLayer1::TfrmLayer1(TEditorServices& services, const std::string& name, QWidget* parent)
    : QDialog(parent), FServices(services)
{
    setWindowTitle(QStringLiteral("Edit Layer"));
    setObjectName(QStringLiteral("frmLayer1"));
    auto* row = new QHBoxLayout(this);
    FEdit = Named(new QLineEdit(this), layer1::txtlayer1);
    FEdit->setMinimumWidth(180);
    if (!name.empty()) FEdit->setText(ToQString(name));
    FEditButton = Named(new QPushButton(QStringLiteral("Edit"), this), layer1::btnEdit1);
    // Enter is the edit's own key (an empty edit ignores it), not a default button's.
    FEditButton->setAutoDefault(false);
    row->addWidget(FEdit);
    row->addWidget(FEditButton);
    // The size is fixed at what the 180-pixel edit and the button ask for, so the dialog cannot be
    // resized.
    setFixedSize(sizeHint());
    connect(FEditButton, &QPushButton::clicked, this, [this] { btnEdit1Click(); });
    connect(FEdit, &QLineEdit::returnPressed, this, [this] {
        if (!FEdit->text().isEmpty()) btnEdit1Click();
    });
}

std::string TfrmLayer1::LayerName() const
{
    return ToStd(FEdit->text());
}

void TfrmLayer1::btnEdit1Click()
{
    if (!FEdit->text().isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open whichever message button is pressed; only text in the edit lets it
    // accept.
    FServices.MessageDlg(layer1::kEmptyNameText, mtInformation, mbOK | mbCancel);
    FEdit->setFocus();
}

void TfrmLayer1::keyPressEvent(QKeyEvent* event)
{
    // QDialog would take Enter for its default button even with none set; the edit has answered it already.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

std::optional<std::string> RunEditLayerDialog(TEditorServices& services, const std::string& name,
                                              QWidget* parent)
{
    TfrmLayer1 dialog(services, name, parent);
    // A rejected or closed dialog gives nullopt without reading the edit.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.LayerName();
}
