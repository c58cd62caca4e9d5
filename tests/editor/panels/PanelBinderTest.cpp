// The panel binder fills controls from a list of named states without running their handlers, and reads them
// back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../PanelStandIns.h"
#include "../SelectionKeepsDocument.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/LayerNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/PanelBinder.h"
#include "engine/Units.h"

TEST(PanelBinder, SetsStatesSilentlyUnderTheGuardAndRefusesUnknownNames)
{
    TestApplication();
    QWidget panel;
    // Every control is a child of panel and is deleted with it; only the binder's look-up by
    // object name reaches them.
    auto* slider = new QSlider(&panel);
    slider->setObjectName("XTBObjectOpacity");
    slider->setRange(0, 255);
    auto* box = new QCheckBox(&panel);
    box->setObjectName("CbWordWrap");
    auto* twin = new QSpinBox(&panel);
    twin->setObjectName("Twin");
    twin->setRange(0, 255);
    auto* fonts = new QComboBox(&panel);
    fonts->setObjectName("AdvHomeTextFont");
    TEditorState state;
    int handlerRuns = 0;
    QObject::connect(slider, &QSlider::valueChanged, [&] { ++handlerRuns; });
    QObject::connect(box, &QCheckBox::toggled, [&] { ++handlerRuns; });
    QObject::connect(fonts, &QComboBox::currentIndexChanged, [&] { ++handlerRuns; });
    bool updatingSeen = false;
    QObject::connect(slider, &QObject::objectNameChanged, [&] { updatingSeen = state.UpdatingControls; });
    // The look-up is built here, before "CbLate" exists. Further down, that control is still
    // found.
    TNamedObjects objects(panel);

    // Only the fields a state sets are applied. Twin gets just Enabled, so its value stays 0; the
    // font box gets its items replaced and index 1, which is "B".
    ApplyFrameStates(
        objects,
        TFrameStates{{.Name = "XTBObjectOpacity", .Value = 128},
                     {.Name = "CbWordWrap", .Enabled = false, .Checked = true},
                     {.Name = "Twin", .Enabled = false},
                     {.Name = "AdvHomeTextFont", .Value = 1, .Items = std::vector<std::string>{"A", "B"}}},
        state);
    EXPECT_EQ(slider->value(), 128);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(twin->isEnabled());
    EXPECT_EQ(twin->value(), 0);
    EXPECT_EQ(fonts->currentText(), "B");
    // None of the connected handlers ran, so values are set without their signals reaching
    // handlers.
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_FALSE(state.UpdatingControls);

    // Reading back gives the same shape of state: the index and the item list just written.
    const TFrameState read = ReadFrameState(objects, "AdvHomeTextFont");
    EXPECT_EQ(read.Value.toInt(), 1);
    EXPECT_EQ(read.Items, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ReadFrameState(objects, "CbWordWrap").Checked, true);

    EXPECT_THROW(ApplyFrameStates(objects, TFrameStates{{.Name = "Missing", .Value = 1}}, state),
                 std::logic_error);
    // The guard is lowered even when ApplyFrameStates throws, so a failed apply leaves
    // UpdatingControls false.
    EXPECT_FALSE(state.UpdatingControls);
    // A control added after the first look-up is found.
    auto* late = new QCheckBox(&panel);
    late->setObjectName("CbLate");
    EXPECT_NO_THROW(ApplyFrameStates(objects, TFrameStates{{.Name = "CbLate", .Checked = true}}, state));
    EXPECT_TRUE(late->isChecked());

    // A name two controls share is refused until one of them goes.
    auto* second = new QCheckBox(&panel);
    second->setObjectName("CbWordWrap");
    TNamedObjects fresh(panel);
    EXPECT_THROW(ApplyFrameStates(fresh, TFrameStates{{.Name = "CbWordWrap", .Checked = false}}, state),
                 std::logic_error);
    // Deleting the duplicate is enough; the same look-up object then accepts the name without
    // being rebuilt.
    delete second;
    EXPECT_NO_THROW(ApplyFrameStates(fresh, TFrameStates{{.Name = "CbWordWrap", .Checked = false}}, state));
    EXPECT_FALSE(box->isChecked());
}

TEST(PanelBinder, AStateAControlCannotTakeIsAFault)
{
    TestApplication();
    QWidget panel;
    auto* slider = new QSlider(&panel);
    slider->setObjectName("XTBObjectOpacity");
    TEditorState state;
    TNamedObjects objects(panel);
    // A slider cannot hold a list of items, so a state with Items, even an empty one, is refused.
    EXPECT_THROW(
        ApplyFrameStates(
            objects, TFrameStates{{.Name = "XTBObjectOpacity", .Items = std::vector<std::string>{}}}, state),
        std::logic_error);
    EXPECT_FALSE(state.UpdatingControls);
}

TEST(PanelBinder, AListOverAModelTakesItsRowCountAndSelectionWithoutAReset)
{
    TestApplication();
    QWidget panel;
    auto* list = new QListView(&panel);
    list->setObjectName("Pages");
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* model = new QStringListModel(QStringList{"A", "B", "C"}, list);
    list->setModel(model);
    int resets = 0, selectionSignals = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [&] { ++selectionSignals; });
    TEditorState state;
    TNamedObjects objects(panel);

    // Rows 2 and 0 are selected; reading back lists them in row order, {0, 2}, and the first row
    // named becomes current.
    ApplyFrameStates(objects, TFrameStates{{.Name = "Pages", .Value = QVariantList{2, 0}}}, state);
    EXPECT_EQ(ReadFrameState(objects, "Pages").Value.toList(), (QVariantList{0, 2}));
    EXPECT_EQ(list->currentIndex().row(), 2) << "the first row named is current";
    EXPECT_EQ(selectionSignals, 0) << "set silently";

    // Rows go at the end; the selection of the rows that stay is kept.
    ApplyFrameStates(objects, TFrameStates{{.Name = "Pages", .Items = std::vector<std::string>{"x", "y"}}},
                     state);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(ReadFrameState(objects, "Pages").Value.toList(), (QVariantList{0}));
    ApplyFrameStates(objects, TFrameStates{{.Name = "Pages", .Items = std::vector<std::string>(4, "")}},
                     state);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(ReadFrameState(objects, "Pages").Items->size(), 4u);
    // No reset was signalled, so rows are added and removed at the end instead of the model being
    // reset.
    EXPECT_EQ(resets, 0);
}

TEST(PanelBinder, PanelValuesRangesCopiesAndColoursLandWithoutRunningAHandler)
{
    TestApplication();
    InitializeUnits();
    TdtpDocument document;
    document.NewDocument();
    auto owned = std::make_unique<TdtpWavyText>();
    TdtpWavyText& text = *owned;
    GiveEffectStack(text, true);
    document.AddShape(std::move(owned));
    text.SetSelected(true);
    text.SetMasterAlpha(99);
    // The reference dynamic_cast throws std::bad_cast if the effect at index 1 is not a shadow.
    auto& shadow = dynamic_cast<TdtpShadowEffect&>(*text.GetEffect(1));
    shadow.SetColor(clRed);
    auto star = std::make_unique<TdtpStarShape>();
    GiveEffectStack(*star, true);
    TdtpStarShape& starShape = *star;
    document.AddShape(std::move(star));

    // Every name the routines emit for a text and a star, and their states.
    std::map<std::string, std::vector<TFrameState>> emitted;
    const auto collect = [&emitted](const TFrameStates& states) {
        for (const TFrameState& state : states) emitted[state.Name].push_back(state);
    };
    collect(PanelStatesOfShape(document, text, 7));
    collect(PanelStatesOfShape(document, starShape, 7));
    collect(SliderRangeStates());
    collect(AlignmentControlStates(document));
    collect(ClearedPropertyStates());
    QWidget window;
    int runs = 0;
    for (const auto& [name, states] : emitted) AddStandInWidget(name, states, window, runs);
    QWidget* grid = AddLayersStandIns(window);

    TEditorState state;
    state.SelectionSyncOn = true;
    TFakeServices services;
    TBinderFrames frames(window, state);
    TEditorContext ctx{document, state, services, frames};
    // The ranges are set first, then the legacy opacity value 201, which later reaches the star's
    // shadow opacity, and only then are the alignment controls and the panels filled.
    SetPropertySliderRanges(ctx);
    frames.SetValue(ctl::tbarOpacity, 201);
    initialiseAllignmentControls(ctx);
    syncPanelsFromShape(ctx, nullptr);

    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(state.UpdatingControls);
    EXPECT_EQ(grid->property("rows").toList().size(), 2);
    const auto slider = [&window](std::string_view name) {
        return window.findChild<QSlider*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    };
    EXPECT_EQ(slider(ctl::XTBObjectOpacity)->value(), 99);
    EXPECT_EQ(slider(ctl::tbarTextscale)->maximum(), 96);
    EXPECT_EQ(slider(ctl::tbarBlurradius)->tickInterval(), 100);
    EXPECT_EQ(slider(ctl::XTBShapesWidth)->minimum(), 1);
    EXPECT_EQ(window.findChild<TColorButton*>(QString::fromLatin1(ctl::CcbShadowColor.data()))->Color(),
              QColor(255, 0, 0));
    const QVariantList swatch = window.findChild<QFrame*>("GradientTextpatten")->property("colors").toList();
    ASSERT_EQ(swatch.size(), 2);
    // The shadow colour clRed shows as QColor(255, 0, 0) and reads back as 0xFF0000.
    EXPECT_EQ(frames.ReadState(ctl::CcbShadowColor).Value.toUInt(), 0xFF0000u);
    EXPECT_EQ(frames.ReadState(ctl::tbarTextscale).Range, (TFrameRange{.Min = 0, .Max = 96, .Step = 0}));

    // The shadow opacity copies the legacy opacity slider, which only shape panels do.
    text.SetSelected(false);
    starShape.SetSelected(true);
    syncPanelsFromShape(ctx, nullptr);
    EXPECT_EQ(slider(ctl::XTBShadowOpacity)->value(), 201);
    EXPECT_EQ(slider(ctl::XtbStarEdgeUnit)->value(), 5);
    EXPECT_EQ(runs, 0);

    // A state the control cannot take raises, and the guard is down again.
    EXPECT_THROW(frames.Apply({.Name = std::string(ctl::txtFileName), .Range = TFrameRange{.Min = 1}}),
                 std::logic_error);
    EXPECT_FALSE(state.UpdatingControls);
}

TEST(PanelBinder, ANameNobodyDeclaredRaises)
{
    TestApplication();
    QWidget window;
    TEditorState state;
    TNamedObjects objects(window);
    // The window has no children, so any name is unknown.
    EXPECT_THROW(ApplyFrameStates(objects, TFrameStates{{.Name = "NoSuchControl", .Value = 1}}, state),
                 std::logic_error);
}

TEST(PanelBinder, APanelsControlsTurnOffWithoutItsLabelsAndACommandShowsDown)
{
    TestApplication();
    QWidget window;
    auto* panel = new QFrame(&window);
    panel->setObjectName("panelStar");
    auto* label = new QLabel(QStringLiteral("Edges"), panel);
    auto* slider = new QSlider(panel);
    auto* box = new QCheckBox(panel);
    auto* inner = new QSlider(box);  // not a direct child: its parent control decides for it
    auto* grid = new QAction(QStringLiteral("Grid"), &window);
    grid->setObjectName("mnuGrid");
    auto* button = new QToolButton(&window);
    button->setObjectName("tbtnBold");
    int triggered = 0;
    QObject::connect(grid, &QAction::toggled, [&] { ++triggered; });
    TEditorState state;
    TNamedObjects objects(window);

    // ControlsEnabled turns off the panel's direct child controls only. The panel itself and its
    // label stay enabled.
    ApplyFrameStates(objects,
                     TFrameStates{{.Name = "panelStar", .ControlsEnabled = false},
                                  {.Name = "mnuGrid", .Checked = true},
                                  {.Name = "tbtnBold", .Checked = true}},
                     state);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    // The inner slider's own flag is left as it was; it is disabled only through its parent check
    // box.
    EXPECT_TRUE(inner->isEnabledTo(box));
    EXPECT_EQ(ReadFrameState(objects, "panelStar").ControlsEnabled, false);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_TRUE(button->isChecked());
    // The action's toggled signal did not fire, so checking it here ran no command.
    EXPECT_EQ(triggered, 0);

    ApplyFrameStates(objects, TFrameStates{{.Name = "panelStar", .ControlsEnabled = true}}, state);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(ReadFrameState(objects, "panelStar").ControlsEnabled, true);
    // A panel with no controls reads back empty.
    auto* empty = new QFrame(&window);
    empty->setObjectName("panelHSL");
    EXPECT_FALSE(ReadFrameState(objects, "panelHSL").ControlsEnabled.has_value());
}
