/*
 * Writes frame states onto the window's Qt objects and reads them back, finding each object by its
 * object name. TNamedObjects maps names to objects with one walk of the root's tree, walks it
 * again when a name is missing or stale, and treats a name borne by two objects as an error.
 * ApplyFrameStates hands each state to Apply, which sets only the fields the state holds, with the
 * object's signals blocked and UpdatingControls held true; ReadFrameState fills every field the
 * object's type supports. Each field is set through a chain of type checks, and a type with no
 * match throws std::logic_error naming the object.
 */
#include "editor/panels/PanelBinder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <stdexcept>

#include "editor/QtStrings.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/panels/Ribbon.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

QStringList ToQStrings(const std::vector<std::string>& items)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items) list.push_back(QString::fromStdString(item));
    return list;
}

[[noreturn]] void Unsupported(const QObject& object, const char* what)
{
    // Every chain of type checks below ends here when nothing matches; the message gives the field
    // and the object's name.
    throw std::logic_error(std::string("no ") + what + " to set on " + object.objectName().toStdString());
}

// A list over a model that asks for each row when it paints: its value is the selected rows, the first of
// them current.
void SelectRows(QAbstractItemView& view, const QVariantList& rows)
{
    QItemSelectionModel& selection = *view.selectionModel();
    // The selection model's signals stay blocked for the whole change, so no selectionChanged
    // handler runs for a selection set from a state; blocking the view alone would not stop them.
    const QSignalBlocker silent(&selection);
    selection.clearSelection();
    QAbstractItemModel& model = *view.model();
    bool first = true;
    for (const QVariant& row : rows) {
        // Rows out of range give invalid indexes and are skipped: with 5 rows, a value of 7 and 2
        // selects row 2 only, and row 2 becomes current.
        const QModelIndex index = model.index(row.toInt(), 0);
        if (!index.isValid()) continue;
        // NoUpdate moves the current row without touching the selection, which the next line sets.
        if (first) selection.setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        first = false;
        selection.select(index, QItemSelectionModel::Select);
    }
    // With its signals blocked the view hears nothing of the change, so it is asked to repaint.
    view.viewport()->update();
}

QVariantList SelectedRows(const QAbstractItemView& view)
{
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows.push_back(index.row());
    // The rows are sorted in ascending order whatever order they were selected in, so the first
    // row read back is the lowest, which need not be the current one.
    std::sort(rows.begin(), rows.end());
    QVariantList list;
    for (int row : rows) list.push_back(row);
    return list;
}

// Its items are its rows, one per item: rows come and go at the end, so the selection and the current row
// stay where they were, and the rows shown are asked for again.
void SetRowCount(QAbstractItemView& view, int count)
{
    QAbstractItemModel& model = *view.model();
    const int rows = model.rowCount();
    // Rows are added or cut at the end: with 5 rows, a count of 3 removes rows 3 and 4, a count of
    // 8 inserts rows 5 to 7, and an equal count changes nothing.
    if (count > rows)
        model.insertRows(rows, count - rows);
    else if (count < rows)
        model.removeRows(count, rows - count);
    // The view repaints even when the count is unchanged, since the rows' names and pictures can
    // change while the count stays the same.
    view.viewport()->update();
}

// A colour button or swatch takes its colour (0xRRGGBB) through its "color" property, a two-colour swatch
// its colours (a list) through "colors".
bool SetColorProperty(QObject& object, const QVariant& value)
{
    // The value's type picks the property: a list goes to colors and an unsigned int to color,
    // while an int-typed value matches neither and falls through to the other setters.
    // QColor::fromRgb ignores the top byte of an unsigned value, so every colour comes out opaque.
    if (value.typeId() == QMetaType::QVariantList && object.property("colors").isValid()) {
        QVariantList colors;
        for (const QVariant& color : value.toList()) colors.push_back(QColor::fromRgb(color.toUInt()));
        object.setProperty("colors", colors);
        return true;
    }
    if (value.typeId() == QMetaType::UInt && object.property("color").isValid()) {
        object.setProperty("color", QColor::fromRgb(value.toUInt()));
        return true;
    }
    return false;
}

// A grid of rows takes them whole through its "rows" property: a list of rows, each a list of its cells.
bool SetRowsProperty(QObject& object, const QVariant& value)
{
    // The rows property is used only when the value is a list and the object has that property;
    // otherwise the other setters are tried.
    if (value.typeId() != QMetaType::QVariantList || !object.property("rows").isValid()) return false;
    object.setProperty("rows", value);
    return true;
}

// Sets one value according to the object's type: a combo box takes a string as its edit text and
// any other value as an index, a generic item view takes a list of rows through SelectRows, and a
// ruler takes its unit as an int.
void SetValue(QObject& object, const QVariant& value)
{
    // QListWidget is checked before the generic item view case it also belongs to, and an object
    // with a color or rows property is caught before any widget class.
    if (SetColorProperty(object, value) || SetRowsProperty(object, value))
        return;
    else if (auto* slider = qobject_cast<QAbstractSlider*>(&object))
        slider->setValue(value.toInt());
    else if (auto* spin = qobject_cast<QSpinBox*>(&object))
        spin->setValue(value.toInt());
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(&object))
        real->setValue(value.toDouble());
    else if (auto* button = qobject_cast<QAbstractButton*>(&object))
        button->setChecked(value.toBool());
    else if (auto* combo = qobject_cast<QComboBox*>(&object))
        value.typeId() == QMetaType::QString ? combo->setEditText(value.toString())
                                             : combo->setCurrentIndex(value.toInt());
    else if (auto* list = qobject_cast<QListWidget*>(&object))
        list->setCurrentRow(value.toInt());
    else if (auto* view = qobject_cast<QAbstractItemView*>(&object))
        SelectRows(*view, value.toList());
    else if (auto* edit = qobject_cast<QLineEdit*>(&object))
        edit->setText(value.toString());
    else if (auto* label = qobject_cast<QLabel*>(&object))
        label->setText(value.toString());
    else if (auto* progress = qobject_cast<QProgressBar*>(&object))
        progress->setValue(value.toInt());
    else if (auto* pager = qobject_cast<TRibbonPager*>(&object))
        pager->SetCurrentPage(value.toInt());
    else if (auto* ruler = dynamic_cast<TRsBaseRuler*>(&object))
        ruler->SetUnits(static_cast<TRulerUnit>(value.toInt()));
    else
        Unsupported(object, "value");
}

QVariant ValueOf(const QObject& object)
{
    // The colour is read as 0xRRGGBB with the alpha byte masked off, the same form
    // SetColorProperty takes; an opaque red reads back as 0xFF0000.
    const QVariant color = object.property("color");
    if (color.typeId() == QMetaType::QColor)
        return QVariant::fromValue<uint>(color.value<QColor>().rgb() & 0xFFFFFFu);
    // A rows property is handed back unchanged.
    if (const QVariant rows = object.property("rows"); rows.typeId() == QMetaType::QVariantList) return rows;
    if (auto* slider = qobject_cast<const QAbstractSlider*>(&object)) return slider->value();
    if (auto* spin = qobject_cast<const QSpinBox*>(&object)) return spin->value();
    if (auto* real = qobject_cast<const QDoubleSpinBox*>(&object)) return real->value();
    // An editable combo box reads back its text and any other combo box its index, the same split
    // SetValue makes between string values and the rest.
    if (auto* combo = qobject_cast<const QComboBox*>(&object))
        return combo->isEditable() ? QVariant(combo->currentText()) : QVariant(combo->currentIndex());
    if (auto* list = qobject_cast<const QListWidget*>(&object)) return list->currentRow();
    // A generic item view reads back its selected rows, sorted.
    if (auto* view = qobject_cast<const QAbstractItemView*>(&object)) return SelectedRows(*view);
    if (auto* edit = qobject_cast<const QLineEdit*>(&object)) return edit->text();
    if (auto* label = qobject_cast<const QLabel*>(&object)) return label->text();
    if (auto* progress = qobject_cast<const QProgressBar*>(&object)) return progress->value();
    if (auto* pager = qobject_cast<const TRibbonPager*>(&object)) return pager->CurrentPage();
    if (auto* ruler = dynamic_cast<const TRsBaseRuler*>(&object)) return static_cast<int>(ruler->Units());
    // An object of no known type reads back an invalid QVariant, which Apply later skips.
    return {};
}

void SetItems(QObject& object, const std::vector<std::string>& items)
{
    // A combo box or list widget is emptied and then refilled with the texts, in order.
    if (auto* combo = qobject_cast<QComboBox*>(&object)) {
        combo->clear();
        combo->addItems(ToQStrings(items));
    } else if (auto* list = qobject_cast<QListWidget*>(&object)) {
        list->clear();
        list->addItems(ToQStrings(items));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(&object)) {
        // A generic item view keeps no texts: only the count is used, because its model supplies
        // each row's text itself.
        SetRowCount(*view, static_cast<int>(items.size()));
    } else {
        Unsupported(object, "items");
    }
}

std::optional<std::vector<std::string>> ItemsOf(const QObject& object)
{
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<const QComboBox*>(&object)) {
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    if (auto* list = qobject_cast<const QListWidget*>(&object)) {
        for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
        return items;
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(&object)) {
        const QAbstractItemModel& model = *view->model();
        for (int i = 0; i < model.rowCount(); ++i)
            items.push_back(model.data(model.index(i, 0)).toString().toStdString());
        return items;
    }
    // nullopt marks an object that has no items, so ReadFrameState leaves that field empty.
    return std::nullopt;
}

// A command or button shown down can be down.
void SetChecked(QObject& object, bool checked)
{
    if (auto* action = qobject_cast<QAction*>(&object)) {
        // The object is made checkable first, because Qt ignores setChecked on an action or button
        // that is not checkable; for a ruler, the check is its hair line.
        action->setCheckable(true);
        action->setChecked(checked);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
        button->setCheckable(true);
        button->setChecked(checked);
    } else if (auto* ruler = dynamic_cast<TRsRuler*>(&object))
        ruler->SetHairLine(checked);
    else
        Unsupported(object, "check");
}

// The checked state is read back in the same three cases; any other object has none.
std::optional<bool> CheckedOf(const QObject& object)
{
    if (auto* action = qobject_cast<const QAction*>(&object)) return action->isChecked();
    if (auto* button = qobject_cast<const QAbstractButton*>(&object)) return button->isChecked();
    if (auto* ruler = dynamic_cast<const TRsRuler*>(&object)) return ruler->HairLine();
    return std::nullopt;
}

void SetCaption(QObject& object, const QString& caption)
{
    // The action, button, label, group box and ribbon bar each have a caption of their own, so
    // they are checked before the plain widget case; any other widget takes the text as its window
    // title.
    if (auto* action = qobject_cast<QAction*>(&object)) {
        action->setText(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(&object)) {
        label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(&object)) {
        group->setTitle(caption);
    } else if (auto* bar = qobject_cast<TRibbonToolBar*>(&object)) {
        bar->SetCaption(caption);
    } else if (auto* widget = qobject_cast<QWidget*>(&object)) {
        widget->setWindowTitle(caption);
        // The main window's title is also the name the desktop shows for the program.
        if (widget->isWindow() && widget->parentWidget() == nullptr)
            QApplication::setApplicationDisplayName(caption);
    } else {
        Unsupported(object, "caption");
    }
}

std::optional<std::string> CaptionOf(const QObject& object)
{
    if (auto* action = qobject_cast<const QAction*>(&object)) return action->text().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(&object)) return button->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(&object)) return label->text().toStdString();
    if (auto* group = qobject_cast<const QGroupBox*>(&object)) return group->title().toStdString();
    if (auto* bar = qobject_cast<const TRibbonToolBar*>(&object)) return bar->Caption().toStdString();
    // CaptionOf follows the order of SetCaption and ends at the window title.
    if (auto* widget = qobject_cast<const QWidget*>(&object)) return widget->windowTitle().toStdString();
    return std::nullopt;
}

void SetRange(QObject& object, const TFrameRange& range)
{
    if (auto* slider = qobject_cast<QAbstractSlider*>(&object)) {
        // Only the bounds and step that the range holds are set; a missing one keeps the control's
        // current value.
        if (range.Min) slider->setMinimum(*range.Min);
        if (range.Max) slider->setMaximum(*range.Max);
        if (range.Step) {
            // For a QSlider the step is the spacing of its tick marks, and for other sliders it is
            // the single step; RangeOf reads back the same field.
            if (auto* ticked = qobject_cast<QSlider*>(&object))
                ticked->setTickInterval(*range.Step);
            else
                slider->setSingleStep(*range.Step);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(&object)) {
        if (range.Min) spin->setMinimum(*range.Min);
        if (range.Max) spin->setMaximum(*range.Max);
        if (range.Step) spin->setSingleStep(*range.Step);
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(&object)) {
        if (range.Min) real->setMinimum(*range.Min);
        if (range.Max) real->setMaximum(*range.Max);
        if (range.Step) real->setSingleStep(*range.Step);
    } else {
        Unsupported(object, "range");
    }
}

std::optional<TFrameRange> RangeOf(const QObject& object)
{
    // QSlider is checked before QAbstractSlider so that it reports its tick interval rather than
    // its single step.
    if (auto* slider = qobject_cast<const QSlider*>(&object))
        return TFrameRange{slider->minimum(), slider->maximum(), slider->tickInterval()};
    if (auto* slider = qobject_cast<const QAbstractSlider*>(&object))
        return TFrameRange{slider->minimum(), slider->maximum(), slider->singleStep()};
    if (auto* spin = qobject_cast<const QSpinBox*>(&object))
        return TFrameRange{spin->minimum(), spin->maximum(), spin->singleStep()};
    return std::nullopt;
}

// A panel's direct child controls; its labels stay as they are.
QList<QWidget*> PanelControls(const QObject& panel)
{
    QList<QWidget*> controls;
    // Only direct children count, so controls nested inside a child panel are left alone.
    for (QWidget* child : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(child) == nullptr) controls.push_back(child);
    return controls;
}

void SetControlsEnabled(QObject& panel, bool enabled)
{
    // The widget check comes before the loop, so a non-widget throws instead of quietly having no
    // controls.
    if (qobject_cast<QWidget*>(&panel) == nullptr) Unsupported(panel, "controls");
    for (QWidget* control : PanelControls(panel)) control->setEnabled(enabled);
}

// Enabled when every control is; none reads back empty.
std::optional<bool> ControlsEnabledOf(const QObject& panel)
{
    const QList<QWidget*> controls = PanelControls(panel);
    // A panel with nothing but labels reads back nullopt rather than true.
    if (controls.isEmpty()) return std::nullopt;
    return std::all_of(controls.begin(), controls.end(),
                       [](QWidget* control) { return control->isEnabled(); });
}

void Apply(QObject& object, const TFrameState& state)
{
    // The object's own signals stay blocked while it is set, so a change of value, check or items
    // does not run its handlers.
    const QSignalBlocker silent(&object);
    // The range goes before the value so that the value is not clamped to the old bounds: a spin
    // box at 0 to 10, given a maximum of 100 and a value of 50, ends at 50, where the reverse
    // order would end at 10. The items also go before the value, so that an index refers to an
    // item that exists.
    if (state.Range) SetRange(object, *state.Range);
    if (state.Items) SetItems(object, *state.Items);
    if (state.Value.isValid()) SetValue(object, state.Value);
    if (state.Checked) SetChecked(object, *state.Checked);
    if (state.Caption) SetCaption(object, ToQString(*state.Caption));
    auto* action = qobject_cast<QAction*>(&object);
    auto* widget = qobject_cast<QWidget*>(&object);
    if (state.Enabled) {
        // Enabled and visible apply to whichever the object is, an action or a widget; an object
        // that is neither ignores them.
        if (action != nullptr) action->setEnabled(*state.Enabled);
        if (widget != nullptr) widget->setEnabled(*state.Enabled);
    }
    if (state.Visible) {
        if (action != nullptr) action->setVisible(*state.Visible);
        if (widget != nullptr) widget->setVisible(*state.Visible);
        // A dock shown where it shares its place with others as tabs comes to the front, or it stays
        // hidden behind the tab the person sees.
        if (auto* dock = qobject_cast<QDockWidget*>(widget); dock != nullptr && *state.Visible) dock->raise();
    }
    if (state.Width) {
        // Only a widget has a width; any other object throws.
        if (widget == nullptr) Unsupported(object, "width");
        // A ribbon bar's width is the room it likes: a narrow window shrinks it, then collapses it.
        if (auto* bar = qobject_cast<TRibbonToolBar*>(widget))
            bar->SetPreferredWidth(*state.Width);
        else
            widget->setFixedWidth(*state.Width);
    }
    // The controls are enabled or disabled last, each non-label child after the panel's own
    // enabled state has been set.
    if (state.ControlsEnabled) SetControlsEnabled(object, *state.ControlsEnabled);
}

}  // namespace

// Works like FindOrNull, except that a missing name throws instead of giving null.
QObject& TNamedObjects::Find(std::string_view name)
{
    QObject* found = FindOrNull(name);
    if (found == nullptr) throw std::logic_error("no object named " + std::string(name));
    return *found;
}

QObject* TNamedObjects::FindOrNull(std::string_view name)
{
    // A hit that still holds a live object is returned without a new walk.
    auto found = FObjects.find(name);
    // A null entry is a shared name or an object that has gone since the last index.
    if (found == FObjects.end() || found->second.isNull()) {
        // A miss rebuilds the whole index, so every lookup of a name that no object bears walks
        // the tree again.
        Index();
        found = FObjects.find(name);
    }
    if (found == FObjects.end()) return nullptr;
    // A null entry after a fresh index is a name that two or more objects share.
    if (found->second.isNull()) throw std::logic_error("more than one object named " + std::string(name));
    return found->second;
}

// The index stays empty until the first lookup builds it.
TNamedObjects::TNamedObjects(QObject& root) : FRoot(root) {}

void TNamedObjects::Index()
{
    FObjects.clear();
    // findChildren searches the whole tree below the root, and the root is put first so that it
    // can be found by its own name too.
    QList<QObject*> all = FRoot.findChildren<QObject*>();
    all.push_front(&FRoot);
    for (QObject* object : all) {
        const QString name = object->objectName();
        // Objects without a name are left out of the index.
        if (name.isEmpty()) continue;
        const auto [entry, added] = FObjects.try_emplace(ToStd(name), object);
        // A second object with the same name turns the entry null, and it stays null for a third,
        // since try_emplace never overwrites an existing entry.
        if (!added) entry->second = nullptr;
    }
}

void ApplyFrameStates(TNamedObjects& objects, std::span<const TFrameState> states, TEditorState& state)
{
    // UpdatingControls is held true over the whole loop; a missing or shared name throws partway
    // through, leaving the states before it applied.
    const TFlagHold updating(state.UpdatingControls, true);
    for (const TFrameState& frameState : states) Apply(objects.Find(frameState.Name), frameState);
}

TFrameState ReadFrameState(TNamedObjects& objects, std::string_view name)
{
    const QObject& object = objects.Find(name);
    // Value, items, check, caption and range are read for any object, and each is left empty where
    // the type has none.
    TFrameState state{.Name = std::string(name),
                      .Value = ValueOf(object),
                      .Items = ItemsOf(object),
                      .Checked = CheckedOf(object),
                      .Caption = CaptionOf(object),
                      .Range = RangeOf(object)};
    if (auto* action = qobject_cast<const QAction*>(&object)) {
        state.Enabled = action->isEnabled();
        state.Visible = action->isVisible();
    } else if (auto* widget = qobject_cast<const QWidget*>(&object)) {
        state.Enabled = widget->isEnabled();
        // Visibility is judged against the object's own window, so a control reads as visible
        // while that window itself is hidden.
        state.Visible = widget->isVisibleTo(widget->window());
        // Width and the panel's controls are read only for widgets; an action has neither.
        state.Width = widget->width();
        state.ControlsEnabled = ControlsEnabledOf(object);
    }
    return state;
}
