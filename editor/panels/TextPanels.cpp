/*
 * BuildTextPanels walks the text property table in order and hands every twin of a property (its
 * copy in one frame) to TTextPanelBuilder. The builder asks TTextCells for a row in that frame,
 * makes the widget the twin's kind names and connects the widget to RunTextProperty. TTextCells
 * lays out rows according to the frame: a QToolBar takes them in a line, a TRibbonToolBar in a
 * column-major grid, and any other frame in a vertical stack. The builder remembers each frame's
 * last row and kind, so some twins can join the row before them. Afterwards, the Advanced Tools
 * containers get their height and every font box shares one family list.
 */
#include "editor/panels/TextPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>

#include "editor/QtStrings.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/commands/TextCommands.h"
#include "editor/commands/unitLibSelection.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/DialEdit.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "editor/panels/SliderEdit.h"
#include "platform/GlyphOutlines.h"

namespace {

using N = std::string_view;
using W = TTextWidget;

// The object name lets FillFontBoxes and frame states find the widget; returning it lets the call
// wrap a new.
template <class T>
T* Named(T* widget, N name)
{
    widget->setObjectName(ToQString(name));
    return widget;
}

// The sizes a size box offers, in millimetres; any other whole number may be typed.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The short face of a button; its caption is its tip.
const char* ButtonText(const TTextProperty& property)
{
    // A caption missing from this table is shown as it is.
    static const std::map<std::string_view, const char*> faces = {{"Bold", "B"},
                                                                  {"Italic", "I"},
                                                                  {"Underline", "U"},
                                                                  {"Strikeout", "S"},
                                                                  {"Align Left", "L"},
                                                                  {"Center", "C"},
                                                                  {"Align Right", "R"},
                                                                  {"Flip Horizontal", "Flip H"},
                                                                  {"Flip Vertical", "Flip V"}};
    const auto found = faces.find(property.Caption);
    return found != faces.end() ? found->second : property.Caption;
}

// The legacy panels that the outline check box enables: its colour, slider and edit.
constexpr N kEnabledByOutlineCheck[] = {ctl::cpbTextOutlineColor, ctl::tbarTextOutlineWidth,
                                        ctl::txtTextOutlineWidth};

// Where the copies of one frame go: a tool bar takes them in a line, a ribbon bar in a grid three rows high,
// a container or panel in rows, the buttons of one row side by side.
class TTextCells {
public:
    explicit TTextCells(TPanelSite& site) : FSite(site) {}

    // The row a copy goes into; buttonRow > 0 puts buttons of the same row number of one frame together.
    QWidget& Cell(N frameName, const QString& caption, int buttonRow, N labelName = {})
    {
        // Row state is kept per frame widget, so copies that share a frame share it.
        QWidget& frame = FrameOf<QWidget>(FSite, frameName);
        TFrameRows& rows = FRows[&frame];
        // Example: Bold and then Italic, both with row 1 in one frame, share Bold's cell. Row 0
        // always gets a new cell, and any other row number in between makes a later row-1 button
        // start afresh.
        if (buttonRow > 0 && rows.LastButtonRow == buttonRow && rows.Last != nullptr) return *rows.Last;
        auto* cell = new QWidget(&frame);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(4, 2, 4, 2);
        line->setSpacing(4);
        if (!caption.isEmpty()) {
            auto* label = new QLabel(caption, cell);
            if (!labelName.empty()) label->setObjectName(ToQString(labelName));
            line->addWidget(label);
        }
        if (auto* bar = qobject_cast<QToolBar*>(&frame)) {
            bar->addWidget(cell);
        } else if (auto* ribbon = qobject_cast<TRibbonToolBar*>(&frame)) {
            // The grid holder is made with the bar's first cell and reused after that.
            if (rows.Grid == nullptr) {
                auto* holder = new QWidget(ribbon);
                rows.Grid = new QGridLayout(holder);
                rows.Grid->setContentsMargins(0, 0, 0, 0);
                rows.Grid->setSpacing(0);
                ribbon->Content()->addWidget(holder);
            }
            // Cells fill the grid column by column. Index 4 goes to row 1 of column 1, and index 3
            // starts column 1 at row 0.
            const int index = rows.Grid->count();
            rows.Grid->addWidget(cell, index % kRibbonRows, index / kRibbonRows);
        } else {
            // A frame's vertical layout is reused; the first cell of a frame without one makes it.
            auto* stack = qobject_cast<QVBoxLayout*>(frame.layout());
            if (stack == nullptr) {
                stack = new QVBoxLayout(&frame);
                stack->setContentsMargins(2, 4, 2, 4);
                stack->setSpacing(2);
            }
            stack->addWidget(cell);
        }
        // The trailing stretch keeps a row's buttons packed to the left; AddToCell can insert
        // before it.
        if (buttonRow > 0) line->addStretch(1);
        rows.Last = cell;
        rows.LastButtonRow = buttonRow;
        return *cell;
    }

    // The buttons of one alignment row of a frame release each other.
    QButtonGroup& AlignmentGroup(N frameName)
    {
        QWidget& frame = FrameOf<QWidget>(FSite, frameName);
        TFrameRows& rows = FRows[&frame];
        if (rows.Alignments == nullptr) {
            rows.Alignments = new QButtonGroup(&frame);
            rows.Alignments->setExclusive(true);
        }
        return *rows.Alignments;
    }

private:
    static constexpr int kRibbonRows = 3;
    // Grid is used only by ribbon bars. Last and LastButtonRow drive the button-row join in Cell,
    // and Alignments is made on first use.
    struct TFrameRows {
        QGridLayout* Grid = nullptr;
        QWidget* Last = nullptr;
        int LastButtonRow = 0;
        QButtonGroup* Alignments = nullptr;
    };

    TPanelSite& FSite;
    std::map<QWidget*, TFrameRows> FRows;
};

// The narrowest a slider of the Advanced Tools gets: still a handle's many widths to drag along.
constexpr int kDockSliderWidth = 60;

bool InAdvancedTools(N frame)
{
    const auto containers = AdvancedToolsContainers();
    return std::ranges::find(containers, frame) != containers.end();
}

void AddToCell(QWidget& cell, QWidget* control, bool beforeStretch)
{
    // The static_cast requires a cell made by TTextCells::Cell, whose layout is always a
    // QHBoxLayout.
    auto* line = static_cast<QHBoxLayout*>(cell.layout());
    if (beforeStretch && line->count() > 0)
        line->insertWidget(line->count() - 1, control);
    else
        line->addWidget(control);
}

// A slider or dial: its user's actions (keys, clicks, wheel, drag moves) apply its position; a drag from
// press to release is one undo group; its edit's Enter applies what it set.
void BindSlider(TEditorContext* ctx, const TTextProperty* property, QAbstractSlider* slider,
                TSliderEdit* edit, bool isDial)
{
    // The shared slot lets the press, release and action connections see one TUserAction, which
    // lives from press to release.
    auto drag = std::make_shared<std::unique_ptr<TUserAction>>();
    QObject::connect(slider, &QAbstractSlider::sliderPressed, slider, [ctx, drag] {
        Guarded("slider press", [&] { *drag = std::make_unique<TUserAction>(*ctx, true); });
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider,
                     [drag] { Guarded("slider release", [&] { drag->reset(); }); });
    // Keys, wheel and groove clicks fire with no drag open, so each takes its own undo group.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [ctx, property, slider, drag](int) {
        RunTextProperty(*ctx, *property, slider->sliderPosition(), *drag == nullptr);
    });
    if (edit == nullptr) return;
    QObject::connect(edit, &TSliderEdit::Entered, edit, [ctx, property, isDial](int position) {
        // A dial's Enter applies nothing while controls are being updated or when no shape is
        // selected; a slider's Enter always applies.
        if (isDial && (ctx->State.UpdatingControls || SelectedShapes(ctx->FDocument).empty())) return;
        RunTextProperty(*ctx, *property, position, true);
    });
}

QComboBox* NewBox(QWidget& cell, N name)
{
    auto* box = Named(new QComboBox(&cell), name);
    box->setEditable(true);
    // Typing shows a name; only choosing one or Enter applies it, so a half-typed name records nothing.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A box's typed text applies on Enter; a name chosen from its list applies at once.
template <class F>
void OnChosen(QComboBox* box, F&& apply)
{
    // activated fires when the user picks an item; the line edit's Enter covers typed text.
    QObject::connect(box, &QComboBox::activated, box,
                     [box, apply](int index) { apply(box->itemText(index)); });
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box,
                     [box, apply] { apply(box->currentText()); });
}

class TTextPanelBuilder {
public:
    explicit TTextPanelBuilder(TPanelSite& site) : FSite(site), FCells(site) {}

    void Build(const TTextProperty& property)
    {
        // A property has one twin for each frame it is copied into, and each twin builds its own
        // widget.
        for (const TTextTwin& twin : property.Twins) Build(property, twin);
    }

private:
    void Build(const TTextProperty& property, const TTextTwin& twin)
    {
        TEditorContext* ctx = &FSite.Context;
        const TTextProperty* p = &property;
        const QString caption = QString::fromLatin1(property.Caption);
        // Only these kinds get a caption label in their row. Style buttons carry the caption as a
        // tip, and checks and push buttons as their own text.
        const bool labelled = twin.Widget == W::Slider || twin.Widget == W::Dial ||
                              twin.Widget == W::FontBox || twin.Widget == W::SizeBox ||
                              twin.Widget == W::Color;
        const bool sharesLine = twin.Widget == W::StyleButton || twin.Widget == W::PushButton;
        // The caption edit and its Replace button share a line; so do a size box and its slider.
        const int row = twin.Widget == W::StyleButton ? property.ButtonRow : 0;
        // A Replace button right after a caption edit in the same frame goes into that edit's
        // cell. So does a slider right after a size box, which then shares the box's caption
        // label.
        const bool intoLast = (twin.Widget == W::PushButton && FLastKind[twin.Frame] == W::Caption) ||
                              (twin.Widget == W::Slider && FLastKind[twin.Frame] == W::SizeBox);
        QWidget* cellPointer = intoLast ? FLast[twin.Frame] : nullptr;
        if (cellPointer == nullptr)
            cellPointer = &FCells.Cell(twin.Frame, labelled ? caption : QString(), row,
                                       twin.Name == ctl::XTBCircleAngle ? ctl::Label36 : N{});
        QWidget& cell = *cellPointer;
        // This is recorded for every twin, so the join rule always looks at the twin built just
        // before in that frame.
        FLast[twin.Frame] = &cell;
        FLastKind[twin.Frame] = twin.Widget;
        // The legacy panels' edits take a second "." as they always did; the others refuse it.
        const bool legacy = std::ranges::find(LegacyPanelNames(), twin.Frame) != LegacyPanelNames().end();
        switch (twin.Widget) {
            case W::StyleButton: {
                auto* button = Named(new QToolButton(&cell), twin.Name);
                button->setText(QString::fromLatin1(ButtonText(property)));
                button->setToolTip(caption);
                button->setCheckable(true);
                button->setAutoRaise(true);
                // Alignment buttons go into the frame's exclusive group, so checking one unchecks
                // the others.
                if (property.ButtonRow == kAlignmentRow) FCells.AlignmentGroup(twin.Frame).addButton(button);
                AddToCell(cell, button, sharesLine);
                const bool alignment = property.ButtonRow == kAlignmentRow;
                QObject::connect(button, &QToolButton::clicked, button, [ctx, p, alignment](bool checked) {
                    // Alignment buttons always apply true, so clicking the one already on applies
                    // it again. Other style buttons apply their new checked state.
                    RunTextProperty(*ctx, *p, alignment || checked);
                });
                break;
            }
            case W::FontBox: {
                QComboBox* box = NewBox(cell, twin.Name);
                // The box keeps room for at least 14 characters of a family name.
                box->setMinimumContentsLength(14);
                box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                AddToCell(cell, box, false);
                OnChosen(box, [ctx, p](const QString& family) { RunTextProperty(*ctx, *p, family); });
                break;
            }
            case W::SizeBox: {
                QComboBox* box = NewBox(cell, twin.Name);
                for (int size : kSizes) box->addItem(QString::number(size));
                box->setMinimumContentsLength(3);
                AddToCell(cell, box, false);
                // Listed sizes and typed whole numbers apply alike; text FontSizeOfText cannot
                // read applies nothing.
                OnChosen(box, [ctx, p](const QString& text) {
                    if (const std::optional<int> size = FontSizeOfText(text))
                        RunTextProperty(*ctx, *p, *size);
                });
                break;
            }
            case W::Slider: {
                auto* slider = Named(new TPanelSlider(&cell), twin.Name);
                slider->setRange(property.Min, property.Max);
                // The Advanced Tools dock is narrow: there a slider gives its caption the room first.
                slider->setMinimumWidth(InAdvancedTools(twin.Frame) ? kDockSliderWidth : 90);
                AddToCell(cell, slider, false);
                TSliderEdit* edit = nullptr;
                if (!twin.Edit.empty()) {
                    // Non-legacy edits refuse a second ".", because singleDecimalPoint is !legacy.
                    edit = Named(new TSliderEdit(*slider, property.Min, property.Max, !legacy, &cell),
                                 twin.Edit);
                    edit->setFixedWidth(44);
                    // The edit follows every slider value, including a silent setValue during
                    // panel updates.
                    slider->OnShow = [edit](int value) { edit->ShowPosition(value); };
                    AddToCell(cell, edit, false);
                }
                BindSlider(ctx, p, slider, edit, false);
                break;
            }
            case W::Dial: {
                auto* dial = Named(new TDialEdit(&cell), twin.Name);
                AddToCell(cell, dial, false);
                // Unlike a slider, a dial always gets an edit, whether or not twin.Edit names one.
                auto* edit =
                    Named(new TSliderEdit(*dial, property.Min, property.Max, !legacy, &cell), twin.Edit);
                edit->setFixedWidth(44);
                dial->Attach(*edit);
                AddToCell(cell, edit, false);
                BindSlider(ctx, p, dial, edit, true);
                break;
            }
            case W::Check: {
                auto* box = Named(new QCheckBox(caption, &cell), twin.Name);
                AddToCell(cell, box, false);
                // Only the outline check also switches the three legacy outline controls.
                const bool enablesLegacy = twin.Name == ctl::chkTextOutline;
                QObject::connect(box, &QCheckBox::clicked, box, [ctx, p, enablesLegacy](bool checked) {
                    RunTextProperty(*ctx, *p, checked);
                    if (!enablesLegacy) return;
                    TFrameStates states;
                    // The three controls are enabled or disabled to match the new checked state.
                    for (N control : kEnabledByOutlineCheck)
                        states.push_back({.Name = std::string(control), .Enabled = checked});
                    Guarded("outline controls", [&] { ctx->Frames.ApplyStates(states); });
                });
                break;
            }
            case W::Color: {
                auto* button = Named(new TColorButton(&cell), twin.Name);
                button->setFixedSize(36, 24);
                AddToCell(cell, button, false);
                QObject::connect(button, &TColorButton::ColorPicked, button, [ctx, p](const QColor& color) {
                    // Only the low 24 RGB bits are sent; opaque red 0xFFFF0000 applies as
                    // 0xFF0000.
                    RunTextProperty(*ctx, *p, QVariant::fromValue<uint>(color.rgb() & 0xFFFFFFu));
                });
                break;
            }
            case W::Caption: {
                auto* edit = Named(new QLineEdit(&cell), twin.Name);
                edit->setMinimumWidth(120);
                AddToCell(cell, edit, false);
                // The edit is kept per frame for the push button that follows it.
                FCaptionOf[twin.Frame] = edit;
                break;
            }
            case W::PushButton: {
                auto* button = Named(new QPushButton(caption, &cell), twin.Name);
                AddToCell(cell, button, false);
                // The source is fixed at build time. If no caption edit came earlier in that
                // frame, it is null and the button applies an empty QVariant.
                QLineEdit* source = FCaptionOf[twin.Frame];
                QObject::connect(button, &QPushButton::clicked, button, [ctx, p, source] {
                    RunTextProperty(*ctx, *p, source != nullptr ? source->text().trimmed() : QVariant());
                });
                break;
            }
        }
    }

    TPanelSite& FSite;
    TTextCells FCells;
    std::map<N, QWidget*> FLast;
    std::map<N, QLineEdit*> FCaptionOf;
    std::map<N, TTextWidget> FLastKind;
};

// The text containers of the Advanced Tools stand as tall as their rows need, whatever the dock's height.
void FitContainers(TPanelSite& site)
{
    // Each listed container's minimum height becomes its layout's hinted height, so its rows are
    // never squeezed.
    for (N name : {frames::containerCommTextPro, frames::ContainerTextPro, frames::ContainertextOutlilne,
                   frames::ContainerWavyText, frames::ContainerRorate}) {
        QWidget& container = FrameOf<QWidget>(site, name);
        // A container with no layout (no cells) is left as it is.
        if (container.layout() != nullptr)
            container.setMinimumHeight(container.layout()->sizeHint().height());
    }
}

}  // namespace

void BuildTextPanels(TPanelSite& site)
{
    TTextPanelBuilder builder(site);
    // The table's order is the order of the cells in each frame.
    for (const TTextProperty& property : TextProperties()) builder.Build(property);
    // This runs after every property is built, so the height hints count all rows.
    FitContainers(site);
    // The boxes exist by now, so they can be given their family list.
    FillFontBoxes(site.Window, ScalableFontFamilies());
}

std::span<const std::string_view> TextPanelsNames()
{
    return TextControlNames();
}

void FillFontBoxes(QWidget& window, const std::vector<std::string>& families)
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(families.size()));
    for (const std::string& family : families) names.push_back(QString::fromStdString(family));
    // One list serves every box.
    auto* model = new QStringListModel(names, &window);
    const TTextProperty* fonts = TextPropertyOf(ctl::AdvHomeTextFont);
    for (const TTextTwin& twin : fonts->Twins) {
        // Boxes are found by the twins' object names; a copy that was not built is skipped.
        auto* box = window.findChild<QComboBox*>(ToQString(twin.Name));
        if (box == nullptr) continue;
        // The shown text is saved first because setModel resets it.
        const QString shown = box->currentText();
        // A box deletes a list it owns; a list shared before belongs to the window.
        const QPointer<QAbstractItemModel> old = box->model();
        box->setModel(model);
        // An earlier shared list is deleted later, so boxes found later in this loop can still use
        // it. QPointer and the parent check leave a box's own list to the box.
        if (old != nullptr && old->parent() == &window && old != model) old->deleteLater();
        // The saved text is put back, so the box shows what it showed before the new list came.
        box->setEditText(shown);
    }
}
