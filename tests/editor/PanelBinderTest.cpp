// The panel binder fills controls from a list of values without running their handlers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/commands/EditorState.h"
#include "editor/panels/PanelBinder.h"

TEST(PanelBinder, SetsValuesSilentlyUnderTheGuardAndRefusesUnknownNames)
{
    // QApplication keeps argc and argv by reference, so both must outlive it; argv is a writable
    // array ending in null.
    int argc = 1;
    char name[] = "test_editor";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QWidget panel;
    auto* slider = new QSlider(&panel);
    slider->setObjectName("XTBObjectOpacity");
    slider->setRange(0, 255);
    auto* box = new QCheckBox(&panel);
    box->setObjectName("CbWordWrap");
    auto* twin = new QSpinBox(&panel);
    twin->setObjectName("Twin");
    twin->setRange(0, 255);
    TEditorState state;
    int handlerRuns = 0;
    // Only the slider and the box get handlers; any signal emitted while values are applied would
    // raise handlerRuns.
    QObject::connect(slider, &QSlider::valueChanged, [&] { ++handlerRuns; });
    QObject::connect(box, &QCheckBox::toggled, [&] { ++handlerRuns; });

    // Each entry gives a name, a value and an enabled flag: Twin gets no value, so it keeps 0 but
    // is still disabled.
    ApplyPanelValues(
        panel, {{"XTBObjectOpacity", 128, true}, {"CbWordWrap", true, false}, {"Twin", {}, false}}, state);
    EXPECT_EQ(slider->value(), 128);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(twin->isEnabled());
    EXPECT_EQ(twin->value(), 0);
    EXPECT_EQ(handlerRuns, 0);
    // The guard that marks controls as updating is cleared once the values are in.
    EXPECT_FALSE(state.UpdatingControls);

    // An unknown name throws, and the guard is still cleared afterwards.
    EXPECT_THROW(ApplyPanelValues(panel, {{"Missing", 1, true}}, state), std::logic_error);
    EXPECT_FALSE(state.UpdatingControls);
    auto* second = new QCheckBox(&panel);
    second->setObjectName("CbWordWrap");
    // A second control named CbWordWrap makes the name ambiguous, which also throws.
    EXPECT_THROW(ApplyPanelValues(panel, {{"CbWordWrap", false, true}}, state), std::logic_error);
}
