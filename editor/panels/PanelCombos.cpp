/*
 * Fills the gradient preset, direction and fill-method combo boxes from fixed name arrays, one
 * item per name, in array order.
 */
#include "editor/panels/PanelCombos.h"

#include <QComboBox>
#include <array>

#include "editor/frame/unitLib.h"

namespace {

template <size_t N>
void FillCombo(QComboBox& combo, const std::array<const char*, N>& names)
{
    // Cleared first, so filling again replaces the items instead of adding to them.
    combo.clear();
    for (const char* name : names) combo.addItem(QString::fromLatin1(name));
}

}  // namespace

void FillGradientCombos(QComboBox& presetCombo, QComboBox& directionCombo, QComboBox& fillMethodCombo)
{
    FillCombo(presetCombo, GradientPresetNames);
    FillCombo(directionCombo, GradientDirectionNames);
    FillCombo(fillMethodCombo, GradientFillMethodNames);
}
