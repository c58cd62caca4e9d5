#include "editor/panels/PanelBinder.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <stdexcept>

#include "editor/commands/EditorState.h"

namespace {

QWidget& Find(QWidget& root, const std::string& name)
{
    const QList<QWidget*> found = root.findChildren<QWidget*>(QString::fromStdString(name));
    if (found.size() != 1)
        throw std::logic_error((found.empty() ? "no control named " : "more than one control named ") + name);
    return *found.front();
}

void SetValue(QWidget& widget, const QVariant& value)
{
    if (auto* slider = qobject_cast<QAbstractSlider*>(&widget))
        slider->setValue(value.toInt());
    else if (auto* spin = qobject_cast<QSpinBox*>(&widget))
        spin->setValue(value.toInt());
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(&widget))
        real->setValue(value.toDouble());
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setChecked(value.toBool());
    else if (auto* combo = qobject_cast<QComboBox*>(&widget))
        value.typeId() == QMetaType::QString ? combo->setEditText(value.toString())
                                             : combo->setCurrentIndex(value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        edit->setText(value.toString());
    else if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(value.toString());
    else
        throw std::logic_error("no value to set on " + widget.objectName().toStdString());
}

}  // namespace

void ApplyPanelValues(QWidget& root, const TPanelValues& values, TEditorState& state)
{
    const bool was = state.UpdatingControls;
    state.UpdatingControls = true;
    try {
        for (const TPanelValue& value : values) {
            QWidget& widget = Find(root, value.Name);
            const QSignalBlocker silent(&widget);
            if (value.Value.isValid()) SetValue(widget, value.Value);
            widget.setEnabled(value.Enabled);
        }
    } catch (...) {
        state.UpdatingControls = was;
        throw;
    }
    state.UpdatingControls = was;
}
