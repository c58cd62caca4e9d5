// The panel binder fills controls from a list of named states without running their handlers, and reads them
// back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include "../EditorTestApp.h"
#include "editor/commands/EditorState.h"
#include "editor/panels/PanelBinder.h"

TEST(PanelBinder, SetsStatesSilentlyUnderTheGuardAndRefusesUnknownNames)
{
    TestApplication();
    QWidget panel;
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
    TNamedObjects objects(panel);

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
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_FALSE(state.UpdatingControls);

    const TFrameState read = ReadFrameState(objects, "AdvHomeTextFont");
    EXPECT_EQ(read.Value.toInt(), 1);
    EXPECT_EQ(read.Items, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ReadFrameState(objects, "CbWordWrap").Checked, true);

    EXPECT_THROW(ApplyFrameStates(objects, TFrameStates{{.Name = "Missing", .Value = 1}}, state),
                 std::logic_error);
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
    EXPECT_EQ(resets, 0);
}
